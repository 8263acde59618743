// Registration of the benchmark cases. Every case is named "<case>/<size>", where size 0
// is the typical file; a case that has a floor names it in its label ("floor=<case>"),
// and the floor runs on the same file in the same run, so bench/report can set the two
// side by side.
#ifndef TERVOX_BENCH_BENCHCASES_H
#define TERVOX_BENCH_BENCHCASES_H

#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace tervox {
namespace bench {

// The sizes every case runs at: the typical file, then 1 to 10,000 of each list.
const std::vector<int>& benchSizes();

// The label that names a case's floor.
std::string floorLabel(const std::string& floorCase);

// Stops a benchmark whose file could not be made or whose operation failed.
void failCase(benchmark::State& state, const std::string& why);

// Times `work` against `floor` in pairs, on the same data, so that both see the same
// state of the machine. Each iteration runs them twice, floor, case, case, floor, and
// takes the mean of each: each then follows itself as often as it follows the other.
// What one of them leaves behind (a heap grown to its size, a file in the page cache)
// would otherwise favour the one always run after it: run right after the library's
// load of 10,000 records, TinyXML's load came a tenth sooner than after its own. The
// case's time is the benchmark's (manual) time; the floor's mean time per run is the
// counter "floor_ns". Both callables return false on failure, which stops the case.
template <class Floor, class Work>
void runPaired(benchmark::State& state, const std::string& floorCase, Floor floor, Work work) {
    using Clock = std::chrono::steady_clock;
    state.SetLabel(floorLabel(floorCase));
    double floorSeconds = 0;
    for (auto _ : state) {
        double floorTime = 0;
        double workTime = 0;
        for (const bool isFloor : {true, false, false, true}) {
            const Clock::time_point start = Clock::now();
            if (isFloor ? !floor() : !work())
                return failCase(state, isFloor ? floorCase + " failed" : "the case failed");
            (isFloor ? floorTime : workTime) += std::chrono::duration<double>(Clock::now() - start).count();
        }
        floorSeconds += floorTime / 2;
        state.SetIterationTime(workTime / 2);
    }
    state.counters["floor_ns"] =
        benchmark::Counter(floorSeconds * 1e9, benchmark::Counter::kAvgIterations);
}

void registerLoadCases();
void registerSaveCases();
void registerMemoryCases();
void registerDisplayCases();
void registerTrackerCases();
void registerSharingCases();

}  // namespace bench
}  // namespace tervox

#endif
