/*
 * Turns a folder specifier into a path and asks the platform for the module's file name. Both
 * resolve overloads go through resolveForWin32, which tries an environment variable first and only
 * then profileFolderDefault; `path` is written only once a folder is found, so a failure leaves it
 * unchanged. The module path is kept in one static buffer that all threads share.
 */
#include <tervox/PathUtil.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/Platform.h"

namespace tervox {
namespace internal {

const char* const PathUtil::SEPARATOR = platform::SEPARATOR;

namespace {

// Indexed by the specifier's value, so the order must follow the enum; resolveForWin32 checks the
// range before it looks here.
const char* const VARIABLE_NAMES[4] = {
    "UserProfile",      // PATH_SPECIFIER_USER_PROFILE
    "AllUsersProfile",  // PATH_SPECIFIER_ALL_USERS_PROFILE
    "AllUsersProfile",  // PATH_SPECIFIER_FALLBACK
    "TERVOX_HOME",      // PATH_SPECIFIER_HOME
};

// The platform's own profile folder for a variable that is not set: the per-user and
// system-wide configuration folders of the XDG base directories.
bool profileFolderDefault(PathUtil::PathSpecifier specifier, std::string& path) {
    if (!platform::hasProfileFolderDefaults()) return false;
    std::string value;
    switch (specifier) {
        case PathUtil::PATH_SPECIFIER_USER_PROFILE:
            if (platform::getEnvironment("XDG_CONFIG_HOME", value)) break;
            if (!platform::getEnvironment("HOME", value)) return false;
            value += "/.config";
            break;
        case PathUtil::PATH_SPECIFIER_ALL_USERS_PROFILE:
        case PathUtil::PATH_SPECIFIER_FALLBACK:
            // Only the first folder of the colon-separated list counts: "/a:/b" gives "/a". A list
            // that starts with a colon gives an empty text, and so "/etc/xdg".
            if (platform::getEnvironment("XDG_CONFIG_DIRS", value))
                value = value.substr(0, value.find(':'));
            if (value.empty()) value = "/etc/xdg";
            break;
        default:
            return false;
    }
    path = value;
    return true;
}

char modulePath[platform::MODULE_PATH_CAPACITY];
std::atomic<bool> modulePathFilled{false};
std::mutex modulePathMutex;

}  // namespace

bool PathUtil::resolve(PathSpecifier specifier, std::string& path) {
    return resolveForWin32(specifier, path);
}

bool PathUtil::resolve(PathSpecifier specifier, std::string subPath, std::string& path) {
    if (!resolveForWin32(specifier, path)) return false;
    path += SEPARATOR;
    path += subPath;
    return true;
}

const char* PathUtil::getCurrentDllPath() {
    // Once the flag is set, callers skip the mutex: the acquire load pairs with the release store,
    // so whoever sees true also sees the filled buffer. A failed query leaves the flag unset, and
    // the next call asks again.
    if (!modulePathFilled.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(modulePathMutex);
        if (!modulePathFilled.load(std::memory_order_relaxed) &&
            platform::getModuleFileName(modulePath, sizeof modulePath))
            modulePathFilled.store(true, std::memory_order_release);
    }
    return modulePath;
}

bool PathUtil::resolveForWin32(PathSpecifier specifier, std::string& path) {
    if (specifier < PATH_SPECIFIER_USER_PROFILE || specifier > PATH_SPECIFIER_HOME) return false;
    std::string value;
    if (platform::getEnvironment(VARIABLE_NAMES[specifier], value)) {
        path = value;
        return true;
    }
    return profileFolderDefault(specifier, path);
}

bool PathUtil::resolveDefault() { return false; }

}  // namespace internal
}  // namespace tervox
