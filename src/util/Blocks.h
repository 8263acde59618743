// Work over the records of a long list, split into blocks that run on threads of their
// own. Reading 10,000 tracker devices from their document, or writing them back in place,
// walks some 40 MB of TinyXML nodes: the walk waits on memory far more than it computes,
// and several walks at once wait together.
#ifndef TERVOX_UTIL_BLOCKS_H
#define TERVOX_UTIL_BLOCKS_H

#include <cstddef>
#include <functional>

namespace tervox {
namespace internal {

// The fewest records a block is given. A record takes one to several microseconds to
// read or to write in place, and a thread tens of microseconds to start, so a block of
// some hundreds of records is well worth its thread.
constexpr std::size_t MIN_BLOCK_RECORDS = 512;

// Calls work(begin, end) for blocks that together cover [0, count) once, each a range of
// consecutive indexes. With fewer than 2 * MIN_BLOCK_RECORDS records, or one processor,
// that is one call work(0, count) on the calling thread. Otherwise up to eight blocks run
// at once, one of them on the calling thread; a thread that cannot be started leaves its
// block to the calling thread. Returns once every block has returned; when blocks threw,
// the first of their exceptions (in block order) is thrown then. `work` must let
// different blocks run at the same time: each may only change what its own indexes name.
void forEachBlock(std::size_t count, const std::function<void(std::size_t, std::size_t)>& work);

}  // namespace internal
}  // namespace tervox

#endif
