#include "sections/SectionUtil.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

namespace {

using namespace tervox::internal::section;

TiXmlDocument parsed(const char* text) {
    TiXmlDocument document;
    document.Parse(text);
    return document;
}

TEST(SectionUtil, FindElementFollowsTheFirstNodeOfEachName) {
    TiXmlDocument document = parsed(
        "<Settings><Hardware><Calibration n=\"1\" /><Calibration n=\"2\" /></Hardware>"
        "<User>text</User></Settings>");
    TiXmlElement* found = findElement(&document, {"Settings", "Hardware", "Calibration"});
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->Attribute("n"), "1");
    EXPECT_EQ(findElement(&document, {"Settings", "Software", "ControlPanel"}), nullptr);
    EXPECT_EQ(findElement(&document, {"Settings", "hardware"}), nullptr) << "names compare with case";
    EXPECT_EQ(findElement(nullptr, {"Settings"}), nullptr);
}

TEST(SectionUtil, GetOrCreateElementAppendsTheMissingSteps) {
    TiXmlDocument document = parsed("<Settings><User /></Settings>");
    TiXmlElement* tracker = getOrCreateElement(&document, {"Settings", "Hardware", "Tracker"});
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(getOrCreateElement(&document, {"Settings", "Hardware", "Tracker"}), tracker);
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    document.Accept(&printer);
    EXPECT_EQ(std::string(printer.CStr()), "<Settings><User /><Hardware><Tracker /></Hardware></Settings>");
    EXPECT_EQ(getOrCreateElement(nullptr, {"Settings"}), nullptr);
}

TEST(SectionUtil, RemoveChildrenKeepsAttributes) {
    TiXmlDocument document = parsed("<Displays primary_id=\"3\"><!-- c --><Display />text</Displays>");
    TiXmlElement* displays = document.FirstChildElement();
    removeChildren(displays);
    EXPECT_EQ(displays->FirstChild(), nullptr);
    EXPECT_STREQ(displays->Attribute("primary_id"), "3");
    removeChildren(nullptr);
}

enum Mode : int { MODE_NONE = -1, MODE_CENTER = 0, MODE_POINT = 1 };
const EnumText<Mode> MODES[] = {{MODE_CENTER, "center"}, {MODE_POINT, "point"}};

TEST(SectionUtil, EnumTablesConvertBothWays) {
    const struct {
        const char* text;
        TextCase rule;
        Mode expected;
    } rows[] = {
        {"center", TextCase::EXACT, MODE_CENTER},    {"point", TextCase::EXACT, MODE_POINT},
        {"Point", TextCase::EXACT, MODE_NONE},       {"Point", TextCase::IGNORE_CASE, MODE_POINT},
        {"POINT", TextCase::IGNORE_CASE, MODE_POINT}, {" point", TextCase::IGNORE_CASE, MODE_NONE},
        {"", TextCase::EXACT, MODE_NONE},            {nullptr, TextCase::IGNORE_CASE, MODE_NONE},
    };
    for (const auto& row : rows)
        EXPECT_EQ(textToEnum(MODES, row.text, row.rule, MODE_NONE), row.expected)
            << (row.text ? row.text : "(null)");
    const std::string longPoint = "point" + std::string(200, ' ');
    EXPECT_EQ(textToEnum(MODES, longPoint.c_str(), TextCase::IGNORE_CASE, MODE_NONE), MODE_NONE);
    EXPECT_STREQ(enumToText(MODES, MODE_POINT, "center"), "point");
    EXPECT_STREQ(enumToText(MODES, static_cast<Mode>(7), "center"), "center");
}

TEST(SectionUtil, PosesReadOverTheIdentity) {
    TiXmlDocument document = parsed(
        "<Device><Position y=\"2\" /><Rotation m00=\"2\" m22=\"x\" /></Device>");
    float position[3] = {9, 9, 9};
    float rotation[9] = {9, 9, 9, 9, 9, 9, 9, 9, 9};
    readPose(document.FirstChildElement(), position, rotation);
    const float expectedPosition[3] = {0, 2, 0};
    const float expectedRotation[9] = {2, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(position[i], expectedPosition[i]) << i;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(rotation[i], expectedRotation[i]) << i;

    TiXmlElement owner("Target");
    writePose(&owner, expectedPosition, expectedRotation);
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    owner.Accept(&printer);
    EXPECT_EQ(std::string(printer.CStr()),
              "<Target><Position x=\"0.000000\" y=\"2.000000\" z=\"0.000000\" />"
              "<Rotation m00=\"2.000000\" m01=\"0.000000\" m02=\"0.000000\" m10=\"0.000000\" "
              "m11=\"1.000000\" m12=\"0.000000\" m20=\"0.000000\" m21=\"0.000000\" "
              "m22=\"1.000000\" /></Target>");
}

}  // namespace
