#!/usr/bin/env bash
# Passes when the replay verifier needs none of the libraries of a display, a device, a sound,
# a font or an image: it plays a kept game where there is no display at all, with the
# simulation and the engine's core halves alone (ARCHITECTURE.md).
#   verifier_links_alone.sh <veldmark-verify>
set -uo pipefail
PROGRAM="$1"
needed="$(readelf -d "$PROGRAM" | sed -n 's/.*(NEEDED).*\[\(.*\)\].*/\1/p')"
if [ -z "$needed" ]; then
  echo "FAIL: readelf lists nothing $PROGRAM needs; is it a dynamically linked program?"
  exit 1
fi
forbidden="$(grep -E '^lib(SDL2|epoxy|GL|EGL|GLX|openal|vorbis|vorbisfile|vorbisenc|ogg|freetype|X11|Xext|xcb|png|stb)[-.]' <<<"$needed")"
if [ -n "$forbidden" ]; then
  echo "FAIL: $(basename "$PROGRAM") needs libraries of the display, the device, the sound, the fonts or the images:"
  sed 's/^/  /' <<<"$forbidden"
  echo "The simulation (vm_sim) must link only vm_host_core, vm_platform_core and vm_models. Something it"
  echo "links now calls into vm_host, vm_platform or vm_render: build floor_link_vm_sim to see what,"
  echo "and reach it the way the simulation reaches the screens (its hooks, ARCHITECTURE.md)."
  exit 1
fi
echo "$(basename "$PROGRAM") needs only: $(tr '\n' ' ' <<<"$needed")"
