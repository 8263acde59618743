/*
 * Replaces the global operator new and delete so that heap use can be counted while a
 * MemoryMeasurement exists. Every form goes through allocate or release, which update two
 * file-wide counters only while the counting flag is set. Constructing a measurement zeroes the
 * counters and sets the flag, and destroying it clears the flag, so results must be read before
 * then.
 */
#include "MemoryCounter.h"

#include <cstdlib>
#include <new>

#include <malloc.h>

namespace {

// Single-threaded, like the benchmarks: plain counters.
bool counting = false;
long long bytesInUse = 0;
long long bytesPeak = 0;

void* allocate(std::size_t size) {
    // malloc(0) may return null, which would look like exhaustion here, so a request for 0 bytes
    // asks for 1.
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    if (counting) {
        // Counts the block's usable size, not the requested one, so release can subtract the same
        // amount from the pointer alone.
        bytesInUse += static_cast<long long>(::malloc_usable_size(block));
        if (bytesInUse > bytesPeak) bytesPeak = bytesInUse;
    }
    return block;
}

void release(void* block) {
    if (!block) return;
    // The size must be read before free, while the block is still valid.
    if (counting) bytesInUse -= static_cast<long long>(::malloc_usable_size(block));
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // The nothrow form must report failure as null, so the bad_alloc from allocate is caught here.
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }

namespace tervox {
namespace bench {

MemoryMeasurement::MemoryMeasurement() {
    bytesInUse = 0;
    bytesPeak = 0;
    counting = true;
}

MemoryMeasurement::~MemoryMeasurement() { counting = false; }

long long MemoryMeasurement::inUse() const { return bytesInUse; }

long long MemoryMeasurement::peak() const { return bytesPeak; }

}  // namespace bench
}  // namespace tervox
