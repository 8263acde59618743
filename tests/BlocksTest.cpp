#include "util/Blocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using tervox::internal::MIN_BLOCK_RECORDS;
using tervox::internal::forEachBlock;

// Every index is given to exactly one block, each block a range of consecutive indexes; a
// short list is one call on the calling thread.
TEST(Blocks, EveryIndexIsWorkedOnOnce) {
    for (std::size_t count : {std::size_t(0), std::size_t(1), 2 * MIN_BLOCK_RECORDS - 1,
                              2 * MIN_BLOCK_RECORDS, std::size_t(5000), std::size_t(100003)}) {
        std::unique_ptr<std::atomic<int>[]> visits(new std::atomic<int>[count + 1]);
        for (std::size_t i = 0; i <= count; ++i) visits[i] = 0;
        std::mutex mutex;
        std::vector<std::pair<std::size_t, std::size_t>> blocks;
        forEachBlock(count, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) ++visits[i];
            std::lock_guard<std::mutex> lock(mutex);
            blocks.emplace_back(begin, end);
        });
        for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(visits[i], 1) << count << " records, index " << i;
        EXPECT_EQ(visits[count], 0);
        if (count < 2 * MIN_BLOCK_RECORDS) {
            ASSERT_EQ(blocks.size(), 1u) << count;
            EXPECT_EQ(blocks[0], std::make_pair(std::size_t(0), count));
        }
        for (const auto& block : blocks)
            EXPECT_TRUE(block.first < block.second || count == 0) << count;
    }
}

// Whatever blocks throw, every block still runs to its end before the call returns, and
// the exception thrown is that of the first block (by index) that threw.
TEST(Blocks, TheFirstBlocksExceptionIsThrownAfterAllHaveRun) {
    const std::size_t count = 8 * MIN_BLOCK_RECORDS;
    for (bool firstThrows : {true, false}) {
        std::atomic<std::size_t> done(0);
        std::mutex mutex;
        std::size_t firstThrower = count;
        try {
            forEachBlock(count, [&](std::size_t begin, std::size_t end) {
                done += end - begin;
                if (begin == 0 && !firstThrows) return;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    if (begin < firstThrower) firstThrower = begin;
                }
                throw std::runtime_error(std::to_string(begin));
            });
            EXPECT_FALSE(firstThrows) << "nothing thrown";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), std::to_string(firstThrower));
        }
        EXPECT_EQ(done, count);
    }
}

}  // namespace
