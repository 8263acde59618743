#include "util/ValueText.h"

#include <cfenv>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <tervox/StringUtil.h>

#include "platform/Platform.h"

namespace tervox {
namespace internal {

namespace {

// The plain forms that make up nearly every number in a settings file: blanks, a sign,
// digits (for reals also a point, digits and an exponent), then the end of the text. For
// them std::from_chars gives exactly what sscanf gives in the "C" locale, without its
// stream set-up and locale switch. Every other text goes to the C library itself.
const char* skipBlanks(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    return text;
}

// The number part of a plain text (after blanks and a '+'), or null when it has none.
const char* plainStart(const char* text) {
    const char* start = skipBlanks(text);
    if (*start == '+') return (start[1] >= '0' && start[1] <= '9') ? start + 1 : nullptr;
    const char* digits = *start == '-' ? start + 1 : start;
    return (*digits >= '0' && *digits <= '9') ? start : nullptr;
}

template <typename Number>
bool readPlain(const char* text, Number& value) {
    const char* start = plainStart(text);
    if (!start) return false;
    // No hexadecimal: from_chars and sscanf read "0x..." differently.
    const char* digits = *start == '-' ? start + 1 : start;
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) return false;
    const char* end = start + std::strlen(start);
    Number read{};
    const std::from_chars_result result = std::from_chars(start, end, read);
    if (result.ec != std::errc() || result.ptr != end) return false;
    value = read;
    return true;
}

// Whether arithmetic on doubles rounds to nearest, as the host may have changed.
bool roundsToNearest() { return std::fegetround() == FE_TONEAREST; }

// The form the file's writers give every real: an optional '-', digits, and a point with
// or without digits after it ("-0.050000"), nothing else. Read as the integer of all its
// digits over a power of ten: both are exact doubles (below 2^53, at most 10^15), so their
// quotient, rounded to nearest, is the double nearest the decimal value, which is what the
// conversions below give. False for any other text, for one of more than 15 digits, and
// while the host has another rounding mode set (the conversions below read in their own).
bool readFixed(const char* text, double& value) {
#if FLT_EVAL_METHOD == 0
    static const double POWERS[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) ++p;
    if (*p < '0' || *p > '9') return false;
    std::uint64_t digits = 0;
    int count = 0;
    int decimals = 0;
    bool point = false;
    for (;; ++p) {
        if (*p >= '0' && *p <= '9') {
            if (++count > 15) return false;  // 10^15 < 2^53: every such integer is exact
            digits = digits * 10 + std::uint64_t(*p - '0');
            if (point) ++decimals;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (*p != '\0' || !roundsToNearest()) return false;
    const double magnitude = double(digits) / POWERS[decimals];
    value = negative ? -magnitude : magnitude;
    return true;
#else
    (void)text;
    (void)value;
    return false;
#endif
}

// The seven texts that mean true, compared after lower-casing.
const char* const TRUE_TEXTS[] = {"true", "t", "yes", "y", "on", "enabled", "1"};

}  // namespace

bool readInt(const char* text, int& value) {
    if (!text) return false;
    return readPlain(text, value) || platform::scanInt(text, value);
}

bool readDouble(const char* text, double& value) {
    if (!text) return false;
    return readFixed(text, value) || readPlain(text, value) || platform::scanDouble(text, value);
}

bool readFloat(const char* text, float& value) {
    double number = 0;
    if (!readDouble(text, number)) return false;
    value = roundToFloat(number);
    return true;
}

void readBool(const char* text, bool& value) {
    value = false;
    // Longer texts can be none of the seven.
    if (!text || std::strlen(text) >= static_cast<std::size_t>(StringUtil::FIELD_SIZE)) return;
    char lowered[StringUtil::FIELD_SIZE];
    StringUtil::toLower(text, lowered);
    for (const char* truth : TRUE_TEXTS) {
        if (std::strcmp(lowered, truth) == 0) {
            value = true;
            return;
        }
    }
}

void readField(const char* text, char* field) {
    if (!text || !field) return;
    const std::size_t most = static_cast<std::size_t>(StringUtil::FIELD_SIZE - 1);
    const void* end = std::memchr(text, '\0', most);  // reads no further than the NUL
    const std::size_t length = end ? std::size_t(static_cast<const char*>(end) - text) : most;
    std::memcpy(field, text, length);
    field[length] = '\0';
}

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
    // to_chars with a precision prints exactly what printf prints in the "C" locale.
    char text[512];  // the largest double has 309 digits before the point
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    if (result.ec == std::errc()) return std::string(text, result.ptr);
    return platform::formatFixed(value);
}

int formatInt(int value, char* text) {
    // to_chars of an int prints what "%d" prints.
    const std::to_chars_result result = std::to_chars(text, text + INT_TEXT_SIZE - 1, value);
    *result.ptr = '\0';
    return int(result.ptr - text);
}

namespace {

// The millionths of the float with the bits `bits`, without its sign, rounded half to even
// as "%f" rounds them. False for values of 2^33 and beyond, infinities and not-a-number
// values. The value is mantissa * 2^power; below 2^33 (biased exponent 160) its
// millionths, mantissa * 10^6 * 2^power, are below 2^53, and mantissa * 10^6 below 2^44.
bool millionthsOf(std::uint32_t bits, std::uint64_t& millionths) {
    const unsigned biased = (bits >> 23) & 0xffu;
    if (biased >= 160) return false;
    const std::uint64_t mantissa = (bits & 0x7fffffu) | (biased ? 0x800000u : 0u);
    const int power = biased ? int(biased) - 150 : -149;
    const std::uint64_t scaled = mantissa * 1000000u;
    millionths = 0;
    if (power >= 0) {
        millionths = scaled << power;
    } else if (power > -45) {  // from 2^-45 on, below half of one millionth: 0
        const int shift = -power;
        millionths = scaled >> shift;
        const std::uint64_t rest = scaled & ((std::uint64_t(1) << shift) - 1);
        const std::uint64_t half = std::uint64_t(1) << (shift - 1);
        if (rest > half || (rest == half && (millionths & 1u))) ++millionths;
    }
    return true;
}

// The millionths a text in the file's "%f" form says: a '-' exactly when `negative`, the
// integer part without leading zeros, a point and six digits. False for any other text.
bool readMillionths(const char* text, std::size_t length, bool negative, std::uint64_t& millionths) {
    const std::size_t start = (length && *text == '-') ? 1 : 0;
    if ((start == 1) != negative || length - start < 8 || length - start > 18) return false;
    const char* const point = text + length - 7;
    if (*point != '.') return false;
    const char* digits = text + start;
    if (digits + 1 < point && *digits == '0') return false;  // a leading zero
    millionths = 0;
    for (const char* p = digits; p < text + length; ++p) {
        if (p == point) continue;
        const unsigned digit = unsigned(static_cast<unsigned char>(*p)) - '0';
        if (digit > 9) return false;
        millionths = millionths * 10 + digit;
    }
    return true;
}

}  // namespace

bool holdsFloat(const char* text, std::size_t length, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    std::uint64_t expected = 0;
    std::uint64_t read = 0;
    return text && millionthsOf(bits, expected) && readMillionths(text, length, bits >> 31 != 0, read) &&
           read == expected;
}

}  // namespace internal
}  // namespace tervox
