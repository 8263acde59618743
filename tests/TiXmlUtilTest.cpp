/*
 * Pins down how typed values pass between memory and the attributes of a TinyXML element, and how
 * child elements are found or appended. The reading tests preset the output variable, so that a
 * value the call left alone can be told from one it wrote. The writing tests inspect the stored
 * attribute text, and the group test also reads it back. The last test repeats the float checks
 * under a comma-decimal locale, which has to be in effect before the first conversion.
 */
#include <tervox/TiXmlUtil.h>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "TestUtil.h"

using tervox::internal::TiXmlUtil;

namespace {

// The attributes of an element as "name=value" in stored order.
std::vector<std::string> attributesOf(const TiXmlElement& element) {
    // Callers compare the whole list, so a missing, extra or reordered attribute fails the test.
    std::vector<std::string> out;
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next())
        out.push_back(std::string(a->Name()) + "=" + a->Value());
    return out;
}

TiXmlElement withAttribute(const char* name, const char* text) {
    TiXmlElement element("E");
    element.SetAttribute(name, text);
    return element;
}

TEST(TiXmlUtil, BooleanTexts) {
    // Case is ignored but the whole text has to match: a blank on either side, an extra letter as
    // in "truee", or a number other than 1 reads as false.
    const struct {
        const char* text;
        bool expected;
    } rows[] = {
        {"true", true},   {"TRUE", true},   {"t", true},   {"T", true},    {"yes", true},
        {"Yes", true},    {"y", true},      {"on", true},  {"On", true},   {"enabled", true},
        {"ENABLED", true}, {"1", true},     {"false", false}, {"no", false}, {"off", false},
        {"0", false},     {"", false},      {" true", false}, {"true ", false}, {"2", false},
        {"truee", false},
    };
    for (const auto& row : rows) {
        TiXmlElement element = withAttribute("b", row.text);
        // Starting from the opposite value makes a call that writes nothing fail the row, so
        // unknown texts must actively store false.
        bool value = !row.expected;
        TiXmlUtil::getAttribute(&element, "b", value);
        EXPECT_EQ(value, row.expected) << '"' << row.text << '"';
    }
}

// A missing boolean attribute overwrites the output with false, while a missing integer leaves it
// as it was; only a null element keeps the boolean.
TEST(TiXmlUtil, BooleanMissingReadsFalseAndNullElementKeeps) {
    TiXmlElement element("E");
    bool value = true;
    TiXmlUtil::getAttribute(&element, "missing", value);
    EXPECT_FALSE(value);
    value = true;
    TiXmlUtil::getAttribute(static_cast<const TiXmlElement*>(nullptr), "b", value);
    EXPECT_TRUE(value);
    // The value is still true from the null call, so reading false here shows that this 204-byte
    // text was handled and not skipped.
    const std::string longTrue = std::string(200, ' ') + "true";
    TiXmlElement longText = withAttribute("b", longTrue.c_str());
    TiXmlUtil::getAttribute(&longText, "b", value);
    EXPECT_FALSE(value);
}

TEST(TiXmlUtil, BooleanWriting) {
    TiXmlElement element("E");
    TiXmlUtil::setAttribute(&element, "on", true);
    TiXmlUtil::setAttribute(&element, "off", false);
    // An empty name, a null name and a null element are each ignored, which is why just two
    // attributes remain.
    TiXmlUtil::setAttribute(&element, "", true);
    TiXmlUtil::setAttribute(&element, static_cast<const char*>(nullptr), true);
    TiXmlUtil::setAttribute(static_cast<TiXmlElement*>(nullptr), "x", true);
    EXPECT_EQ(attributesOf(element), (std::vector<std::string>{"on=true", "off=false"}));
}

TEST(TiXmlUtil, IntegerReading) {
    // Leading white space and a sign are accepted and reading stops at the first character that is
    // no digit, so "3.9" gives 3. Text without a leading number, such as "- 1", keeps the preset
    // 99. The smallest int is spelled as a subtraction because 2147483648 alone does not fit an
    // int.
    const struct {
        const char* text;
        int expected;
    } rows[] = {
        {"12abc", 12}, {" 7", 7}, {"3.9", 3}, {"-0", 0}, {"+5", 5}, {"-42", -42},
        {"\t\n 9", 9}, {"abc", 99}, {"", 99}, {"- 1", 99}, {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    for (const auto& row : rows) {
        TiXmlElement element = withAttribute("i", row.text);
        int value = 99;
        TiXmlUtil::getAttribute(&element, "i", value);
        EXPECT_EQ(value, row.expected) << '"' << row.text << '"';
    }
    TiXmlElement element("E");
    int value = 99;
    TiXmlUtil::getAttribute(&element, "missing", value);
    EXPECT_EQ(value, 99);
}

TEST(TiXmlUtil, FloatReading) {
    // Values out of range become infinity: 1e400 exceeds even a double, while -1e39 fits a double
    // but not a float, whose limit is about 3.4e38. Text without a number keeps 42.
    const struct {
        const char* text;
        float expected;
    } rows[] = {
        {"1e-3", 0.001f}, {"0.060000", 0.06f}, {" -2.5xyz", -2.5f}, {"7", 7.0f},
        {"", 42.0f},      {"abc", 42.0f},      {"1e400", HUGE_VALF}, {"-1e39", -HUGE_VALF},
    };
    for (const auto& row : rows) {
        TiXmlElement element = withAttribute("f", row.text);
        float value = 42.0f;
        TiXmlUtil::getAttribute(&element, "f", value);
        EXPECT_EQ(value, row.expected) << '"' << row.text << '"';
    }
}

TEST(TiXmlUtil, FloatsAreWrittenWithSixDecimals) {
    // Six fixed decimals lose small values: 1e-7 is stored as "0.000000" and would read back as
    // zero.
    const struct {
        float value;
        const char* text;
    } rows[] = {
        {0.06f, "0.060000"}, {1.0f, "1.000000"}, {-2.5f, "-2.500000"}, {1e-7f, "0.000000"},
        {HUGE_VALF, "inf"},  {-HUGE_VALF, "-inf"}, {NAN, "nan"},
    };
    for (const auto& row : rows) {
        TiXmlElement element("E");
        float values[2] = {row.value, 0.0f};
        TiXmlUtil::setAttribute(&element, TiXmlUtil::ATTRIBUTE_TYPE_VECTOR2, values);
        EXPECT_STREQ(element.Attribute("x"), row.text) << row.value;
    }
}

TEST(TiXmlUtil, VectorReadKeepsMissingComponents) {
    TiXmlElement element("E");
    element.SetAttribute("x", "1.5");
    // Unreadable text counts like a missing component: z keeps -3 just as the absent y keeps -2.
    // The w attribute is no part of a three-component group, and storing it would run past the
    // array.
    element.SetAttribute("z", "bad");
    element.SetAttribute("w", "4");
    float values[3] = {-1, -2, -3};
    TiXmlUtil::getAttribute(&element, TiXmlUtil::ATTRIBUTE_TYPE_VECTOR3, values);
    EXPECT_EQ(values[0], 1.5f);
    EXPECT_EQ(values[1], -2.0f);
    EXPECT_EQ(values[2], -3.0f);
}

TEST(TiXmlUtil, GroupsWriteTheirNamesInOrder) {
    const struct {
        TiXmlUtil::AttributeType type;
        std::vector<std::string> names;
    } rows[] = {
        {TiXmlUtil::ATTRIBUTE_TYPE_VECTOR2, {"x", "y"}},
        {TiXmlUtil::ATTRIBUTE_TYPE_VECTOR3, {"x", "y", "z"}},
        {TiXmlUtil::ATTRIBUTE_TYPE_VECTOR4, {"x", "y", "z", "w"}},
        {TiXmlUtil::ATTRIBUTE_TYPE_MATRIX3X3, {"m00", "m01", "m02", "m10", "m11", "m12", "m20", "m21", "m22"}},
        {TiXmlUtil::ATTRIBUTE_TYPE_MATRIX4X4, {"m00", "m01", "m02", "m03", "m10", "m11", "m12", "m13",
                                               "m20", "m21", "m22", "m23", "m30", "m31", "m32", "m33"}},
        {static_cast<TiXmlUtil::AttributeType>(5), {}},
    };
    // Array index and name run in step, row by row, so index 3 is m10 in the 3x3 matrix and m03 in
    // the 4x4 one. The type value 5 names no group and has to write no attributes.
    for (const auto& row : rows) {
        // Sixteen floats suit the largest group; smaller groups use the front of the array. Whole
        // numbers keep the expected text exact, such as "m10=3.000000".
        float values[16];
        for (int i = 0; i < 16; ++i) values[i] = static_cast<float>(i);
        TiXmlElement element("E");
        TiXmlUtil::setAttribute(&element, row.type, values);
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < row.names.size(); ++i)
            expected.push_back(row.names[i] + "=" + std::to_string(i) + ".000000");
        EXPECT_EQ(attributesOf(element), expected) << "type " << row.type;

        float back[16] = {};
        TiXmlUtil::getAttribute(&element, row.type, back);
        for (std::size_t i = 0; i < row.names.size(); ++i) EXPECT_EQ(back[i], values[i]) << row.names[i];
    }
}

TEST(TiXmlUtil, Matrix3x3IgnoresTheFourthRowAndColumn) {
    TiXmlElement element("E");
    // These seven names exist only in the 4x4 layout, so none of the nines may reach the
    // nine-float array. In the 3x3 layout m11 is index 1 * 3 + 1 = 4, where the 5 is expected.
    for (const char* name : {"m03", "m13", "m23", "m30", "m31", "m32", "m33"}) element.SetAttribute(name, "9");
    element.SetAttribute("m11", "5");
    float values[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    TiXmlUtil::getAttribute(&element, TiXmlUtil::ATTRIBUTE_TYPE_MATRIX3X3, values);
    const float expected[9] = {1, 0, 0, 0, 5, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(values[i], expected[i]) << i;
}

TEST(TiXmlUtil, TextReadingCutsAtTheField) {
    // The field takes 127 letters plus a zero at index 127, so the X at index 128 shows that
    // nothing was written beyond it.
    char buffer[200];
    std::memset(buffer, 'X', sizeof buffer);
    const std::string longText(150, 'n');
    TiXmlElement element = withAttribute("s", longText.c_str());
    TiXmlUtil::getAttribute(&element, "s", buffer);
    EXPECT_EQ(std::string(buffer), std::string(127, 'n'));
    EXPECT_EQ(buffer[128], 'X');

    char kept[8] = "kept";
    TiXmlUtil::getAttribute(&element, "missing", kept);
    EXPECT_STREQ(kept, "kept");
    // An empty attribute is present, so it replaces the text, unlike the missing one above.
    TiXmlElement empty = withAttribute("s", "");
    TiXmlUtil::getAttribute(&empty, "s", kept);
    EXPECT_STREQ(kept, "");
}

TEST(TiXmlUtil, GetChildElementFindsTheFirstOrAppends) {
    TiXmlElement parent("P");
    // The comment node's value is also "Child" and it comes first, so the lookup has to skip nodes
    // that are not elements. LinkEndChild hands each node to the parent, which deletes it.
    parent.LinkEndChild(new TiXmlComment("Child"));
    TiXmlElement* first = parent.LinkEndChild(new TiXmlElement("Child"))->ToElement();
    parent.LinkEndChild(new TiXmlElement("Child"));
    EXPECT_EQ(TiXmlUtil::getChildElement(&parent, "Child", false), first);
    // Names are matched with case, so "child" finds nothing, and without the create flag nothing
    // is added.
    EXPECT_EQ(TiXmlUtil::getChildElement(&parent, "child", false), nullptr);
    EXPECT_EQ(TiXmlUtil::getChildElement(nullptr, "Child", true), nullptr);

    TiXmlElement* created = TiXmlUtil::getChildElement(&parent, "New", true);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(parent.LastChild(), created);
    // Asking again returns the element made before, so repeated calls do not pile up duplicates.
    EXPECT_EQ(TiXmlUtil::getChildElement(&parent, "New", true), created);
}

// A host that switched to a comma-decimal locale still reads and writes the file's form.
TEST(TiXmlUtil, NumbersDoNotFollowTheProcessLocale) {
    // Being a local object, it sets the locale back to "C" on each way out, including the early
    // returns of FAIL and GTEST_SKIP.
    tervox::test::ScopedCommaLocale locale;
    if (!locale.active()) {
        if (tervox::test::ScopedCommaLocale::required())
            FAIL() << "no de_DE.UTF-8 locale: scripts/install-deps test generates it";
        GTEST_SKIP() << "no comma-decimal locale (scripts/install-deps test generates it)";
    }
    char probe[32];
    // Proves that the C library now prints a comma; otherwise the checks below would pass without
    // testing anything.
    std::snprintf(probe, sizeof probe, "%f", 0.5);
    ASSERT_STREQ(probe, "0,500000") << "the locale in effect does not use a comma";

    TiXmlElement element("E");
    float values[3] = {0.06f, -2.5f, 1.0f};
    TiXmlUtil::setAttribute(&element, TiXmlUtil::ATTRIBUTE_TYPE_VECTOR3, values);
    EXPECT_STREQ(element.Attribute("x"), "0.060000");
    EXPECT_STREQ(element.Attribute("y"), "-2.500000");

    float back[3] = {};
    TiXmlUtil::getAttribute(&element, TiXmlUtil::ATTRIBUTE_TYPE_VECTOR3, back);
    EXPECT_EQ(back[0], 0.06f);
    EXPECT_EQ(back[1], -2.5f);
    // Reading stops at the comma and yields 0. A result of 0.5 would mean the locale was followed,
    // and 7 that the text was rejected.
    float comma = 7.0f;
    TiXmlElement commaText = withAttribute("f", "0,5");
    TiXmlUtil::getAttribute(&commaText, "f", comma);
    EXPECT_EQ(comma, 0.0f) << "\"0,5\" reads as 0 in the file's form";
}

}  // namespace
