// The file's fixed forms of numbers, independent of the process locale.
#ifndef TERVOX_UTIL_VALUETEXT_H
#define TERVOX_UTIL_VALUETEXT_H

#include <cstddef>
#include <cstring>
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

// The file's readings of an attribute's text (null: the attribute is missing). A float
// is read as a double ("%lf") and rounded to the nearest float; false, value unchanged,
// when the text holds no number. A boolean is true for "true", "t", "yes", "y", "on",
// "enabled" or "1" in any letter case, false for any other text and for a missing one. A
// text goes into a field of 128 bytes with its NUL, cut to its first 127 characters; a
// missing one leaves the field unchanged.
bool readFloat(const char* text, float& value);
void readBool(const char* text, bool& value);
void readField(const char* text, char* field);

// Writes `value` as "%f" prints it in the "C" locale: "0.060000", "-2.500000". Infinite
// and not-a-number values are written "inf", "-inf" and "nan", which read back as such.
std::string formatFloat(double value);

// Writes `value` as "%d" prints it ("-12", "0") into `text`, which has room for
// INT_TEXT_SIZE bytes, with its NUL; returns the number of characters before the NUL.
constexpr int INT_TEXT_SIZE = 12;
int formatInt(int value, char* text);

// Whether `text` is exactly what formatFloat(value) writes, told without writing it. True
// only then; false for any other text, and for values of 2^33 and beyond (and infinities
// and not-a-number values), which are left to be written.
// `length` is the text's length (of characters before its NUL); the texts of TinyXML's
// attributes carry it.
bool holdsFloat(const char* text, std::size_t length, float value);
inline bool holdsFloat(const char* text, float value) {
    return text && holdsFloat(text, std::strlen(text), value);
}

}  // namespace internal
}  // namespace tervox

#endif
