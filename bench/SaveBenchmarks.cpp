// Saving: each section's save() writes its subtree into the document and the whole
// document to its file (temporary file, fsync, rename). The floor is TinyXML printing the
// same document with SaveFile, which neither syncs nor renames, to a file beside it (so
// that the section's save finds its file as it left it and has nothing to merge). Both run
// in a RAM-backed folder, where the comparison is like for like, and in a folder on disk,
// where the device's fsync shows.
#include <benchmark/benchmark.h>

#include <tinyxml.h>

#include <tervox/Settings.h>

#include "BenchCases.h"
#include "BenchFiles.h"

namespace tervox {
namespace bench {

namespace {

using internal::Settings;
using internal::SettingsBase;

struct SectionCase {
    SettingsBase::Type type;
    const char* name;
};

const SectionCase SECTIONS[] = {
    {SettingsBase::TYPE_CALIBRATION, "calibration"},
    {SettingsBase::TYPE_CONTROL_PANEL, "control_panel"},
    {SettingsBase::TYPE_DISPLAY, "display"},
    {SettingsBase::TYPE_TRACKER, "tracker"},
    {SettingsBase::TYPE_USER, "user"},
};

std::string floorName(Medium medium) { return std::string("save.tinyxml.") + mediumName(medium); }

// A loaded document with all five sections, as a host holds it while the user works.
bool loadAll(Settings& settings) {
    if (!settings.load()) return false;
    for (const SectionCase& section : SECTIONS)
        if (!settings.getSettings(section.type)) return false;
    return true;
}

void saveTinyXml(benchmark::State& state, Medium medium) {
    const std::string& path = settingsFile(medium, static_cast<int>(state.range(0)), "save");
    if (path.empty()) return failCase(state, "no settings file");
    Settings settings(path.c_str());
    if (!loadAll(settings)) return failCase(state, "Settings::load failed");
    const TiXmlDocument* document = settings.getDocument();
    for (auto _ : state)
        if (!document->SaveFile()) return failCase(state, "TinyXML cannot write the file");
}

void saveSection(benchmark::State& state, Medium medium, SettingsBase::Type type) {
    const std::string& path = settingsFile(medium, static_cast<int>(state.range(0)), "save");
    if (path.empty()) return failCase(state, "no settings file");
    Settings settings(path.c_str());
    if (!loadAll(settings)) return failCase(state, "Settings::load failed");
    const TiXmlDocument* document = settings.getDocument();
    SettingsBase* section = settings.getSettings(type);
    const std::string floorFile = path + ".floor";
    runPaired(state, floorName(medium), [&] { return document->SaveFile(floorFile); },
              [&] { return section->save(); });
}

void withSizes(benchmark::internal::Benchmark* benchmark) {
    for (int size : benchSizes()) benchmark->Arg(size);
    benchmark->Unit(benchmark::kMicrosecond);
}

}  // namespace

void registerSaveCases() {
    for (Medium medium : {Medium::RAM, Medium::DISK}) {
        withSizes(benchmark::RegisterBenchmark(floorName(medium).c_str(), saveTinyXml, medium)
                      ->UseRealTime());
        for (const SectionCase& section : SECTIONS) {
            const std::string name =
                std::string("save.") + section.name + "." + mediumName(medium);
            withSizes(benchmark::RegisterBenchmark(name.c_str(), saveSection, medium, section.type)
                          ->UseManualTime());
        }
    }
}

}  // namespace bench
}  // namespace tervox
