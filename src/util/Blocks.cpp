#include "util/Blocks.h"

#include <algorithm>
#include <exception>
#include <thread>

namespace tervox {
namespace internal {

namespace {

// Measured with 10,000 records on 15 processors: eight blocks read the tracker devices in
// a quarter of the time one takes; sixteen were little faster for them, and slower for
// the displays, whose records take less time each.
const std::size_t MAX_BLOCKS = 8;

// Asked once: the C library reads the number of processors from a file each time.
std::size_t processors() {
    static const std::size_t count = std::max(1u, std::thread::hardware_concurrency());
    return count;
}

}  // namespace

void forEachBlock(std::size_t count, const std::function<void(std::size_t, std::size_t)>& work) {
    const std::size_t blocks =
        count < 2 * MIN_BLOCK_RECORDS ? 1 : std::min({MAX_BLOCKS, processors(), count / MIN_BLOCK_RECORDS});
    if (blocks < 2) {
        work(0, count);
        return;
    }
    std::exception_ptr failures[MAX_BLOCKS];
    auto run = [&work, &failures, count, blocks](std::size_t block) {
        try {
            work(count * block / blocks, count * (block + 1) / blocks);
        } catch (...) {
            failures[block] = std::current_exception();
        }
    };
    std::thread threads[MAX_BLOCKS];
    for (std::size_t block = 1; block < blocks; ++block) {
        try {
            threads[block] = std::thread(run, block);
        } catch (...) {  // no thread: the block is run below
        }
    }
    run(0);
    for (std::size_t block = 1; block < blocks; ++block) {
        if (threads[block].joinable())
            threads[block].join();
        else
            run(block);
    }
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

}  // namespace internal
}  // namespace tervox
