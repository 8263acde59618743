// The benchmark program: registers every case, then runs them as Google Benchmark's own
// command line asks (bench/report passes the repetitions and the JSON output).
#include <cstdio>
#include <cstring>

#include <benchmark/benchmark.h>

#include "BenchCases.h"
#include "BenchFiles.h"

namespace tervox {
namespace bench {

const std::vector<int>& benchSizes() {
    static const std::vector<int> sizes = {0, 1, 10, 100, 1000, 10000};
    return sizes;
}

std::string floorLabel(const std::string& floorCase) { return "floor=" + floorCase; }

void failCase(benchmark::State& state, const std::string& why) {
    state.SkipWithError(why.c_str());
}

namespace {

// Writes every file before the first case runs, so that no case's first run shares the
// machine with the generator.
bool prepareFiles() {
    for (int size : benchSizes()) {
        if (settingsFile(Medium::RAM, size, "load").empty()) return false;
        if (settingsFile(Medium::RAM, size, "save").empty()) return false;
        if (settingsFile(Medium::DISK, size, "save").empty()) return false;
    }
    return true;
}

bool listingOnly(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_list_tests", 22) == 0) return true;
    return false;
}

}  // namespace

}  // namespace bench
}  // namespace tervox

int main(int argc, char** argv) {
    const bool listing = tervox::bench::listingOnly(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    tervox::bench::registerLoadCases();
    tervox::bench::registerSaveCases();
    tervox::bench::registerMemoryCases();
    tervox::bench::registerDisplayCases();
    tervox::bench::registerTrackerCases();
    if (!listing && !tervox::bench::prepareFiles()) {
        std::fprintf(stderr, "cannot write the settings files of the benchmarks\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
