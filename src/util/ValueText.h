// The file's fixed forms of numbers, independent of the process locale.
#ifndef TERVOX_UTIL_VALUETEXT_H
#define TERVOX_UTIL_VALUETEXT_H

#include <string>

namespace tervox {
namespace internal {

// Reads `text` as "%d" / "%lf" scan it in the "C" locale. False, value unchanged, for a
// null text or one that holds no number.
bool readInt(const char* text, int& value);
bool readDouble(const char* text, double& value);

// The float nearest to `value`, as IEEE rounding gives it (infinite beyond the float
// range), without the undefined behaviour of a plain conversion out of range.
float roundToFloat(double value);

// Writes `value` as "%f" prints it in the "C" locale: "0.060000", "-2.500000". Infinite
// and not-a-number values are written "inf", "-inf" and "nan", which read back as such.
std::string formatFloat(double value);

}  // namespace internal
}  // namespace tervox

#endif
