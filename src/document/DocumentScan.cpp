/*
 * Defines a three-argument check that ignores its arguments and returns true for each call.
 */
#include "document/DocumentScan.h"

namespace tervox {
namespace internal {

bool isWithinLimits(const char* text, std::size_t maxDepth, std::size_t maxAttributes) {
    (void)text;
    (void)maxDepth;
    (void)maxAttributes;
    return true;
}

}  // namespace internal
}  // namespace tervox
