/*
 * Finds the candidate closest to a mistyped name, by an edit distance that ignores letter case.
 */
#include "keys/Suggest.h"

#include <algorithm>
#include <cctype>

namespace tervox {
namespace internal {
namespace keys {

std::size_t editDistance(const std::string& a, const std::string& b) {
    const auto same = [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    };
    // Three rows of the optimal string alignment distance.
    std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = same(a[i - 1], b[j - 1]) ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            // Two swapped neighbours cost one edit, not two: "prot" is at distance 1 from "port".
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        // Rotates the rows; `current` gets the oldest one, to be overwritten.
        before.swap(previous);
        previous.swap(current);
    }
    // The last row was swapped into `previous`; for an empty `a` it is the start row.
    return previous[b.size()];
}

std::string nearest(const std::string& name, const std::vector<std::string>& candidates) {
    if (name.size() > MAX_SUGGESTED_NAME) return "";
    std::string best;
    std::size_t bestDistance = 0;
    for (const std::string& candidate : candidates) {
        const std::size_t distance = editDistance(name, candidate);
        // On a tie the earlier candidate stays.
        if (best.empty() || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    // A third of the length, from 1 to 3 edits: 5 letters allow 1, 12 allow 3.
    const std::size_t limit = std::min<std::size_t>(3, std::max<std::size_t>(1, name.size() / 3));
    return !best.empty() && bestDistance <= limit ? best : "";
}

}  // namespace keys
}  // namespace internal
}  // namespace tervox
