// Arbitrary bytes as a settings file, through the public API: the round trip of
// RoundTrip.h (load, every getter, every save, reload, the same values, stable bytes).
//
// The location variables point below a regular file, so that no location but the
// fuzzer's own file can be read or written. The file lies in /dev/shm where there is
// one, so that the fsyncs of the saves cost little.
#include <tervox/Settings.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "RoundTrip.h"

namespace {

void writeBytes(const std::string& path, const uint8_t* data, std::size_t size) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) std::abort();
    if (size && std::fwrite(data, 1, size, out) != size) std::abort();
    if (std::fclose(out) != 0) std::abort();
}

struct Workspace {
    std::string file;

    Workspace() {
        struct stat st;
        std::string pattern = (::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp");
        pattern += "/tervox-fuzz-XXXXXX";
        if (!::mkdtemp(&pattern[0])) std::abort();
        file = pattern + "/Settings.xml";
        const std::string blocked = pattern + "/blocked";
        writeBytes(blocked, nullptr, 0);
        for (const char* name : {"UserProfile", "AllUsersProfile", "TERVOX_HOME", "XDG_CONFIG_HOME",
                                 "XDG_CONFIG_DIRS", "HOME"})
            ::setenv(name, (blocked + "/" + name).c_str(), 1);
        for (const char* name : {"USERPROFILE", "ALLUSERSPROFILE", "userprofile", "allusersprofile"})
            ::unsetenv(name);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const Workspace workspace;
    writeBytes(workspace.file, data, size);
    bool loaded = false;
    const std::string problem = tervox::fuzz::checkRoundTrip(workspace.file, &loaded);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
    if (!loaded) {
        // A failed load leaves an empty document named after the fallback location,
        // which cannot be written here.
        tervox::internal::Settings settings(workspace.file.c_str());
        settings.load();
        if (settings.save()) {
            std::fprintf(stderr, "a save to an unwritable location succeeded\n");
            std::abort();
        }
    }
    return 0;
}
