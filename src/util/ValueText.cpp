#include "util/ValueText.h"

#include <cfloat>
#include <cmath>

#include "platform/Platform.h"

namespace tervox {
namespace internal {

bool readInt(const char* text, int& value) { return platform::scanInt(text, value); }

bool readDouble(const char* text, double& value) { return platform::scanDouble(text, value); }

float roundToFloat(double value) {
    const double magnitude = std::fabs(value);
    if (magnitude > static_cast<double>(FLT_MAX) && !std::isinf(value)) {
        // Half a unit in the last place above FLT_MAX rounds (to even) to infinity.
        const double limit = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
        const float bounded = magnitude >= limit ? HUGE_VALF : FLT_MAX;
        return value < 0 ? -bounded : bounded;
    }
    return static_cast<float>(value);
}

std::string formatFloat(double value) {
    // "%f" leaves these to the C library; the file always carries the same three texts.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    return platform::formatFixed(value);
}

}  // namespace internal
}  // namespace tervox
