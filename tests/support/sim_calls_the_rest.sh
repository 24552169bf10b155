#!/usr/bin/env bash
# Keeps the replay verifier free of any display, device, sound, font or image library: lists the
# simulation's files whose code calls the engine's other halves (vm_host, vm_platform,
# vm_render: what the core halves and the models are not), with what each calls, and fails on
# any that is not allowed. None is allowed now (the list after the second "--" is empty); the
# list is kept so that a file can be named while its calls are moved, and an allowed file that
# calls them no more fails too, so that the list only shrinks.
#   sim_calls_the_rest.sh <objects of the simulation...> -- <libraries of the rest...> -- <allowed files...>
set -uo pipefail
objects=() rest=() allowed=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do objects+=("$1"); shift; done
shift
while [ $# -gt 0 ] && [ "$1" != "--" ]; do rest+=("$1"); shift; done
[ $# -gt 0 ] && shift
allowed=("$@")

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
# What the other halves define.
for library in "${rest[@]}"; do nm --defined-only -g "$library" 2>/dev/null; done |
  awk 'NF >= 3 { print $3 }' | sort -u >"$WORK/rest"
# What each of the simulation's objects needs, by the source file it was compiled from.
status=0
: >"$WORK/calling"
for archive in "${objects[@]}"; do
  nm -u -A "$archive" 2>/dev/null |
    awk '{ n = split($1, part, ":"); member = part[n - 1]; sub(/.*\//, "", member); sub(/\.o$/, "", member);
           print member, $NF }'
done | sort -u >"$WORK/needs"
join -1 2 -2 1 <(sort -k2 "$WORK/needs") "$WORK/rest" | awk '{ print $2, $1 }' | sort -u >"$WORK/calls"
awk '{ print $1 }' "$WORK/calls" | sort -u >"$WORK/calling"
printf '%s\n' "${allowed[@]}" | sed '/^$/d' | sort -u >"$WORK/allowed"

while read -r file; do
  grep -qxF "$file" "$WORK/allowed" && continue
  echo "FAIL: $file calls the display, the device, the sound, the fonts or the images (vm_host, vm_platform or"
  echo "  vm_render), which the replay verifier must not link:"
  grep "^$file " "$WORK/calls" | awk '{ print $2 }' | c++filt | sed 's/^/    /' | head -20
  echo "  Reach them from above, the way the simulation reaches the screens (its hooks, ARCHITECTURE.md)."
  status=1
done <"$WORK/calling"
while read -r file; do
  grep -qxF "$file" "$WORK/calling" && continue
  echo "FAIL: $file calls the other halves no more: take it off the allowed list (tests/CMakeLists.txt)"
  status=1
done <"$WORK/allowed"
if [ "$status" = 0 ]; then
  echo "$(wc -l <"$WORK/calling") of the simulation's files still call the other halves, all of them on the list:"
  sed 's/^/  /' "$WORK/calling"
fi
exit $status
