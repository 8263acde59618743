// What the saver child process writes, shared with the tests that check its files: the
// version text of each round, long enough that one save takes many disk blocks.
#ifndef TERVOX_TESTS_ROBUST_SAVERDOCUMENT_H
#define TERVOX_TESTS_ROBUST_SAVERDOCUMENT_H

#include <cstddef>
#include <string>

namespace tervox {
namespace test {

constexpr std::size_t SAVER_VERSION_LENGTH = 256 * 1024;

// Round `round` of a saver given the letters `letters` (say "AB") writes the version
// made of the round's letter only: "AAAA...", "BBBB...", "AAAA...", ...
inline std::string saverVersion(const std::string& letters, unsigned long round) {
    return std::string(SAVER_VERSION_LENGTH, letters[round % letters.size()]);
}

}  // namespace test
}  // namespace tervox

#endif
