/*
 * Checks the two ASCII case converters by comparing both the text they produce and the number they
 * return, which is the count of bytes written without the terminating zero. A null pointer gives
 * 0, source and destination may be one buffer, and text too long for the field is cut.
 */
#include <tervox/StringUtil.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using tervox::internal::StringUtil;

namespace {

struct CaseRow {
    const char* source;
    const char* upper;
    const char* lower;
};

TEST(StringUtil, ConvertsOnlyAsciiLettersAndCountsBytes) {
    const CaseRow rows[] = {
        {"Kalman", "KALMAN", "kalman"},
        {"", "", ""},
        {"heuristic 2-b_", "HEURISTIC 2-B_", "heuristic 2-b_"},
        {"\xC3\xA4Ok", "\xC3\xA4OK", "\xC3\xA4ok"},  // bytes above 127 pass unchanged
    };
    for (const CaseRow& row : rows) {
        // Neither buffer is initialised, so even the empty row depends on the call writing the
        // terminator itself.
        char up[StringUtil::FIELD_SIZE];
        char low[StringUtil::FIELD_SIZE];
        EXPECT_EQ(StringUtil::toUpper(row.source, up), static_cast<int>(std::strlen(row.source)))
            << row.source;
        EXPECT_STREQ(up, row.upper) << row.source;
        EXPECT_EQ(StringUtil::toLower(row.source, low), static_cast<int>(std::strlen(row.source)))
            << row.source;
        EXPECT_STREQ(low, row.lower) << row.source;
    }
}

TEST(StringUtil, NullPointersWriteNothing) {
    char destination[8] = "keep";
    EXPECT_EQ(StringUtil::toUpper(nullptr, destination), 0);
    EXPECT_EQ(StringUtil::toLower(nullptr, destination), 0);
    EXPECT_STREQ(destination, "keep");
    EXPECT_EQ(StringUtil::toUpper("abc", nullptr), 0);
}

TEST(StringUtil, ConvertsInPlace) {
    char text[] = "Speakers";
    EXPECT_EQ(StringUtil::toLower(text, text), 8);
    EXPECT_STREQ(text, "speakers");
}

TEST(StringUtil, CutsLongTextsToTheField) {
    const std::string longText(300, 'a');
    // The 16 spare bytes are a guard: of 300 letters FIELD_SIZE - 1 are kept, the zero lands at
    // index FIELD_SIZE - 1, and index FIELD_SIZE must still hold X.
    char field[StringUtil::FIELD_SIZE + 16];
    std::memset(field, 'X', sizeof field);
    EXPECT_EQ(StringUtil::toUpper(longText.c_str(), field), StringUtil::FIELD_SIZE - 1);
    EXPECT_EQ(std::string(field), std::string(StringUtil::FIELD_SIZE - 1, 'A'));
    EXPECT_EQ(field[StringUtil::FIELD_SIZE], 'X') << "wrote past the field";
}

}  // namespace
