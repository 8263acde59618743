/*
 * Checks the helpers that find, create, clear, read and write elements in a TinyXML tree, and the
 * tables that turn text into enum values and back. Input starts as XML text that parsed turns into
 * a document, and results are compared either directly or as printed text, where attribute order
 * and leftover nodes count too. The two tests of writing in place share one scheme: the same
 * records go through writeRecords into a filled list and into an empty one, and both must print
 * alike. Each test builds its own document, so they can run in any order.
 */
#include "sections/SectionUtil.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TestUtil.h"

namespace {

using namespace tervox::internal::section;

// Returns the document by value. Where that makes a copy, TinyXML clones the whole tree, so
// element pointers must be taken from the caller's document. Parse errors are not reported here: a
// malformed text shows up later as a missing element.
TiXmlDocument parsed(const char* text) {
    TiXmlDocument document;
    document.Parse(text);
    return document;
}

// The element as TinyXML prints it.
std::string printed(const TiXmlElement& element) {
    TiXmlPrinter printer;
    element.Accept(&printer);
    return std::string(printer.CStr());
}

// A record of the list tests: id, name, and a child "Angle" with x and y.
bool writeRecord(TiXmlElement* element, int id, const char* name, float x, float y) {
    // The order id, name, Angle is the form that the lists below keep or break, so a change here
    // must be made in their texts as well.
    ElementWriter out(element);
    out.integer("id", id).text("name", name);
    const float xy[2] = {x, y};
    const bool angle = writeRealsChild(out, "Angle", VECTOR_NAMES, xy, 2);
    // done is asked last, and only if the child could be written; a failure of either makes the
    // whole record count as failed.
    return angle && out.done();
}

// Two Calibration siblings tell the first match from a later one: n must be "1". A path that
// breaks off at any step gives null, and so does a null start.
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
    // Asking again must return the same node; a second Tracker beside the first would give another
    // pointer.
    EXPECT_EQ(getOrCreateElement(&document, {"Settings", "Hardware", "Tracker"}), tracker);
    TiXmlPrinter printer;
    // Stream printing leaves out indentation and line breaks, so the whole tree compares as one
    // line. The new Hardware must stand after the existing User.
    printer.SetStreamPrinting();
    document.Accept(&printer);
    EXPECT_EQ(std::string(printer.CStr()), "<Settings><User /><Hardware><Tracker /></Hardware></Settings>");
    EXPECT_EQ(getOrCreateElement(nullptr, {"Settings"}), nullptr);
}

// The children are a comment, an element and a text, so removing elements alone would not be
// enough.
TEST(SectionUtil, RemoveChildrenKeepsAttributes) {
    TiXmlDocument document = parsed("<Displays primary_id=\"3\"><!-- c --><Display />text</Displays>");
    TiXmlElement* displays = document.FirstChildElement();
    removeChildren(displays);
    EXPECT_EQ(displays->FirstChild(), nullptr);
    EXPECT_STREQ(displays->Attribute("primary_id"), "3");
    // Null must simply be accepted; there is nothing to compare, the call only has to return.
    removeChildren(nullptr);
}

// MODE_NONE is kept out of the table, so as a fallback it cannot be confused with a match. The
// fixed underlying type lets the enum hold any int, which the cast of 7 below relies on.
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
    // The text begins with a valid name but is 205 characters long. Trimming it, or comparing only
    // its first five characters, would wrongly give MODE_POINT.
    const std::string longPoint = "point" + std::string(200, ' ');
    EXPECT_EQ(textToEnum(MODES, longPoint.c_str(), TextCase::IGNORE_CASE, MODE_NONE), MODE_NONE);
    // The fallback differs from the expected text here, so returning it by mistake would show. For
    // 7, which no row holds, the fallback is the right answer.
    EXPECT_STREQ(enumToText(MODES, MODE_POINT, "center"), "point");
    EXPECT_STREQ(enumToText(MODES, static_cast<Mode>(7), "center"), "center");
}

TEST(SectionUtil, PosesReadOverTheIdentity) {
    TiXmlDocument document = parsed(
        "<Device><Position y=\"2\" /><Rotation m00=\"2\" m22=\"x\" /></Device>");
    // Filled with 9, a value found in neither the input nor the identity, so that an entry the
    // read leaves untouched shows.
    float position[3] = {9, 9, 9};
    float rotation[9] = {9, 9, 9, 9, 9, 9, 9, 9, 9};
    readPose(document.FirstChildElement(), position, rotation);
    const float expectedPosition[3] = {0, 2, 0};
    // m00 is read as 2. m22 holds "x", which is no number, and keeps the identity's 1, just as the
    // absent m11 does; the other absent entries become 0.
    const float expectedRotation[9] = {2, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(position[i], expectedPosition[i]) << i;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(rotation[i], expectedRotation[i]) << i;

    TiXmlElement owner("Target");
    ElementWriter out(&owner);
    EXPECT_TRUE(writePose(out, expectedPosition, expectedRotation));
    EXPECT_TRUE(out.done());
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    owner.Accept(&printer);
    EXPECT_EQ(std::string(printer.CStr()),
              "<Target><Position x=\"0.000000\" y=\"2.000000\" z=\"0.000000\" />"
              "<Rotation m00=\"2.000000\" m01=\"0.000000\" m02=\"0.000000\" m10=\"0.000000\" "
              "m11=\"1.000000\" m12=\"0.000000\" m20=\"0.000000\" m21=\"0.000000\" "
              "m22=\"1.000000\" /></Target>");
}

// Records written into a list that holds anything must leave exactly what writing them into
// the emptied list leaves: in place where a child has the record's form, afresh from the
// first child that has not.
TEST(SectionUtil, RecordsWrittenInPlaceLeaveWhatARebuildLeaves) {
    struct Record {
        int id;
        const char* name;
        float x, y;
    };
    // The returned writer refers to the records and does not copy them, so they must outlive the
    // writeRecords call.
    auto write = [](const std::vector<Record>& records) {
        return [&records](TiXmlElement* element, std::size_t i) {
            return writeRecord(element, records[i].id, records[i].name, records[i].x, records[i].y);
        };
    };
    const std::vector<std::string> lists = {
        "<L />",
        "<L><R id='1' name='a'><Angle x='1' y='2' /></R></L>",
        "<L><R id='1' name='a'><Angle x='1' y='2' /></R><R id='2' name='b'><Angle x='0' y='0' /></R></L>",
        "<L><R id='1' name='a'><Angle x='1' y='2' /></R><R id='2' name='b'><Angle x='0' y='0' /></R>"
        "<R id='3' name='c'><Angle x='0' y='0' /></R><!-- tail --></L>",
        "<L><R name='a' id='1'><Angle x='1' y='2' /></R></L>",                 // attributes swapped
        "<L><R id='1' name='a' extra='e'><Angle x='1' y='2' /></R></L>",       // one attribute more
        "<L><R id='1'><Angle x='1' y='2' /></R></L>",                          // one attribute less
        "<L><R id='1' name='a'><Angle x='1' y='2' z='3' /></R></L>",           // in the child
        "<L><R id='1' name='a'><Angle x='1' y='2' /><Size /></R></L>",         // one child more
        "<L><R id='1' name='a' /></L>",                                        // no child
        "<L><R id='1' name='a'><!-- c --><Angle x='1' y='2' /></R></L>",       // a comment
        "<L><R id='1' name='a'><Angle x='1' y='2'>text</Angle></R></L>",       // a text
        "<L><R /><R id='1' name='a'><Angle /></R></L>",                       // empty ones
        "<L>text<R id='1' name='a'><Angle x='1' y='2' /></R></L>",
        "<L><Other /><R id='1' name='a'><Angle x='1' y='2' /></R></L>",
        // Values in place that only read as the record's: each is written anew.
        "<L><R id='+7' name='seven'><Angle x='0.500000' y='-1.000000' /></R></L>",
        "<L><R id='07' name='seven'><Angle x='+0.500000' y='-1.0000000' /></R></L>",
        "<L><R id=' 7' name='seven '><Angle x='00.500000' y='-1' /></R></L>",
        "<L><R id='-0' name='a'><Angle x='1.000000' y='2.000000' /></R><R id='2' name='b'>"
        "<Angle x='-0.000000' y='0.000000' /></R></L>",
        "<L><R id='-2147483648' name='min'><Angle x='0.000000' y='0.000000' /></R></L>",
    };
    // The sets run from no records, which must empty the list, to four, more than any list holds.
    // In the last set, id 0 meets a list's '-0', equal as a number but not as text, and -0.0f
    // likewise equals 0. The smallest int is written as a difference because 2147483648 does not
    // fit an int.
    const std::vector<std::vector<Record>> recordLists = {
        {}, {{7, "seven", 0.5f, -1}}, {{7, "seven", 0.5f, -1}, {8, "eight & <more>", 2, 3}},
        {{1, "a", 1, 2}, {2, "b", 0, 0}, {3, "c", 0, 0}, {4, "d", 4, 4}},
        {{0, "a", 1, 2}, {-2147483647 - 1, "min", -0.0f, 0}}};
    for (const std::string& list : lists) {
        for (const std::vector<Record>& records : recordLists) {
            // Parsed afresh for each pair, because writeRecords changes the list.
            TiXmlDocument document = parsed(list.c_str());
            TiXmlElement* element = document.FirstChildElement();
            writeRecords(element, "R", records.size(), write(records));
            // None of the lists has attributes on L itself, so a bare L is a fair reference.
            TiXmlElement emptied("L");
            writeRecords(&emptied, "R", records.size(), write(records));
            EXPECT_EQ(printed(*element), printed(emptied)) << list << " with " << records.size() << " records";
        }
    }
}

// A long list written in place: wherever the first child that lost its form lies (the
// first, one in the middle, the last), and whether the list is longer or shorter than the
// records, the list must hold what a rebuild leaves.
TEST(SectionUtil, LongListsWrittenInPlaceLeaveWhatARebuildLeaves) {
    const std::size_t children = 3001;
    // Any change other than "comment" swaps the two attributes. An index equal to the number of
    // children matches no child and leaves the list regular.
    auto listOf = [children](std::size_t changedAt, const char* change) {
        std::string text = "<L>";
        for (std::size_t i = 0; i < children; ++i) {
            const std::string id = std::to_string(i);
            if (i == changedAt && std::string(change) == "comment")
                text += "<R id='" + id + "' name='r'><!-- c --><Angle x='1.000000' y='0.000000' /></R>";
            else if (i == changedAt)
                text += "<R name='r' id='" + id + "'><Angle x='1.000000' y='0.000000' /></R>";
            else
                text += "<R id='" + id + "' name='r'><Angle x='1.000000' y='0.000000' /></R>";
        }
        return text + "</L>";
    };
    // Some names and values differ from the list's.
    auto write = [](TiXmlElement* element, std::size_t i) {
        // Record 0 differs from the list in both name and y. After that, 97, 194 and so on differ
        // in name, and 89, 178 and so on in y; both next coincide at 97 * 89 = 8633, beyond the
        // 3501 records of the longest case.
        return writeRecord(element, int(i), i % 97 == 0 ? "changed" : "r", 1, i % 89 == 0 ? 2.5f : 0.0f);
    };
    const std::size_t none = children;
    // In the last case only 2001 records are written, so the changed child at 2999 lies in the
    // surplus that has to go.
    const struct {
        std::size_t changedAt;
        const char* change;
        std::size_t records;
    } cases[] = {
        {none, "", children},           {none, "", children + 500},    {none, "", children - 1000},
        {0, "comment", children},       {700, "comment", children},    {1500, "swapped", children},
        {2250, "swapped", children},    {children - 1, "comment", children},
        {2999, "comment", children - 1000},
    };
    for (const auto& c : cases) {
        TiXmlDocument document = parsed(listOf(c.changedAt, c.change).c_str());
        TiXmlElement* element = document.FirstChildElement();
        writeRecords(element, "R", c.records, write);
        TiXmlElement emptied("L");
        writeRecords(&emptied, "R", c.records, write);
        EXPECT_EQ(tervox::test::sameText(printed(*element), printed(emptied)), "equal")
            << c.change << " at " << c.changedAt << " with " << c.records << " records";
    }
}

// A read that throws leaves the records as they were.
TEST(SectionUtil, RecordsReadWithAFailureAreLeftAsTheyWere) {
    // Other stands between the records to show that it is skipped without ending the read. The 7
    // already in the vector must stay in front, since records are appended.
    TiXmlDocument document = parsed("<L><R id='1' /><R id='2' /><Other /><R id='3' /></L>");
    std::vector<int> ids = {7};
    auto read = [](TiXmlElement* element, int& id) { element->QueryIntAttribute("id", &id); };
    readRecords(document.FirstChildElement(), "R", ids, read);
    EXPECT_EQ(ids, (std::vector<int>{7, 1, 2, 3}));
    EXPECT_THROW(readRecords(document.FirstChildElement(), "R", ids,
                             [](TiXmlElement* element, int& id) {
                                 element->QueryIntAttribute("id", &id);
                                 // Thrown at the second record, after the first was read in full
                                 // and this id was already stored, so the vector must drop both
                                 // and be back at four entries.
                                 if (id == 2) throw std::runtime_error("no room");
                             }),
                 std::runtime_error);
    EXPECT_EQ(ids, (std::vector<int>{7, 1, 2, 3}));
    // A null element adds nothing and does not clear what is there.
    readRecords(nullptr, "R", ids, read);
    EXPECT_EQ(ids.size(), 4u);
}

}  // namespace

