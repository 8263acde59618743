// "Did you mean": the known name nearest a misspelt one.
#ifndef TERVOX_KEYS_SUGGEST_H
#define TERVOX_KEYS_SUGGEST_H

#include <string>
#include <vector>

namespace tervox {
namespace internal {
namespace keys {

// The number of single-character insertions, deletions, replacements and swaps of two
// neighbours that turn `a` into `b`, letter case ignored.
std::size_t editDistance(const std::string& a, const std::string& b);

// The longest name a suggestion is looked for: the work grows with the name's length
// times each candidate's, and no key is near this long.
constexpr std::size_t MAX_SUGGESTED_NAME = 256;

// The candidate nearest `name`, when it is near enough to be what was meant (at most a
// third of its letters differ, and no more than three); empty otherwise, and for a name
// longer than MAX_SUGGESTED_NAME bytes.
std::string nearest(const std::string& name, const std::vector<std::string>& candidates);

}  // namespace keys
}  // namespace internal
}  // namespace tervox

#endif
