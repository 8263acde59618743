// The benchmark program: registers every case, then runs them as Google Benchmark's own
// command line asks (bench/report passes the repetitions and the JSON output).
#include <benchmark/benchmark.h>

#include "BenchCases.h"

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

}  // namespace bench
}  // namespace tervox

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    tervox::bench::registerLoadCases();
    tervox::bench::registerSaveCases();
    tervox::bench::registerMemoryCases();
    tervox::bench::registerDisplayCases();
    tervox::bench::registerTrackerCases();
    tervox::bench::registerSharingCases();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
