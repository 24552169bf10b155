/*
 * Wraps POSIX calls for the game's host: locating the data and program folders, creating folders,
 * reading file status, syncing to disk, listing folders against Windows-style wildcards,
 * formatting local time, message boxes and millisecond time. ResolvePathCase is the shared step
 * that lets a path spelled in any case reach a file on a case-sensitive file system. GetFileStatus
 * and DirectorySearch pass every path through it, and OpenFile uses it when the exact spelling
 * fails. Message boxes go through a function pointer installed by SetDesktopMessageBox, and
 * TimeGetTimeMs reads either a clock installed by SetWallClock or the steady clock.
 */
#include "host/System.h"

#include "host/Log.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

std::string LocalAppDataPath()
{
    std::string folder;
    // Trailing slashes are trimmed below, but a lone "/" is kept, so "/data//" gives "/data". A
    // relative XDG_DATA_HOME is ignored, and a relative HOME gives the empty string.
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        folder = xdg;
    } else {
        const char* home = getenv("HOME");
        if (!home || home[0] != '/') return "";
        folder = std::string(home) + "/.local/share";
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

bool CreateFolder(const char* path)
{
    if (!path || !path[0]) {
        errno = ENOENT;
        return false;
    }
    struct stat st;
    // An existing directory counts as success; an existing entry of another kind fails with
    // ENOTDIR.
    if (stat(path, &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    // The parents first, from the top down; one that exists already is passed over.
    std::string partial = path;
    // The search starts at index 1 so a leading slash never yields an empty name. For "/a/b/c" the
    // loop makes "/a" and "/a/b", cutting the string in place at each slash and restoring the
    // slash after.
    for (size_t at = partial.find('/', 1); at != std::string::npos; at = partial.find('/', at + 1)) {
        partial[at] = 0;
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
        partial[at] = '/';
    }
    // With a trailing slash, as in "/a/b/", the loop already makes "/a/b", this call fails with
    // EEXIST, and the stat below turns that into success.
    if (mkdir(path, 0700) == 0) return true;
    // errno is saved because stat may overwrite it, then restored so the caller sees mkdir's
    // reason.
    int error = errno;
    if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) return true;  // made meanwhile by another
    errno = error;
    return false;
}

bool IsAbsolutePath(const char* path)
{
    return path && path[0] == '/';
}

std::string GetProgramFolder()
{
    char path[4096];
    // readlink does not terminate its result, so one byte is held back for the terminator written
    // below.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    path[length] = 0;
    char* slash = strrchr(path, '/');
    if (!slash) return "";
    // Cutting after the slash keeps the separator, so "/opt/game/run" gives "/opt/game/".
    slash[1] = 0;
    return path;
}

std::string GetWorkingFolder()
{
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

bool SetWorkingFolder(const char* path)
{
    return path && path[0] && chdir(path) == 0;
}

int GetFileStatus(const char* path, FileStatus& out)
{
    if (!path) return EINVAL;
    struct stat st;
    std::string real = ResolvePathCase(path);
    // A failing stat that leaves errno at 0 still reports ENOENT, so any nonzero return means
    // failure.
    if (stat(real.c_str(), &st) != 0) return errno ? errno : ENOENT;
    out.size = st.st_size;
    out.modified = st.st_mtime;
    out.isDirectory = S_ISDIR(st.st_mode);
    out.readable = (st.st_mode & S_IRUSR) != 0;
    out.writable = (st.st_mode & S_IWUSR) != 0;
    return 0;
}

std::string ResolvePathCase(const char* path)
{
    if (!path || !path[0]) return path ? path : "";
    // A path that exists as spelled is returned without walking its folders.
    if (access(path, F_OK) == 0) return path;
    // Walk the components, matching each one without regard to case.
    std::string resolved = path[0] == '/' ? "/" : "";
    const char* p = path;
    while (*p) {
        while (*p == '/') ++p;
        if (!*p) break;
        const char* end = strchr(p, '/');
        std::string part = end ? std::string(p, end - p) : std::string(p);
        std::string candidate = resolved + part;
        // "." and ".." are kept as written, and so is a component that exists in its own spelling.
        // Only a missing component is searched for.
        if (part != "." && part != ".." && access(candidate.c_str(), F_OK) != 0) {
            DIR* dir = opendir(resolved.empty() ? "." : resolved.c_str());
            bool found = false;
            if (dir) {
                while (dirent* entry = readdir(dir)) {
                    // The first entry in readdir order that matches without regard to case wins.
                    // For "Data/GUI/a.dds" on disk as "data/gui/a.dds", each step swaps in the
                    // on-disk spelling.
                    if (StrICmp(entry->d_name, part.c_str()) == 0) {
                        candidate = resolved + entry->d_name;
                        found = true;
                        break;
                    }
                }
                closedir(dir);
            }
            // If a component matches nothing, the caller's path comes back unchanged rather than
            // partly resolved.
            if (!found) return path;
        }
        resolved = candidate;
        // A slash is appended only when the input had one after this component.
        if (end) resolved += '/';
        p = end ? end : p + part.size();
    }
    return resolved;
}

bool SyncFile(FILE* file)
{
    // fflush hands the stdio buffer to the kernel and fsync puts it on the disk; both must
    // succeed, in that order.
    return file && fflush(file) == 0 && fsync(fileno(file)) == 0;
}

bool SyncFolder(const char* path)
{
    const int handle = path ? open(path, O_RDONLY | O_DIRECTORY) : -1;
    if (handle < 0) return false;
    const bool synced = fsync(handle) == 0;
    close(handle);
    return synced;
}

FILE* OpenFile(const char* path, const char* mode)
{
    if (!path || !path[0]) return nullptr;
    FILE* file = fopen(path, mode);
    // A successful open, or any mode not starting with 'r', is settled in this branch.
    if (file || mode[0] != 'r') {
        if (!file && mode[0] != 'r') {
            // Writing into a folder that exists in another case.
            std::string real = ResolvePathCase(path);
            // The retry happens only when ResolvePathCase gives another spelling, which needs
            // every component, the file's own name included, to match an entry.
            if (real != path) file = fopen(real.c_str(), mode);
        }
        return file;
    }
    std::string real = ResolvePathCase(path);
    // An identical spelling means nothing else exists to try, so the read fails with null.
    return real == path ? nullptr : fopen(real.c_str(), mode);
}

bool MatchWildcard(const char* pattern, const char* name)
{
    if (strcmp(pattern, "*.*") == 0 || strcmp(pattern, "*") == 0) return true;
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        // On a '*', its position and the current name position are remembered. On a later mismatch
        // the star absorbs one more character and matching resumes. For "a*c" against "abbc", the
        // star takes "b", then "bb", before "c" matches.
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || tolower((unsigned char)*pattern) == tolower((unsigned char)*name)) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    // "name.*" also matches "name" without an extension, as on Windows.
    if (pattern[0] == '.' && pattern[1] == '*' && pattern[2] == 0) return true;
    // Trailing stars have been skipped, so a match needs the pattern used up as well.
    return *pattern == 0;
}

bool DirectorySearch::Begin(const char* folderPath, const char* wildcard)
{
    // Closing first lets one object run several searches in turn.
    Close();
    // folder keeps the caller's spelling; Next joins each entry name to it and resolves case again
    // before stat.
    folder = folderPath && folderPath[0] ? folderPath : ".";
    pattern = wildcard && wildcard[0] ? wildcard : "*.*";
    std::string real = ResolvePathCase(folder.c_str());
    handle = opendir(real.c_str());
    return handle != nullptr;
}

bool DirectorySearch::Next(std::string& name, bool& isDirectory)
{
    if (!handle) return false;
    while (dirent* entry = readdir(static_cast<DIR*>(handle))) {
        if (!MatchWildcard(pattern.c_str(), entry->d_name)) continue;
        name = entry->d_name;
        std::string full = folder;
        if (full.back() != '/') full += '/';
        full += name;
        struct stat st;
        // A failed stat reports the entry as not a directory rather than ending the search.
        isDirectory = stat(ResolvePathCase(full.c_str()).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        return true;
    }
    return false;
}

void DirectorySearch::Close()
{
    if (handle) closedir(static_cast<DIR*>(handle));
    // The handle is reset, so a second Close and the destructor after it do nothing.
    handle = nullptr;
}

size_t FormatLocalTime(char* out, size_t size, const char* format, time_t when)
{
    std::string fixed;
    for (const char* p = format; *p; ++p) {
        // "%#" becomes "%-", glibc's no-padding flag, so "%#d" on the 5th prints "5" rather than
        // "05".
        if (p[0] == '%' && p[1] == '#') {
            fixed += "%-";
            ++p;
        } else {
            fixed += *p;
        }
    }
    struct tm local;
    localtime_r(&when, &local);
    size_t written = strftime(out, size, fixed.c_str(), &local);
    // strftime returns 0 when the text does not fit and leaves out unspecified, so the buffer is
    // emptied.
    if (written == 0 && size > 0) out[0] = 0;
    return written;
}

int StrICmp(const char* a, const char* b)
{
    return strcasecmp(a, b);
}

int StrNICmp(const char* a, const char* b, size_t count)
{
    return strncasecmp(a, b, count);
}

void CopyText(char* out, size_t size, const char* text)
{
    if (size == 0) return;
    if (!text) text = "";
    // With size 4 and "hello", "hel" is copied and terminated. memmove lets out and text overlap.
    size_t length = strnlen(text, size - 1);
    memmove(out, text, length);
    out[length] = 0;
}

namespace {
bool messageBoxesEnabled = true;
void (*desktopBox)(const char* caption, const char* text) = nullptr;

bool PersonCanAnswer()
{
    if (!messageBoxesEnabled) return false;
    if (getenv("VELDMARK_NO_MESSAGEBOX") || getenv("CI")) return false;
    // A box needs boxes switched on, neither opt-out variable set, and an X11 or Wayland display.
    return getenv("DISPLAY") != nullptr || getenv("WAYLAND_DISPLAY") != nullptr;
}
}

void SetMessageBoxesEnabled(bool enabled)
{
    messageBoxesEnabled = enabled;
}

void ShowMessageBox(const char* caption, const char* text)
{
    Log("%s: %s\n", caption ? caption : "", text ? text : "");
    if (!LogFile) fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    if (desktopBox && PersonCanAnswer()) desktopBox(caption ? caption : "", text ? text : "");
}

void SetDesktopMessageBox(void (*show)(const char* caption, const char* text))
{
    desktopBox = show;
}

void SleepMs(unsigned milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace {
// Atomic, so a clock installed on one thread is read whole on another.
std::atomic<uint32_t (*)()> WallClock{nullptr};
}

void SetWallClock(uint32_t (*milliseconds)())
{
    WallClock = milliseconds;
}

uint32_t TimeGetTimeMs()
{
    if (uint32_t (*scripted)() = WallClock.load()) return scripted();
    using namespace std::chrono;
    // The start is fixed at the first unscripted call, which returns 0; the 32-bit result wraps
    // after about 49.7 days.
    static const steady_clock::time_point start = steady_clock::now();
    return (uint32_t)duration_cast<milliseconds>(steady_clock::now() - start).count();
}
