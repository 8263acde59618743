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

// Times `work` against `floor` in pairs: each iteration runs the floor, then the case, on
// the same data, so that both see the same state of the machine. The case's time is the
// benchmark's (manual) time; the floor's mean time per iteration is the counter
// "floor_ns". Both callables return false on failure, which stops the case.
template <class Floor, class Work>
void runPaired(benchmark::State& state, const std::string& floorCase, Floor floor, Work work) {
    using Clock = std::chrono::steady_clock;
    state.SetLabel(floorLabel(floorCase));
    double floorSeconds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!floor()) return failCase(state, floorCase + " failed");
        const Clock::time_point middle = Clock::now();
        if (!work()) return failCase(state, "the case failed");
        const Clock::time_point end = Clock::now();
        floorSeconds += std::chrono::duration<double>(middle - start).count();
        state.SetIterationTime(std::chrono::duration<double>(end - middle).count());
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
