// PathUtil: the well-known folders of the settings file, taken from the process
// environment, and the path of the library's own module file.
//
// Threading: resolving keeps no state; getCurrentDllPath may be called from any thread.
#ifndef TERVOX_PATHUTIL_H
#define TERVOX_PATHUTIL_H

#include <string>

#include <tervox/Export.h>

namespace tervox {
namespace internal {

class TERVOX_SETTINGS_EXPORT PathUtil {
public:
    // Which folder, and the environment variable it reads.
    enum PathSpecifier : int {
        PATH_SPECIFIER_USER_PROFILE = 0,      // "UserProfile"
        PATH_SPECIFIER_ALL_USERS_PROFILE = 1, // "AllUsersProfile"
        PATH_SPECIFIER_FALLBACK = 2,          // "AllUsersProfile"
        PATH_SPECIFIER_HOME = 3,              // "TERVOX_HOME"
    };

    // What resolve() puts between a folder and a sub-path ("/" here, "\" on Windows).
    static const char* const SEPARATOR;

    // Sets `path` to the specifier's folder: the variable's value, looked up without
    // regard to letter case. Where the variable is unset (or empty), a profile folder of
    // the platform takes its place if it has one (on Linux: $XDG_CONFIG_HOME or
    // $HOME/.config for the user, the first of $XDG_CONFIG_DIRS or /etc/xdg for all
    // users). False, with `path` unchanged, when there is no folder or the specifier is
    // outside 0 to 3.
    static bool resolve(PathSpecifier specifier, std::string& path);

    // As above, then appends SEPARATOR and `subPath` (also when `subPath` is empty).
    static bool resolve(PathSpecifier specifier, std::string subPath, std::string& path);

    // The full path of the library's own module file, in a process-wide buffer that is
    // filled on the first call that succeeds and never changes afterwards. The empty text
    // (never null) when the platform cannot tell; the next call then tries again.
    static const char* getCurrentDllPath();

    PathUtil& operator=(const PathUtil&) { return *this; }

private:
    static bool resolveForWin32(PathSpecifier specifier, std::string& path);
    static bool resolveDefault();
};

}  // namespace internal
}  // namespace tervox

#endif
