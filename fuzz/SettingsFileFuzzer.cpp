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

#include <tervox/SettingsKeys.h>

#include "JsonCheck.h"
#include "RoundTrip.h"
#include "Workspace.h"

namespace {

void writeBytes(const std::string& path, const uint8_t* data, std::size_t size) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) std::abort();
    if (size && std::fwrite(data, 1, size, out) != size) std::abort();
    if (std::fclose(out) != 0) std::abort();
}

struct Workspace {
    std::string file = tervox::fuzz::makeWorkspace("file");
};

}  // namespace

// A text that is not UTF-8 is read byte by byte, and its saved copy as UTF-8 when the
// bytes that made it invalid are gone (a section rebuilt the element that held them).
// Read as UTF-8, TinyXML takes U+FEFF, U+FFFE and U+FFFF between a tag's attributes for
// white space; read byte by byte, for letters of a name. A file holding both kinds of
// bytes can thus read differently after its first save: a known limit, left out here.
bool mixesEncodingsAroundMarks(const uint8_t* data, std::size_t size) {
    bool mark = false;
    bool invalid = false;
    for (std::size_t i = 0; i < size; ++i) {
        if (i > 0 && i + 2 < size && data[i] == 0xEF &&
            ((data[i + 1] == 0xBB && data[i + 2] == 0xBF) ||
             (data[i + 1] == 0xBF && (data[i + 2] == 0xBE || data[i + 2] == 0xBF))))
            mark = true;
        if (data[i] >= 0xF5 || data[i] == 0xC0 || data[i] == 0xC1) invalid = true;
    }
    if (!mark) return false;
    if (invalid) return true;
    // Anything else that is not UTF-8: a lead byte without its continuation bytes, or
    // a continuation byte without its lead.
    for (std::size_t i = 0; i < size;) {
        const uint8_t lead = data[i];
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (length == 0 || i + length > size) return true;
        for (std::size_t k = 1; k < length; ++k)
            if ((data[i + k] & 0xC0) != 0x80) return true;
        i += length;
    }
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const Workspace workspace;
    if (mixesEncodingsAroundMarks(data, size)) return 0;
    writeBytes(workspace.file, data, size);
    if (tervox::internal::Settings::isLoadableFile(workspace.file.c_str())) {
        // The JSON export of any file that loads is valid JSON, and reads back as it was.
        tervox::internal::Settings settings(workspace.file.c_str());
        if (settings.load()) {
            tervox::internal::SettingsKeys keys(settings);
            const std::string problem = tervox::fuzz::checkJsonExport(keys);
            if (!problem.empty()) {
                std::fprintf(stderr, "%s\n", problem.c_str());
                std::abort();
            }
        }
    }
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
