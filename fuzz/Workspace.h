// The folder a fuzz target works in: below /dev/shm where there is one (so that the
// fsyncs of the saves cost little), else /tmp, with every location variable pointing
// below a regular file, so that no location but the target's own file can be read or
// written. The folder is removed when the target exits (not when it crashes: then it
// holds the file of the finding's last run).
#ifndef TERVOX_FUZZ_WORKSPACE_H
#define TERVOX_FUZZ_WORKSPACE_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <stdlib.h>
#include <sys/stat.h>

namespace tervox {
namespace fuzz {

// The folder of makeWorkspace, removed at exit.
inline std::string& workspaceFolder() {
    static std::string folder;
    return folder;
}

inline void removeWorkspace() {
    std::error_code ignored;
    if (!workspaceFolder().empty()) std::filesystem::remove_all(workspaceFolder(), ignored);
}

// Makes a fresh folder named after `tag` and points the location variables away; returns
// the path of the settings file in it (not created). One per process. Aborts when the
// folder cannot be made.
inline std::string makeWorkspace(const char* tag) {
    struct stat st;
    std::string folder = (::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp");
    folder += std::string("/tervox-fuzz-") + tag + "-XXXXXX";
    if (!::mkdtemp(&folder[0])) std::abort();
    workspaceFolder() = folder;
    std::atexit(removeWorkspace);
    const std::string blocked = folder + "/blocked";
    if (!std::ofstream(blocked).flush()) std::abort();
    for (const char* name : {"UserProfile", "AllUsersProfile", "TERVOX_HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                             "HOME"})
        ::setenv(name, (blocked + "/" + name).c_str(), 1);
    for (const char* name : {"USERPROFILE", "ALLUSERSPROFILE", "userprofile", "allusersprofile"}) ::unsetenv(name);
    return folder + "/Settings.xml";
}

// The bytes of the file at `path`; aborts when there are none.
inline std::string readSample(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (bytes.str().empty()) std::abort();
    return bytes.str();
}

}  // namespace fuzz
}  // namespace tervox

#endif
