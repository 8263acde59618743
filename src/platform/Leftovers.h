// The names replaceFile gives the files it makes beside the file it replaces, and how a
// name found in the folder is told to be one of them. Shared by the platform
// implementations only.
#ifndef TERVOX_PLATFORM_LEFTOVERS_H
#define TERVOX_PLATFORM_LEFTOVERS_H

#include <cstring>
#include <string>

namespace tervox {
namespace internal {
namespace platform {

// The two kinds: "<name>.tmp-<pid>-<n>" for the new file while it is written,
// "<name>.old-<pid>-<n>" for a second name of the old file until the new one is durable.
constexpr const char* LEFTOVER_TAGS[] = {"tmp", "old"};

// Whether `entry` is one of those names beside the file `name`; `process` then holds
// its <pid>. Digits only, as replaceFile writes them: "Settings.xml.tmp-notes" is not.
inline bool isLeftoverOf(const std::string& name, const char* entry, long& process) {
    if (std::strncmp(entry, name.c_str(), name.size()) != 0 || entry[name.size()] != '.') return false;
    const char* rest = entry + name.size() + 1;
    bool tagged = false;
    for (const char* tag : LEFTOVER_TAGS)
        if (std::strncmp(rest, tag, 3) == 0 && rest[3] == '-') tagged = true;
    if (!tagged) return false;
    const char* digits = rest + 4;
    long pid = 0;
    const char* at = digits;
    for (; *at >= '0' && *at <= '9' && at - digits < 18; ++at) pid = pid * 10 + (*at - '0');
    if (at == digits || *at != '-' || pid <= 0) return false;
    const char* counter = ++at;
    while (*at >= '0' && *at <= '9') ++at;
    if (at == counter || *at != '\0') return false;
    process = pid;
    return true;
}

}  // namespace platform
}  // namespace internal
}  // namespace tervox

#endif
