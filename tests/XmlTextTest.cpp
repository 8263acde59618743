// Tests of the characters XML 1.0 forbids: which texts the file may hold.
#include "util/XmlText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tervox {
namespace internal {
namespace {

TEST(XmlText, TheFirstForbiddenCharacterIsNamedByItsCodePoint) {
    struct Row {
        std::string text;
        const char* named;  // "" for a text XML 1.0 holds
    };
    const std::vector<Row> rows = {
        {"plain", ""},
        {"tab\t line\n return\r", ""},
        {"caf\xE9 \x93quoted\x94", ""},  // 8-bit text is not UTF-8, and allowed
        {"\xC3\xA9t\xC3\xA9", ""},
        {"a\x01" "b\x02", "U+0001"},
        {"\x1F", "U+001F"},
        {std::string("nul\0", 4), "U+0000"},
        {"end \xEF\xBF\xBE", "U+FFFE"},
        {"\xEF\xBF\xBF", "U+FFFF"},
        {"\xEF\xBF\xBD", ""},  // U+FFFD is allowed
        {"\x7F", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(forbiddenXmlCharacter(row.text), row.named) << row.text;
        if (row.text.find('\0') == std::string::npos) {  // isXmlText reads up to a NUL
            EXPECT_EQ(isXmlText(row.text.c_str()), std::string(row.named).empty()) << row.text;
        }
    }
}

}  // namespace
}  // namespace internal
}  // namespace tervox
