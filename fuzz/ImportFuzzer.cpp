// Arbitrary bytes as a JSON document imported into the sample settings, through the
// tool's import: it never aborts, afterwards the settings' own JSON export holds
// (JsonCheck.h), and their save reads back as it was imported and is stable on a second
// save (RoundTrip.h). An input of odd length is imported with --replace.
//
// The settings lie in a file of their own (Workspace.h).
#include <tervox/Settings.h>
#include <tervox/SettingsKeys.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <stdlib.h>
#include <sys/stat.h>

#include "json/Json.h"
#include "JsonCheck.h"
#include "RoundTrip.h"
#include "Workspace.h"

namespace {

struct Workspace {
    std::string file = tervox::fuzz::makeWorkspace("import");
    std::string sample = tervox::fuzz::readSample(TERVOX_FUZZ_SAMPLE);
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const Workspace workspace;
    std::ofstream(workspace.file, std::ios::binary | std::ios::trunc) << workspace.sample;
    tervox::internal::Settings settings(workspace.file.c_str());
    if (!settings.load()) std::abort();
    tervox::internal::SettingsKeys keys(settings);
    tool::Json document;
    tool::JsonProblem problem;
    if (!tool::parseJson(std::string(reinterpret_cast<const char*>(data), size), document, problem)) return 0;
    tool::importJson(keys, document, size % 2 == 1, false);
    std::string found = tervox::fuzz::checkJsonExport(keys);
    // What was imported is saved, and reads back as it was imported.
    if (found.empty()) found = tervox::fuzz::checkSaveAndReload(settings, workspace.file);
    if (!found.empty()) {
        std::fprintf(stderr, "%s\n", found.c_str());
        std::abort();
    }
    return 0;
}
