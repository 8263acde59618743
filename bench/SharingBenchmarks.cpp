// Several programs on one file: the save that merges what another program changed
// meanwhile, against the same save when nobody else wrote, and the status check a host
// makes to see whether the file changed.
#include <benchmark/benchmark.h>

#include <chrono>

#include <tervox/ControlPanelSettings.h>
#include <tervox/Settings.h>
#include <tervox/UserSettings.h>

#include "BenchCases.h"
#include "BenchFiles.h"

namespace tervox {
namespace bench {

namespace {

using internal::ControlPanelSettings;
using internal::Settings;
using internal::SettingsBase;
using internal::UserSettings;

const char* const PLAIN_SAVE = "save.user_unshared.ram";

UserSettings* userOf(Settings& settings) {
    return static_cast<UserSettings*>(settings.getSettings(SettingsBase::TYPE_USER));
}

// One iteration: this program saves its user section while nobody else writes (the
// floor), then another program changes one value of the file (not timed), then this
// program saves again: a merge of the other program's change.
void saveMerged(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::string& path = settingsFile(Medium::RAM, static_cast<int>(state.range(0)), "merge");
    if (path.empty()) return failCase(state, "no settings file");
    Settings mine(path.c_str());
    Settings other(path.c_str());
    if (!mine.load() || !other.load()) return failCase(state, "Settings::load failed");
    UserSettings* user = userOf(mine);
    auto* panel = static_cast<ControlPanelSettings*>(other.getSettings(SettingsBase::TYPE_CONTROL_PANEL));
    if (!user || !panel) return failCase(state, "no sections");
    state.SetLabel(floorLabel(PLAIN_SAVE));
    double floorSeconds = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        user->setIpd(0.06f + static_cast<float>(round % 100) / 10000.0f);
        const Clock::time_point start = Clock::now();
        if (!user->save()) return failCase(state, "the save failed");
        const Clock::time_point plain = Clock::now();
        ControlPanelSettings::IntegerPoint size = panel->getSize();
        size.x = round;
        panel->setSize(size);
        if (!panel->save()) return failCase(state, "the other program's save failed");
        user->setIpd(0.05f + static_cast<float>(round % 100) / 10000.0f);
        const Clock::time_point merging = Clock::now();
        if (!user->save()) return failCase(state, "the merging save failed");
        const Clock::time_point end = Clock::now();
        floorSeconds += std::chrono::duration<double>(plain - start).count();
        state.SetIterationTime(std::chrono::duration<double>(end - merging).count());
    }
    state.counters["floor_ns"] = benchmark::Counter(floorSeconds * 1e9, benchmark::Counter::kAvgIterations);
}

// Settings::hasFileChanged() once another program saved: one status check of the file.
void hasFileChanged(benchmark::State& state) {
    const std::string& path = settingsFile(Medium::RAM, static_cast<int>(state.range(0)), "merge");
    if (path.empty()) return failCase(state, "no settings file");
    Settings mine(path.c_str());
    Settings other(path.c_str());
    if (!mine.load() || !other.load() || !other.save()) return failCase(state, "Settings failed");
    for (auto _ : state)
        if (!mine.hasFileChanged()) return failCase(state, "the change was not seen");
}

}  // namespace

void registerSharingCases() {
    for (int size : {0, 1000, 10000}) {
        benchmark::RegisterBenchmark("save.merged.ram", saveMerged)
            ->Arg(size)
            ->Unit(benchmark::kMicrosecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark("has_file_changed", hasFileChanged)->Arg(size);
    }
}

}  // namespace bench
}  // namespace tervox
