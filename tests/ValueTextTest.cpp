#include "util/ValueText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using tervox::internal::formatFloat;
using tervox::internal::formatInt;
using tervox::internal::holdsFloat;
using tervox::internal::readDouble;
using tervox::internal::readInt;
using tervox::internal::roundToFloat;

// The next state of a small linear congruential generator, read as the bits of a T: values
// of every magnitude (and, for floats, infinities and not-a-number values).
template <typename T>
T nextBits(unsigned& state) {
    state = state * 1664525u + 1013904223u;
    T value;
    std::memcpy(&value, &state, sizeof value);
    return value;
}

// Texts whose reading must equal sscanf's in the "C" locale, the file's reference.
const char* const NUMBER_TEXTS[] = {
    "0", "-0", "+12", "  42", "\t-7x", "3.9", "1e3", "1e", "1e+", ".5", "-.5e-2", "0x1A",
    "0x1.8p1", "inf", "-Infinity", "nan", "nan(123)", "99999999999", "-99999999999",
    "2147483648", "4294967295", "12345678901234567890123",
    "", " ", "abc", "-", "+-1", "--1", "1,5", "\n\v\f\r 8", "007", "-007.50", "1.", "1.e5",
    "2.5E-3", "+0.000000", "-0.000000", "1e-400", "1e308", "1e309", "4.9e-324", "0X1p3",
    "12 ", "5\t", "0x", "-0x10", "00x1", "1e5x",
};

TEST(ValueText, IntegersReadAsScanfReadsThem) {
    for (const char* text : NUMBER_TEXTS) {
        int expected = 12345;
        const bool expectedOk = std::sscanf(text, "%d", &expected) == 1;
        int value = 12345;
        EXPECT_EQ(readInt(text, value), expectedOk) << '"' << text << '"';
        EXPECT_EQ(value, expected) << '"' << text << '"';
    }
    int value = 5;
    EXPECT_FALSE(readInt(nullptr, value));
    EXPECT_EQ(value, 5);
}

TEST(ValueText, DoublesReadAsScanfReadsThem) {
    for (const char* text : NUMBER_TEXTS) {
        double expected = 0.25;
        const bool expectedOk = std::sscanf(text, "%lf", &expected) == 1;
        double value = 0.25;
        EXPECT_EQ(readDouble(text, value), expectedOk) << '"' << text << '"';
        if (std::isnan(expected)) EXPECT_TRUE(std::isnan(value)) << '"' << text << '"';
        else EXPECT_EQ(value, expected) << '"' << text << '"';
    }
}

// Short texts over the characters that steer number parsing, against sscanf itself.
TEST(ValueText, GeneratedTextsReadAsScanfReadsThem) {
    const char alphabet[] = "0123456789+-.eExXpP \tin";
    unsigned state = 12345;
    for (int round = 0; round < 100000; ++round) {
        char text[10];
        state = state * 1103515245u + 12345u;
        const int length = static_cast<int>((state >> 16) % 9);
        for (int i = 0; i < length; ++i) {
            state = state * 1103515245u + 12345u;
            text[i] = alphabet[(state >> 16) % (sizeof alphabet - 1)];
        }
        text[length] = '\0';
        int expectedInt = 7, valueInt = 7;
        const bool intOk = std::sscanf(text, "%d", &expectedInt) == 1;
        ASSERT_EQ(readInt(text, valueInt), intOk) << '"' << text << '"';
        ASSERT_EQ(valueInt, expectedInt) << '"' << text << '"';
        double expected = 0.5, value = 0.5;
        const bool ok = std::sscanf(text, "%lf", &expected) == 1;
        ASSERT_EQ(readDouble(text, value), ok) << '"' << text << '"';
        if (!std::isnan(expected)) {
            ASSERT_EQ(value, expected) << "\"" << text << "\"";
        }
    }
}

// The form the file's writers give every real ("-0.050000"), with up to 18 digits in all,
// the point after any digit or missing: the readings must be the correctly rounded ones to
// the last bit, on both sides of the 15 digits that a double holds exactly. The reference
// is std::from_chars, which read these texts before the fixed form had a reading of its
// own (glibc's sscanf agrees with it; the Windows C runtime's is not correctly rounded).
TEST(ValueText, FixedPointTextsReadAsTheCorrectlyRoundedConversionReadsThem) {
    std::mt19937_64 random(20261225u);
    for (int round = 0; round < 200000; ++round) {
        std::string text = random() % 2 ? "-" : "";
        const int digits = 1 + static_cast<int>(random() % 18);
        // The writers' form: a digit first ("0.5", never ".5", which the C library reads).
        const int point = 1 + static_cast<int>(random() % (digits + 1));  // digits + 1: none
        for (int i = 0; i < digits; ++i) {
            if (i == point) text += '.';
            // Long runs of nines and zeros reach the roundings that are hardest to get right.
            const unsigned kind = static_cast<unsigned>(random() % 4);
            text += kind == 0 ? '9' : kind == 1 ? '0' : static_cast<char>('0' + random() % 10);
        }
        if (point == digits) text += '.';
        double expected = 0.5, value = 0.5;
        const std::from_chars_result reference = std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_TRUE(reference.ec == std::errc() && reference.ptr == text.data() + text.size()) << text;
        ASSERT_TRUE(readDouble(text.c_str(), value)) << text;
        ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text << " " << value << " " << expected;
    }
}

TEST(ValueText, FloatsAreFormattedAsPrintfFixed) {
    const struct {
        double value;
        const char* text;
    } rows[] = {
        {0.06f, "0.060000"}, {1.0, "1.000000"}, {-2.5, "-2.500000"}, {1e-7, "0.000000"},
        {-1e-7, "-0.000000"}, {0.0000006, "0.000001"}, {123456789.0, "123456789.000000"},
        {INFINITY, "inf"}, {-INFINITY, "-inf"}, {NAN, "nan"}, {-NAN, "nan"},
    };
    for (const auto& row : rows) EXPECT_EQ(formatFloat(row.value), row.text) << row.value;
    char expected[512];
    std::snprintf(expected, sizeof expected, "%f", static_cast<double>(FLT_MAX));
    EXPECT_EQ(formatFloat(FLT_MAX), expected);
    std::snprintf(expected, sizeof expected, "%f", DBL_MAX);
    EXPECT_EQ(formatFloat(DBL_MAX), expected);

    // Floats of every magnitude, from their bit patterns.
    unsigned state = 777;
    for (int round = 0; round < 20000; ++round) {
        const float value = nextBits<float>(state);
        if (!std::isfinite(value)) continue;
        std::snprintf(expected, sizeof expected, "%f", static_cast<double>(value));
        ASSERT_EQ(formatFloat(value), expected) << value;
    }
}

// holdsFloat must say true exactly when the text is formatFloat's, for the values it
// answers (below 2^33): floats of every magnitude from their bit patterns, halfway cases
// (multiples of 2^-7 and beyond hold millionths ending in .5), and near misses of each.
TEST(ValueText, HoldsFloatTellsTheFormattedTextWithoutWritingIt) {
    std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 0.06f, 1e-7f, -1e-7f, 5e-7f, 0.0078125f,
                                 -0.0078125f, 0.0234375f, 8589934591.0f, 8589934592.0f, 4294967296.5f,
                                 INFINITY, -INFINITY, NAN, FLT_MIN, FLT_MAX};
    for (int k = 1; k < 4000; ++k) values.push_back(std::ldexp(float(k), -7 - k % 14));
    unsigned state = 4242;
    for (int round = 0; round < 20000; ++round) {
        const float value = nextBits<float>(state);
        values.push_back(value);
        if (std::isnormal(value))  // near 1
            values.push_back(std::ldexp(value, -std::ilogb(value) + int(state % 40) - 8));
    }
    for (const float value : values) {
        const std::string text = formatFloat(value);
        const bool answered = std::fabs(value) < 8589934592.0f;
        ASSERT_EQ(holdsFloat(text.c_str(), value), answered) << text;
        std::vector<std::string> misses = {"-" + text, text + "0", text.substr(0, text.size() - 1), "0" + text,
                                           "+" + text, text + " ", " " + text, formatFloat(std::nextafter(value, 0.0f)),
                                           formatFloat(std::nextafter(value, INFINITY)), formatFloat(-value)};
        if (text.find('.') != std::string::npos) misses.push_back(text.substr(0, text.find('.')));
        for (const std::string& miss : misses)
            ASSERT_EQ(holdsFloat(miss.c_str(), value), answered && miss == text) << miss << " for " << text;
    }
    EXPECT_FALSE(holdsFloat(nullptr, 1.0f));
    EXPECT_FALSE(holdsFloat("", 0.0f));
    EXPECT_FALSE(holdsFloat("1.5", 1.5f)) << "only the six-decimal form";
    EXPECT_FALSE(holdsFloat("00.000000", 0.0f));
    EXPECT_FALSE(holdsFloat("-00.500000", -0.5f));
    EXPECT_FALSE(holdsFloat("0.5\xb0""0000", 0.5f)) << "a byte beyond ASCII";
    EXPECT_FALSE(holdsFloat("1,500000", 1.5f));
    EXPECT_FALSE(holdsFloat("12345678901.000000", 1.0f)) << "another integer part";
    const std::string inner("0.500000\0", 9);
    EXPECT_FALSE(holdsFloat(inner.data(), inner.size(), 0.5f)) << "the whole text counts";
    EXPECT_TRUE(holdsFloat(inner.data(), 8, 0.5f));
}

TEST(ValueText, IntegersAreFormattedAsPrintfFormatsThem) {
    std::vector<int> values = {0, 1, -1, 9, 10, -10, 99, 100, 2147483647, -2147483647 - 1, -2147483647};
    for (int power = 1; power < 1000000000; power *= 10)
        for (int offset : {-1, 0, 1}) values.insert(values.end(), {power + offset, -power - offset});
    unsigned state = 99;
    for (int round = 0; round < 20000; ++round) {
        const int value = nextBits<int>(state);
        values.push_back(value);
    }
    for (const int value : values) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%d", value);
        char text[tervox::internal::INT_TEXT_SIZE];
        ASSERT_EQ(formatInt(value, text), int(std::strlen(expected))) << expected;
        ASSERT_STREQ(text, expected);
    }
}

TEST(ValueText, RoundingToFloatSaturatesLikeIeee) {
    EXPECT_EQ(roundToFloat(0.06), 0.06f);
    EXPECT_EQ(roundToFloat(1e39), HUGE_VALF);
    EXPECT_EQ(roundToFloat(-1e300), -HUGE_VALF);
    EXPECT_EQ(roundToFloat(static_cast<double>(FLT_MAX) * (1 + 1e-9)), FLT_MAX);
    EXPECT_EQ(roundToFloat(-INFINITY), -HUGE_VALF);
    EXPECT_TRUE(std::isnan(roundToFloat(NAN)));
}

}  // namespace
