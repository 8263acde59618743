// Memory: the heap a loaded document with all five sections takes, at its peak during
// the load and what stays in use afterwards, against TinyXML's document alone loading the
// same file. Reported as counters; each case runs its load once.
#include <benchmark/benchmark.h>

#include <tinyxml.h>

#include <tervox/Settings.h>

#include "BenchCases.h"
#include "BenchFiles.h"
#include "MemoryCounter.h"

namespace tervox {
namespace bench {

namespace {

using internal::Settings;
using internal::SettingsBase;

const char* const MEMORY_FLOOR = "memory.tinyxml";

void report(benchmark::State& state, const MemoryMeasurement& measurement) {
    state.counters["peak_bytes"] = static_cast<double>(measurement.peak());
    state.counters["retained_bytes"] = static_cast<double>(measurement.inUse());
}

void memoryTinyXml(benchmark::State& state) {
    const std::string& path = settingsFile(Medium::RAM, static_cast<int>(state.range(0)), "load");
    if (path.empty()) return failCase(state, "cannot write the settings file");
    for (auto _ : state) {
        MemoryMeasurement measurement;
        TiXmlDocument document(path);
        if (!document.LoadFile()) return failCase(state, "TinyXML cannot load the file");
        report(state, measurement);
    }
}

void memoryAllSections(benchmark::State& state) {
    const std::string& path = settingsFile(Medium::RAM, static_cast<int>(state.range(0)), "load");
    if (path.empty()) return failCase(state, "cannot write the settings file");
    state.SetLabel(floorLabel(MEMORY_FLOOR));
    for (auto _ : state) {
        MemoryMeasurement measurement;
        Settings settings(path.c_str());
        if (!settings.load()) return failCase(state, "Settings::load failed");
        for (int type = SettingsBase::TYPE_CALIBRATION; type <= SettingsBase::TYPE_USER; ++type)
            if (!settings.getSettings(static_cast<SettingsBase::Type>(type)))
                return failCase(state, "no section");
        report(state, measurement);
    }
}

void withSizes(benchmark::internal::Benchmark* benchmark) {
    for (int size : benchSizes()) benchmark->Arg(size);
    benchmark->Iterations(1)->UseRealTime()->Unit(benchmark::kMicrosecond);
}

}  // namespace

void registerMemoryCases() {
    withSizes(benchmark::RegisterBenchmark(MEMORY_FLOOR, memoryTinyXml));
    withSizes(benchmark::RegisterBenchmark("memory.all_sections", memoryAllSections));
}

}  // namespace bench
}  // namespace tervox
