// Arbitrary bytes as a settings file, through the public API: load, every getter of the
// root and of the five sections, every section's save and the document's, then a load
// of the saved file into a new object, whose every typed value must read the same
// (floats compared in the six-decimal form of the file), and whose own save must give
// the same bytes again.
//
// The location variables point below a regular file, so that no location but the
// fuzzer's own file can be read or written.
#include <tervox/Settings.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <stdlib.h>
#include <unistd.h>

#include "FileSnapshot.h"

using tervox::internal::Settings;
using tervox::internal::SettingsBase;

namespace {

struct Workspace {
    std::string folder;
    std::string file;

    Workspace() {
        char pattern[] = "/tmp/tervox-fuzz-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        folder = pattern;
        file = folder + "/Settings.xml";
        const std::string blocked = folder + "/blocked";
        writeBytes(blocked, "");
        for (const char* name : {"UserProfile", "AllUsersProfile", "TERVOX_HOME", "XDG_CONFIG_HOME",
                                 "XDG_CONFIG_DIRS", "HOME"})
            ::setenv(name, (blocked + "/" + name).c_str(), 1);
        for (const char* name : {"USERPROFILE", "ALLUSERSPROFILE", "userprofile", "allusersprofile"})
            ::unsetenv(name);
    }

    static void writeBytes(const std::string& path, const std::string& bytes) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) std::abort();
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) std::abort();
        if (std::fclose(out) != 0) std::abort();
    }

    static std::string readBytes(const std::string& path) {
        std::string bytes;
        if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
            char chunk[65536];
            std::size_t got;
            while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.append(chunk, got);
            std::fclose(in);
        }
        return bytes;
    }
};

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
    std::abort();
}

// Saves every section, then the document; every save must succeed.
void saveAll(Settings& settings) {
    for (int type = SettingsBase::TYPE_CALIBRATION; type <= SettingsBase::TYPE_USER; ++type) {
        SettingsBase* section = settings.getSettings(static_cast<SettingsBase::Type>(type));
        if (!section) fail("no section on a loaded document", std::to_string(type));
        if (!section->save()) fail("a section's save failed", std::to_string(type));
    }
    if (!settings.save()) fail("the document's save failed", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const Workspace workspace;
    Workspace::writeBytes(workspace.file, std::string(reinterpret_cast<const char*>(data), size));

    Settings settings(workspace.file.c_str());
    if (!settings.load()) {
        // The empty document of a failed load still gives sections with their defaults;
        // saving goes to the fallback location, which cannot be written here.
        tervox::fuzz::snapshot(settings);
        if (settings.save()) fail("a save to an unwritable location succeeded", "");
        return 0;
    }
    const tervox::fuzz::Snapshot first = tervox::fuzz::snapshot(settings);
    saveAll(settings);
    const std::string saved = Workspace::readBytes(workspace.file);

    Settings again(workspace.file.c_str());
    if (!again.load()) fail("the saved file does not load", saved);
    const tervox::fuzz::Snapshot second = tervox::fuzz::snapshot(again);
    tervox::fuzz::expectSame(first, second, saved);

    saveAll(again);
    if (Workspace::readBytes(workspace.file) != saved)
        fail("saving the saved file changes it", saved + "\n----\n" + Workspace::readBytes(workspace.file));
    return 0;
}
