// Several programs on one file: the save that merges what another program changed
// meanwhile, against the same save when nobody else wrote; the status check a host
// makes to see whether the file changed; and eight programs saving one file in a tight
// loop, against one program alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

// What one saver of savers() did: its saves, how many failed, the longest and the total
// time a save took (its wait for the lock and its own work), and when its last save
// ended.
struct SaverRecord {
    std::int64_t saves = 0;
    std::int64_t failed = 0;
    std::int64_t longestNs = 0;
    std::int64_t endNs = 0;
};

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The body of one saver process: its own Settings object on the file, its own IPD saved
// over and over until `untilNs` (the steady clock is the system's, the same in every
// process).
SaverRecord saveUntil(const std::string& path, int number, std::int64_t untilNs) {
    SaverRecord record;
    Settings settings(path.c_str());
    if (!settings.load()) {
        record.failed = 1;
        return record;
    }
    UserSettings* user = userOf(settings);
    for (std::int64_t round = 0; nowNs() < untilNs; ++round) {
        user->setIpd(0.05f + static_cast<float>(number * 1000 + round % 1000) / 1000000.0f);
        const std::int64_t start = nowNs();
        if (!user->save()) ++record.failed;
        const std::int64_t end = nowNs();
        ++record.saves;
        record.longestNs = std::max(record.longestNs, end - start);
        record.endNs = end;
    }
    return record;
}

// What `count` savers, each a process of its own, did in `seconds` together.
struct SaversRun {
    std::int64_t saves = 0;
    std::int64_t failed = 0;
    std::int64_t longestNs = 0;
    double seconds = 0;  // from the start to the end of the last save
    bool ok = false;
};

SaversRun savers(const std::string& path, int count, double seconds) {
    SaversRun run;
    int results[2];
    int go[2];
    if (::pipe(results) != 0) return run;
    if (::pipe(go) != 0) {
        ::close(results[0]);
        ::close(results[1]);
        return run;
    }
    std::vector<pid_t> children;
    for (int number = 0; number < count; ++number) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(results[0]);
            ::close(go[1]);
            std::int64_t until = 0;
            const bool started = ::read(go[0], &until, sizeof until) == sizeof until;
            const SaverRecord record = started ? saveUntil(path, number, until) : SaverRecord();
            const bool told = ::write(results[1], &record, sizeof record) == sizeof record;
            ::_exit(started && told ? 0 : 1);
        }
        if (pid > 0) children.push_back(pid);
    }
    ::close(results[1]);
    ::close(go[0]);
    const std::int64_t start = nowNs() + 20 * 1000 * 1000;  // once every process runs
    const std::int64_t until = start + static_cast<std::int64_t>(seconds * 1e9);
    for (std::size_t i = 0; i < children.size(); ++i)
        if (::write(go[1], &until, sizeof until) != sizeof until) break;
    ::close(go[1]);
    std::int64_t lastEnd = start;
    int reported = 0;
    SaverRecord record;
    while (::read(results[0], &record, sizeof record) == sizeof record) {
        ++reported;
        run.saves += record.saves;
        run.failed += record.failed;
        run.longestNs = std::max(run.longestNs, record.longestNs);
        lastEnd = std::max(lastEnd, record.endNs);
    }
    ::close(results[0]);
    bool exited = true;
    for (const pid_t pid : children) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0) {
        }
        exited = exited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    run.seconds = static_cast<double>(lastEnd - start) / 1e9;
    run.ok = exited && reported == count && static_cast<int>(children.size()) == count && run.saves > 0;
    return run;
}

// Eight programs save their own IPD in the RAM folder in a tight loop, each its own
// Settings object (every save then merges what the others wrote). The time is the
// seconds per save of the eight together; the floor, timed beside it as runPaired does,
// that of one program alone doing the same; "worst_wait_ns", the longest any one save
// took, from its call to its return.
void eightSavers(benchmark::State& state) {
    const std::string& path = settingsFile(Medium::RAM, static_cast<int>(state.range(0)), "savers");
    if (path.empty()) return failCase(state, "no settings file");
    const double seconds = 0.25;
    state.SetLabel(floorLabel("save.one_saver.ram"));
    double floorSeconds = 0;
    std::int64_t longest = 0;
    std::int64_t saves = 0;
    double runSeconds = 0;
    for (auto _ : state) {
        double floorTime = 0;
        double workTime = 0;
        for (const int count : {1, 8, 8, 1}) {
            const SaversRun run = savers(path, count, seconds);
            if (!run.ok) return failCase(state, "a saver failed");
            if (run.failed) return failCase(state, std::to_string(run.failed) + " saves returned false");
            (count == 1 ? floorTime : workTime) += run.seconds / static_cast<double>(run.saves) / 2;
            if (count == 8) {
                longest = std::max(longest, run.longestNs);
                saves += run.saves;
                runSeconds += run.seconds;
            }
        }
        floorSeconds += floorTime;
        state.SetIterationTime(workTime);
    }
    state.counters["floor_ns"] = benchmark::Counter(floorSeconds * 1e9, benchmark::Counter::kAvgIterations);
    state.counters["worst_wait_ns"] = static_cast<double>(longest);
    state.counters["saves_per_second"] = static_cast<double>(saves) / runSeconds;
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
    benchmark::RegisterBenchmark("save.eight_savers.ram", eightSavers)
        ->Arg(0)
        ->Unit(benchmark::kMicrosecond)
        ->UseManualTime()
        ->Iterations(1);
}

}  // namespace bench
}  // namespace tervox
