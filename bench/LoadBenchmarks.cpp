// Loading: TinyXML's own LoadFile of a file is the floor; the library's load of the same
// file, alone and with all five sections created and loaded, is measured against it, and
// so is expat's pass over the file's text, which is what the load's check of the text
// costs (its handlers only count).
#include <benchmark/benchmark.h>

#include <expat.h>
#include <tinyxml.h>

#include <fstream>
#include <string>

#include <tervox/Settings.h>

#include "BenchCases.h"
#include "BenchFiles.h"

namespace tervox {
namespace bench {

namespace {

using internal::Settings;
using internal::SettingsBase;

const char* const LOAD_FLOOR = "load.tinyxml";

// The document lives only for this call, so the floor's time covers building it, parsing the file
// and freeing the tree again. The loop in loadSettings pays for the same three steps on the
// library's side.
bool loadWithTinyXml(const std::string& path) {
    TiXmlDocument document(path);
    if (!document.LoadFile()) return false;
    benchmark::DoNotOptimize(document.RootElement());
    return true;
}

// Without allSections this stops after load(). With it, getSettings is asked for each type from
// TYPE_CALIBRATION to TYPE_USER, so those enum values must stay contiguous; a null section fails
// the run.
bool loadWithSettings(const std::string& path, bool allSections) {
    Settings settings(path.c_str());
    if (!settings.load()) return false;
    if (allSections)
        for (int type = SettingsBase::TYPE_CALIBRATION; type <= SettingsBase::TYPE_USER; ++type)
            if (!settings.getSettings(static_cast<SettingsBase::Type>(type))) return false;
    benchmark::DoNotOptimize(settings.getDocument());
    return true;
}

// Reads the file and runs expat over its text, as the check does.
bool checkWithExpat(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string text(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    if (!in.read(&text[0], static_cast<std::streamsize>(text.size()))) return false;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    const bool parsed = XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return parsed;
}

// The benchmark's argument is the file size. Every case here uses the role "load", so they share
// one generated file per size.
const std::string& loadFile(benchmark::State& state) {
    return settingsFile(Medium::RAM, static_cast<int>(state.range(0)), "load");
}

void loadTinyXml(benchmark::State& state) {
    const std::string& path = loadFile(state);
    if (path.empty()) return failCase(state, "no settings file");
    for (auto _ : state)
        if (!loadWithTinyXml(path)) return failCase(state, "TinyXML cannot load the file");
}

// The path is resolved before runPaired starts, which keeps generating the file out of the
// timings.
void loadSettings(benchmark::State& state, bool allSections) {
    const std::string& path = loadFile(state);
    if (path.empty()) return failCase(state, "no settings file");
    runPaired(state, LOAD_FLOOR, [&] { return loadWithTinyXml(path); },
              [&] { return loadWithSettings(path, allSections); });
}

void loadExpat(benchmark::State& state) {
    const std::string& path = loadFile(state);
    if (path.empty()) return failCase(state, "no settings file");
    runPaired(state, LOAD_FLOOR, [&] { return loadWithTinyXml(path); }, [&] { return checkWithExpat(path); });
}

// Paired cases need manual time because runPaired reports each iteration through SetIterationTime;
// the floor on its own has a plain loop and uses the wall clock.
void withSizes(benchmark::internal::Benchmark* benchmark, bool paired) {
    for (int size : benchSizes()) benchmark->Arg(size);
    if (paired)
        benchmark->UseManualTime();
    else
        benchmark->UseRealTime();
    benchmark->Unit(benchmark::kMicrosecond);
}

}  // namespace

void registerLoadCases() {
    withSizes(benchmark::RegisterBenchmark(LOAD_FLOOR, loadTinyXml), false);
    withSizes(benchmark::RegisterBenchmark("load.settings", loadSettings, false), true);
    withSizes(benchmark::RegisterBenchmark("load.all_sections", loadSettings, true), true);
    withSizes(benchmark::RegisterBenchmark("load.check_expat", loadExpat), true);
}

}  // namespace bench
}  // namespace tervox
