// Heap accounting for the memory benchmarks: every allocation of the process goes through
// the counting operator new of MemoryCounter.cpp, which keeps the bytes in use and their
// peak while a measurement runs.
#ifndef TERVOX_BENCH_MEMORYCOUNTER_H
#define TERVOX_BENCH_MEMORYCOUNTER_H

#include <cstddef>

namespace tervox {
namespace bench {

// One measurement: from construction, the bytes allocated and not yet freed, and their
// highest value. Measurements do not nest.
class MemoryMeasurement {
public:
    MemoryMeasurement();
    ~MemoryMeasurement();
    MemoryMeasurement(const MemoryMeasurement&) = delete;
    MemoryMeasurement& operator=(const MemoryMeasurement&) = delete;

    // Bytes allocated since construction and still in use (blocks freed that were
    // allocated before count against it).
    long long inUse() const;
    // The highest value inUse() has had since construction.
    long long peak() const;
};

}  // namespace bench
}  // namespace tervox

#endif
