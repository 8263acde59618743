// Tests of DisplaySettings: defaults, the list operations and their dirty rules, what load
// reads from the file (displays and accepted identities), the identity check, and what
// save rebuilds, writes and keeps.
#include <tervox/DisplaySettings.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <tervox/Settings.h>

#include "TestUtil.h"

namespace tervox {
namespace internal {
namespace {

using DisplayData = DisplaySettings::DisplayData;
using Identity = DisplaySettings::DisplayManufacturerModelEdidData;

using test::dataFile;

// Builds a record in the order id, name, angles, offsets, size; whatever is left out is zero. The
// name is copied without a length check, so it must fit the field with its terminator, which means
// 127 characters at most.
DisplayData makeDisplay(int id, const char* name, float a0 = 0, float a1 = 0, float o0 = 0,
                        float o1 = 0, float o2 = 0, float width = 0, float height = 0) {
    DisplayData display{};
    std::strcpy(display.name, name);
    display.id = id;
    display.angle[0] = a0;
    display.angle[1] = a1;
    display.offset[0] = o0;
    display.offset[1] = o1;
    display.offset[2] = o2;
    display.width = width;
    display.height = height;
    return display;
}

// Compares field by field and not by bytes, as what follows the terminator in a name does not
// matter. The float comparison allows for the rounding of values that went through text.
void expectDisplay(const DisplayData& actual, const DisplayData& expected, const std::string& what) {
    EXPECT_EQ(actual.id, expected.id) << what;
    EXPECT_STREQ(actual.name, expected.name) << what;
    EXPECT_FLOAT_EQ(actual.angle[0], expected.angle[0]) << what;
    EXPECT_FLOAT_EQ(actual.angle[1], expected.angle[1]) << what;
    EXPECT_FLOAT_EQ(actual.offset[0], expected.offset[0]) << what;
    EXPECT_FLOAT_EQ(actual.offset[1], expected.offset[1]) << what;
    EXPECT_FLOAT_EQ(actual.offset[2], expected.offset[2]) << what;
    EXPECT_FLOAT_EQ(actual.width, expected.width) << what;
    EXPECT_FLOAT_EQ(actual.height, expected.height) << what;
}

// Expects exactly these displays in this order. A wrong count ends the helper at once, since the
// indexes would no longer match; the calling test itself goes on.
void expectDisplays(const DisplaySettings& section, const std::vector<DisplayData>& expected) {
    ASSERT_EQ(section.getNumDisplays(), expected.size());
    for (unsigned int i = 0; i < expected.size(); ++i) {
        // A new zeroed record for each display, so that nothing left from the one before can make
        // a comparison pass.
        DisplayData actual{};
        ASSERT_TRUE(section.getDisplayByIndex(i, actual)) << i;
        expectDisplay(actual, expected[i], "display " + std::to_string(i));
    }
}

// Each expected pair is the identity text followed by its comment, in file order.
void expectIdentities(const DisplaySettings& section,
                      const std::vector<std::pair<std::string, std::string>>& expected) {
    ASSERT_EQ(section.getNumDisplayEdids(), expected.size());
    for (unsigned int i = 0; i < expected.size(); ++i) {
        Identity identity{};
        ASSERT_TRUE(section.getDisplayEdidByIndex(i, identity)) << i;
        // The std::string on the right makes this a comparison of texts; two character arrays
        // would be compared by address.
        EXPECT_EQ(identity.manufacturerModel, expected[i].first) << i;
        EXPECT_EQ(identity.comment, expected[i].second) << i;
    }
}

// A document in memory, parsed from `xml`; it is never written.
std::unique_ptr<TiXmlDocument> parse(const std::string& xml) {
    // A section gets the bare pointer, so the caller must keep the returned document alive for as
    // long as the section uses it.
    std::unique_ptr<TiXmlDocument> document(new TiXmlDocument());
    document->Parse(xml.c_str());
    return document;
}

class DisplaySettingsFileTest : public test::SectionFileTest {};

TEST(DisplaySettings, DefaultsOfANewSectionAndRecord) {
    DisplaySettings section(nullptr);
    // The primary id is 1 even while the list is empty: it is a plain number that need not name a
    // display in the list.
    EXPECT_EQ(section.getPrimaryId(), 1);
    EXPECT_EQ(section.getNumDisplays(), 0u);
    EXPECT_EQ(section.getNumDisplayEdids(), 0u);
    EXPECT_FALSE(section.isDirty());
    EXPECT_FALSE(section.loadFromDefault());
    // Without a document both load and save report failure and do not crash.
    EXPECT_FALSE(section.load());
    EXPECT_FALSE(section.save());

    // Value initialisation has to give zeros and an empty name; load and the helpers of these
    // tests count on that starting state.
    expectDisplay(DisplayData(), makeDisplay(0, ""), "new record");
    Identity identity{};
    EXPECT_STREQ(identity.manufacturerModel, "");
    EXPECT_STREQ(identity.comment, "");
}

// Hosts fill the records in braces, as plain records of fixed size.
TEST(DisplaySettings, RecordsArePlainAggregates) {
    // Checked at compile time: a constructor, a virtual method or a std::string member would break
    // hosts that fill a record in braces or copy it as bytes.
    static_assert(std::is_aggregate_v<DisplayData> && std::is_trivially_copyable_v<DisplayData>);
    static_assert(std::is_aggregate_v<Identity> && std::is_trivially_copyable_v<Identity>);
    // Braces assign by position, so this also pins the field order: name, id, two angles, three
    // offsets, width, height. Swapping two fields would still compile in a host but put the values
    // in the wrong places.
    const DisplayData braced{"left", 2, {1, 2}, {3, 4, 5}, 6, 7};
    expectDisplay(braced, makeDisplay(2, "left", 1, 2, 3, 4, 5, 6, 7), "braced record");
    const Identity identity{"ABC1234", "ours"};
    DisplaySettings section(nullptr);
    EXPECT_TRUE(section.addDisplay(braced));
    EXPECT_STREQ(identity.manufacturerModel, "ABC1234");
}

// Over a clean section holding displays 1, 2 and 1 again (as a file may), primary id 1.
TEST(DisplaySettings, ListOperationsAndTheirDirtyRules) {
    // One operation and the state it must leave behind. A refused operation returns false and
    // leaves the list and the dirty flag alone.
    struct Row {
        const char* name;
        std::function<bool(DisplaySettings&)> operation;
        bool result;
        bool dirty;
        std::vector<int> ids;  // the ids left, in order
        int primaryId;
    };
    // An id may be set where it already stands, repeated or not: index 2 holds 1 and takes 1
    // again. Index 1 holds 2 and is refused 1, which belongs to another display. Setting the same
    // primary id succeeds without making the section dirty, and a primary id without a display is
    // accepted.
    const std::vector<Row> rows = {
        {"setPrimaryId, same", [](DisplaySettings& s) { return s.setPrimaryId(1); }, true, false, {1, 2, 1}, 1},
        {"setPrimaryId, no such display", [](DisplaySettings& s) { return s.setPrimaryId(77); }, true, true, {1, 2, 1}, 77},
        {"addDisplay, new id", [](DisplaySettings& s) { return s.addDisplay(makeDisplay(3, "c")); }, true, true, {1, 2, 1, 3}, 1},
        {"addDisplay, id present", [](DisplaySettings& s) { return s.addDisplay(makeDisplay(2, "other")); }, false, false, {1, 2, 1}, 1},
        {"removeDisplayByIndex, first", [](DisplaySettings& s) { return s.removeDisplayByIndex(0); }, true, true, {2, 1}, 1},
        {"removeDisplayByIndex, last", [](DisplaySettings& s) { return s.removeDisplayByIndex(2); }, true, true, {1, 2}, 1},
        {"removeDisplayByIndex, at count", [](DisplaySettings& s) { return s.removeDisplayByIndex(3); }, false, false, {1, 2, 1}, 1},
        {"removeDisplayByIndex, huge", [](DisplaySettings& s) { return s.removeDisplayByIndex(4294967295u); }, false, false, {1, 2, 1}, 1},
        {"removeDisplayById, repeated id: first goes", [](DisplaySettings& s) { return s.removeDisplayById(1); }, true, true, {2, 1}, 1},
        {"removeDisplayById, absent", [](DisplaySettings& s) { return s.removeDisplayById(9); }, false, false, {1, 2, 1}, 1},
        {"setDisplayByIndex, new id in place", [](DisplaySettings& s) { return s.setDisplayByIndex(1, makeDisplay(5, "e")); }, true, true, {1, 5, 1}, 1},
        {"setDisplayByIndex, own repeated id kept", [](DisplaySettings& s) { return s.setDisplayByIndex(2, makeDisplay(1, "renamed")); }, true, true, {1, 2, 1}, 1},
        {"setDisplayByIndex, id of another", [](DisplaySettings& s) { return s.setDisplayByIndex(1, makeDisplay(1, "x")); }, false, false, {1, 2, 1}, 1},
        {"setDisplayByIndex, at count", [](DisplaySettings& s) { return s.setDisplayByIndex(3, makeDisplay(7, "x")); }, false, false, {1, 2, 1}, 1},
    };
    // The repeated id has to come from a file, because addDisplay refuses an id that is already in
    // the list.
    const std::string xml =
        "<Settings><Hardware><Displays primary_id=\"1\">"
        "<Display id=\"1\" name=\"a\"/><Display id=\"2\" name=\"b\"/><Display id=\"1\" name=\"a2\"/>"
        "</Displays></Hardware></Settings>";
    for (const Row& row : rows) {
        // Parsed and loaded anew for each row: the section is then clean and complete, so the flag
        // and the ids checked below are the work of this one operation.
        std::unique_ptr<TiXmlDocument> document = parse(xml);
        DisplaySettings section(document.get());
        ASSERT_TRUE(section.load()) << row.name;
        EXPECT_EQ(row.operation(section), row.result) << row.name;
        EXPECT_EQ(section.isDirty(), row.dirty) << row.name;
        EXPECT_EQ(section.getPrimaryId(), row.primaryId) << row.name;
        // Gathers the ids in list order, so that one comparison catches a wrong count, a wrong
        // order and the wrong display removed.
        std::vector<int> ids;
        for (unsigned int i = 0; i < section.getNumDisplays(); ++i) {
            DisplayData display{};
            section.getDisplayByIndex(i, display);
            ids.push_back(display.id);
        }
        EXPECT_EQ(ids, row.ids) << row.name;
    }
}

TEST(DisplaySettings, LookupsCopyOutOnlyOnSuccess) {
    DisplaySettings section(nullptr);
    ASSERT_TRUE(section.addDisplay(makeDisplay(-1, "minus one", 1, 2, 3, 4, 5, 6, 7)));
    ASSERT_TRUE(section.addDisplay(makeDisplay(4, "four")));

    // Every field differs from zero and from the stored displays, so a failed lookup that cleared
    // or partly filled the caller's record would show.
    const DisplayData sentinel = makeDisplay(55, "untouched", 9, 9, 9, 9, 9, 9, 9);
    DisplayData out = sentinel;
    // Index 2 equals the count, the first index that is out of range.
    EXPECT_FALSE(section.getDisplayByIndex(2, out));
    expectDisplay(out, sentinel, "index out of range");
    EXPECT_FALSE(section.getDisplayById(5, out));
    expectDisplay(out, sentinel, "absent id");

    // The id is compared as a 32-bit value: the largest unsigned value is -1.
    EXPECT_TRUE(section.getDisplayById(4294967295u, out));
    expectDisplay(out, makeDisplay(-1, "minus one", 1, 2, 3, 4, 5, 6, 7), "id -1");
    EXPECT_TRUE(section.getDisplayByIndex(1, out));
    EXPECT_STREQ(out.name, "four");

    // The same rule for identities: this section has none, so index 0 already fails and the
    // caller's text must survive.
    Identity identity{};
    std::strcpy(identity.manufacturerModel, "KEEP");
    EXPECT_FALSE(section.getDisplayEdidByIndex(0, identity));
    EXPECT_STREQ(identity.manufacturerModel, "KEEP");
}

TEST(DisplaySettings, RecordsAndListsCopyDeeply) {
    DisplayData display = makeDisplay(1, "one", 1, 1, 1, 1, 1, 1, 1);
    DisplaySettings section(nullptr);
    ASSERT_TRUE(section.addDisplay(display));
    // The caller's record changes after it was added; the section must have taken its own copy,
    // name included, or the check of the copy below would find "changed".
    std::strcpy(display.name, "changed");
    display.offset[2] = 99;

    // The copy takes the dirty flag along with the displays, so changes not yet saved remain
    // marked in it.
    DisplaySettings copy(section);
    EXPECT_TRUE(copy.isDirty());
    // The source drops its only display and gets another, which must leave the list in the copy
    // untouched.
    ASSERT_TRUE(section.removeDisplayByIndex(0));
    ASSERT_TRUE(section.addDisplay(makeDisplay(2, "two")));
    expectDisplays(copy, {makeDisplay(1, "one", 1, 1, 1, 1, 1, 1, 1)});

    DisplaySettings assigned(nullptr);
    assigned = section;
    expectDisplays(assigned, {makeDisplay(2, "two")});
}

// Replacing a display leaves its index and its neighbours alone, and a name that fills the whole
// field is cut by one character to make room for the terminator.
TEST(DisplaySettings, ReplacedDisplayKeepsItsPlaceAndItsNameWithinItsField) {
    DisplaySettings section(nullptr);
    ASSERT_TRUE(section.addDisplay(makeDisplay(1, "a")));
    ASSERT_TRUE(section.addDisplay(makeDisplay(2, "b")));
    DisplayData changed = makeDisplay(2, "", 1, 2, 3, 4, 5, 6, 7);
    std::memset(changed.name, 'x', sizeof changed.name);  // no terminator
    ASSERT_TRUE(section.setDisplayByIndex(1, changed));
    DisplayData stored{};
    ASSERT_TRUE(section.getDisplayByIndex(1, stored));
    EXPECT_EQ(std::strlen(stored.name), sizeof stored.name - 1);
    // The name passed in has no terminator and could not be compared as text, so it is replaced by
    // the stored one. The comparison that follows is then about the numbers.
    std::strcpy(changed.name, stored.name);
    expectDisplay(stored, changed, "replaced");
    ASSERT_TRUE(section.getDisplayByIndex(0, stored));
    EXPECT_STREQ(stored.name, "a");
}

// The same rule on the way in through addDisplay: the field holds 128 characters, of which 127
// remain beside the terminator.
TEST(DisplaySettings, AddedNameIsAlwaysTerminatedWithinItsField) {
    DisplayData display{};
    std::memset(display.name, 'A', sizeof display.name);  // no NUL at all
    DisplaySettings section(nullptr);
    ASSERT_TRUE(section.addDisplay(display));
    DisplayData out{};
    ASSERT_TRUE(section.getDisplayByIndex(0, out));
    EXPECT_EQ(std::string(out.name), std::string(127, 'A'));
}

// The two parts are joined, and the result must be exactly seven characters long and equal to a
// listed identity, case included. A null part is refused even when the other part alone would
// match.
TEST(DisplaySettings, IdentityCheckJoinsTheCodesAndComparesExactly) {
    struct Row {
        const char* code;
        const char* model;
        bool accepted;
    };
    // Where the text is split makes no difference: "AB" with "C1234" joins to "ABC1234" and
    // passes. Length is a condition of its own, so "ABC" with "123" fails although the joined text
    // is in the list.
    const std::vector<Row> rows = {
        {"ABC", "1234", true},
        {"AB", "C1234", true},  // only the joined text counts
        {"", "ABC1234", true},
        {"ABC1234", "", true},
        {"abc", "9999", true},
        {"abc", "1234", false},     // case is significant
        {"ABC", "9999", false},
        {"ABC", "123", false},      // six characters, though "ABC123" is listed
        {"ABC", "12345", false},    // eight characters, though "ABC12345" is listed
        {"ABC1234", " ", false},    // "ABC1234 " is listed, but is not 7 long
        {" ABC", "123", false},
        {"", "", false},            // an empty identity is listed
        {"XYZ", "0001", false},
        {nullptr, "ABC1234", false},
        {"ABC1234", nullptr, false},
        {nullptr, nullptr, false},
    };
    TiXmlDocument document;
    // Loaded straight from the data folder, as nothing is saved in this test and no scratch copy
    // is needed.
    ASSERT_TRUE(document.LoadFile(dataFile("display-edids.xml").c_str()));
    DisplaySettings section(&document);
    EXPECT_FALSE(section.load());  // no "Displays"; the identities are read all the same
    ASSERT_EQ(section.getNumDisplayEdids(), 6u);
    // Has no identities at all and must refuse every row, also those the loaded section accepts.
    DisplaySettings empty(nullptr);
    for (const Row& row : rows) {
        // A std::string must not be built from a null pointer, so a null part is spelled out in
        // the failure message.
        const std::string name = std::string(row.code ? row.code : "null") + "+" + (row.model ? row.model : "null");
        EXPECT_EQ(section.isManufacturerCodeModelNumberValidTervoxDisplay(row.code, row.model), row.accepted) << name;
        EXPECT_FALSE(empty.isManufacturerCodeModelNumberValidTervoxDisplay(row.code, row.model)) << name;
    }
    EXPECT_FALSE(section.isDirty());
}

// Displays are filled into zeroed records, so an element or attribute the file leaves out reads as
// zero or an empty name and never takes a value from the display before it.
TEST_F(DisplaySettingsFileTest, LoadReadsEveryDisplayOverZeros) {
    DisplaySettings section(&loadFixture("display-partial.xml"));
    // Makes the section dirty and gives it a primary id the file does not have: the flag must be
    // cleared by load, while the id must survive it.
    ASSERT_TRUE(section.setPrimaryId(7));
    ASSERT_TRUE(section.load());
    EXPECT_FALSE(section.isDirty());
    EXPECT_EQ(section.getPrimaryId(), 7);  // no "primary_id"
    // A name is cut to what the field can hold, 127 characters and the terminator.
    const std::string cut(127, 'N');
    expectDisplays(section, {
        makeDisplay(0, "no id, nothing else"),
        makeDisplay(5, "", 0.001f, 0, 1.5f, 0, -2.5f, 7, 0),
        makeDisplay(5, cut.c_str(), 0, 0, 0, 0, 0, 0, 4.25f),
        makeDisplay(12, "short", 0, 0, 9, 9, 9, 0, 0),
    });

    // Repeated ids all load; lookups and removal act on the first, adding is refused.
    DisplayData out{};
    // Two displays have the id 5. The empty name identifies the first; once that is removed, the
    // same lookup must reach the second with its cut name.
    ASSERT_TRUE(section.getDisplayById(5, out));
    EXPECT_STREQ(out.name, "");
    EXPECT_FALSE(section.addDisplay(makeDisplay(5, "again")));
    ASSERT_TRUE(section.removeDisplayById(5));
    ASSERT_TRUE(section.getDisplayById(5, out));
    EXPECT_EQ(std::string(out.name), cut);
}

TEST_F(DisplaySettingsFileTest, LoadOfTheIdentityList) {
    DisplaySettings section(&loadFixture("display-edids.xml"));
    // These two calls put a primary id and a display in place and make the section dirty, so that
    // each of the three can be seen to outlast the failed load.
    ASSERT_TRUE(section.setPrimaryId(3));
    ASSERT_TRUE(section.addDisplay(makeDisplay(8, "kept")));

    // No "Displays": false, the displays, primary id and dirty flag stay; the identities
    // are read (foreign children passed over, missing texts empty).
    EXPECT_FALSE(section.load());
    EXPECT_TRUE(section.isDirty());
    EXPECT_EQ(section.getPrimaryId(), 3);
    expectDisplays(section, {makeDisplay(8, "kept")});
    // Six entries, of which some could never pass the identity check for their length or empty
    // text: load keeps them as they are and leaves the judgement to the check.
    expectIdentities(section, {{"ABC1234", "the usual one"},
                               {"abc9999", ""},
                               {"", "no identity text"},
                               {"ABC1234 ", ""},
                               {"ABC12345", ""},
                               {"ABC123", ""}});

    // A second load of a document that no longer has "DisplayTervoxEdids" keeps the list.
    TiXmlElement* hardware = TiXmlHandle(document.get()).FirstChild("Settings").FirstChild("Hardware").ToElement();
    ASSERT_NE(hardware, nullptr);
    // Clear deletes all children, the identities among them. The new element is handed to the
    // tree, which will free it, so the test must not.
    hardware->Clear();
    hardware->LinkEndChild(new TiXmlElement("Displays"));
    // Now "Displays" is present but empty: load succeeds and replaces the display kept so far with
    // an empty list. The two lists are thus read independently of each other.
    ASSERT_TRUE(section.load());
    EXPECT_EQ(section.getNumDisplays(), 0u);
    EXPECT_EQ(section.getNumDisplayEdids(), 6u);

    // An empty "DisplayTervoxEdids" empties it.
    TiXmlDocument& emptied = loadFixture("display-empty-edids.xml");
    DisplaySettings third(&emptied);
    ASSERT_TRUE(third.load());
    EXPECT_EQ(third.getNumDisplayEdids(), 0u);
    EXPECT_EQ(third.getPrimaryId(), 4);
}

// Pins the exact text for a new subtree: the missing parents are created, and each display gets
// its Angle, Offset and Size in that order, zeros included.
TEST_F(DisplaySettingsFileTest, SaveIntoARootOnlyDocumentWritesTheDisplaysInOrder) {
    DisplaySettings section(&rootOnly());
    // The section has no changes, yet save writes: the dirty flag is not a condition, and the list
    // element appears even without a display.
    ASSERT_TRUE(section.save());
    EXPECT_EQ(written(),
              "<Settings>\n"
              "    <Hardware>\n"
              "        <Displays primary_id=\"1\" />\n"
              "    </Hardware>\n"
              "</Settings>\n");

    // The name has characters that must be escaped, and the numbers need their six decimals:
    // 0.0001 is written as 0.000100.
    ASSERT_TRUE(section.addDisplay(makeDisplay(10, "Left & \"1\"", 30, -0.5f, 1.25f, -2, 0.0001f, 0.521f, 0.293f)));
    // 1e-7 is smaller than the last decimal written, so it ends up as 0.000000 and would read back
    // as zero. A negative id and a negative height are written like other values.
    ASSERT_TRUE(section.addDisplay(makeDisplay(-3, "", 0, 0, 0, 0, 0, 1e-7f, -1)));
    ASSERT_TRUE(section.setPrimaryId(-3));
    ASSERT_TRUE(section.save());
    EXPECT_FALSE(section.isDirty());
    EXPECT_EQ(written(),
              "<Settings>\n"
              "    <Hardware>\n"
              "        <Displays primary_id=\"-3\">\n"
              "            <Display id=\"10\" name='Left &amp; &quot;1&quot;'>\n"  // TinyXML quotes a value holding " with '
              "                <Angle x=\"30.000000\" y=\"-0.500000\" />\n"
              "                <Offset x=\"1.250000\" y=\"-2.000000\" z=\"0.000100\" />\n"
              "                <Size width=\"0.521000\" height=\"0.293000\" />\n"
              "            </Display>\n"
              "            <Display id=\"-3\" name=\"\">\n"
              "                <Angle x=\"0.000000\" y=\"0.000000\" />\n"
              "                <Offset x=\"0.000000\" y=\"0.000000\" z=\"0.000000\" />\n"
              "                <Size width=\"0.000000\" height=\"-1.000000\" />\n"
              "            </Display>\n"
              "        </Displays>\n"
              "    </Hardware>\n"
              "</Settings>\n");
}

// A display read with parts left out is written back complete, with zeros for those parts. Around
// it the unknown attribute "owner", the identity list with its comment and foreign child, and the
// other elements keep their place and their text.
TEST_F(DisplaySettingsFileTest, SaveRebuildsDisplaysAndKeepsEverythingElse) {
    DisplaySettings section(&loadFixture("display-kept.xml"));
    ASSERT_TRUE(section.load());
    ASSERT_TRUE(section.addDisplay(makeDisplay(7, "new", 0, 0, 0, 0, 0, 2, 3)));
    ASSERT_TRUE(section.save());
    EXPECT_EQ(written(),
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
              "<Settings version=\"9\">\n"
              "    <!-- hand-edited -->\n"
              "    <Hardware>\n"
              "        <DisplayTervoxEdids>\n"
              "            <!-- kept as it is -->\n"
              "            <DisplayTervoxEdid string=\"ABC1234\" comment=\"a &amp; b\" />\n"
              "            <Unknown>text</Unknown>\n"
              "        </DisplayTervoxEdids>\n"
              "        <Displays owner=\"lab\" primary_id=\"2\">\n"
              "            <Display id=\"2\" name=\"old\">\n"
              "                <Angle x=\"1.000000\" y=\"2.000000\" />\n"
              "                <Offset x=\"0.000000\" y=\"0.000000\" z=\"0.000000\" />\n"
              "                <Size width=\"0.000000\" height=\"0.000000\" />\n"
              "            </Display>\n"
              "            <Display id=\"7\" name=\"new\">\n"
              "                <Angle x=\"0.000000\" y=\"0.000000\" />\n"
              "                <Offset x=\"0.000000\" y=\"0.000000\" z=\"0.000000\" />\n"
              "                <Size width=\"2.000000\" height=\"3.000000\" />\n"
              "            </Display>\n"
              "        </Displays>\n"
              "        <Calibration client_pinging=\"true\" />\n"
              "    </Hardware>\n"
              "    <User />\n"
              "</Settings>\n");
}

// A complete file read back value by value: escaped names, negative angles and offsets, a negative
// id, and sizes from one millionth to above twelve thousand.
TEST_F(DisplaySettingsFileTest, RichFileLoadsEveryDisplayAndIdentity) {
    DisplaySettings section(&loadFixture("display-rich.xml"));
    ASSERT_TRUE(section.load());
    EXPECT_EQ(section.getPrimaryId(), 20);
    expectDisplays(section, {
        makeDisplay(10, "Left panel", 30, -0.5f, 1.25f, -2, 0.0001f, 0.521f, 0.293f),
        makeDisplay(20, "Centre \"main\" <1>", 0, 0, 0, 0, 0, 1920, 1080),
        makeDisplay(-1, "", -90, 45, 100, 200, -300, 0.000001f, 12345.678711f),
    });
    expectIdentities(section, {{"ABC1234", "first panel"}, {"XYZ0001", ""}});
}

TEST_F(DisplaySettingsFileTest, FailedWriteKeepsTheDirtyFlag) {
    // A document named after a folder cannot be written as a file.
    TiXmlDocument unwritable(root.c_str());
    // The document starts without elements, so save has to create the path down to the display
    // before the attempt to write it fails.
    DisplaySettings section(&unwritable);
    ASSERT_TRUE(section.addDisplay(makeDisplay(1, "one")));
    EXPECT_FALSE(section.save());
    // The change has not reached the disk, so the section must go on reporting it and a later save
    // can be tried.
    EXPECT_TRUE(section.isDirty());
    // The rebuilt element stays in the document.
    const TiXmlElement* display = TiXmlHandle(&unwritable)
                                      .FirstChild("Settings").FirstChild("Hardware")
                                      .FirstChild("Displays").FirstChild("Display").ToElement();
    ASSERT_NE(display, nullptr);
    EXPECT_STREQ(display->Attribute("name"), "one");
}

TEST_F(DisplaySettingsFileTest, SettingsHandsOutTheLoadedSection) {
    // Put in place before Settings is constructed, because the test relies on the section being
    // loaded when it is handed out.
    putFile(userFile(), test::readFile(dataFile("display-rich.xml")));
    Settings settings(true);
    // The cast fits the type constant passed in the same call. Nothing here deletes the section.
    auto* section = static_cast<DisplaySettings*>(settings.getSettings(SettingsBase::TYPE_DISPLAY));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->getNumDisplays(), 3u);
    // Display 20 is also the primary one in this file; that does not protect it from being
    // removed.
    ASSERT_TRUE(section->removeDisplayById(20));
    ASSERT_TRUE(section->save());

    // Reads the file again through a second Settings object. Two displays must be left, and both
    // identities must have survived a save that rewrites the displays.
    Settings again(true);
    auto* reread = static_cast<DisplaySettings*>(again.getSettings(SettingsBase::TYPE_DISPLAY));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->getNumDisplays(), 2u);
    EXPECT_EQ(reread->getNumDisplayEdids(), 2u);
    EXPECT_TRUE(reread->isManufacturerCodeModelNumberValidTervoxDisplay("XYZ", "0001"));
}

}  // namespace
}  // namespace internal
}  // namespace tervox

namespace tervox {
namespace internal {
namespace {

// Lookups by id against a plain scan of the same list, after every kind of change: the
// first display of an id wins, also where a loaded file repeats ids, and the identity
// check after each load.
TEST(DisplaySettings, LookupsByIdFollowEveryChangeAsAScanWould) {
    // More displays than a scanned list holds, with repeated ids: erases then meet an
    // index whose keys repeat, and, once the repeats are gone, one whose keys do not.
    std::string displays =
        "<Display id='3' name='a'/><Display id='5' name='b'/><Display id='3' name='c'/>"
        "<Display id='7' name='d'/><Display id='5' name='e'/>";
    // Fifteen more ids, 10 to 24. With the five displays before and the repeated 12 after them the
    // list has 21 entries, in which 3, 5 and 12 occur twice.
    for (int id = 10; id < 25; ++id) displays += "<Display id='" + std::to_string(id) + "' name='f'/>";
    displays += "<Display id='12' name='g'/>";
    auto document = parse(
        ("<Settings><Hardware><Displays>" + displays +
         "</Displays><DisplayTervoxEdids><DisplayTervoxEdid string='ABC1234'/>"
         "<DisplayTervoxEdid string='XYZ0001'/><DisplayTervoxEdid string='TOOLONG8'/>"
         "</DisplayTervoxEdids></Hardware></Settings>"));
    DisplaySettings section(document.get());
    // The reference for all checks: a plain vector that goes through the same changes as the
    // section and is searched from front to back.
    std::vector<DisplayData> model;
    // Loads the section and rebuilds the reference from it by index, so that lookups by id are
    // measured against lookups by index. As the document is never saved, each reload brings the
    // repeated ids back.
    auto reload = [&] {
        ASSERT_TRUE(section.load());
        model.clear();
        for (unsigned int i = 0; i < section.getNumDisplays(); ++i) {
            model.emplace_back();
            section.getDisplayByIndex(i, model.back());
        }
    };
    // Returns the place of the first display with this id, or -1; the signed type is needed for
    // that answer.
    auto scan = [&](int id) -> long {
        for (std::size_t i = 0; i < model.size(); ++i)
            if (model[i].id == id) return long(i);
        return -1;
    };
    reload();
    // A fixed seed, with the numbers used directly and not through a distribution, gives the same
    // sequence on every platform, so a reported step can be reached again.
    std::mt19937 random(7u);
    // Long enough lists for the index, short ones that are scanned, and the way between.
    for (int step = 0; step < 4000; ++step) {
        // Ids from 0 to 39 cover those in the file and leave enough others for additions and
        // misses; the probes below go through the same range.
        const int id = int(random() % 40);
        const std::string what = "step " + std::to_string(step) + " id " + std::to_string(id);
        const unsigned int choice = unsigned(random() % 7);
        // In the first half of each thousand steps a 6 counts as an addition, which gives
        // additions two chances in seven; in the second half they have one. Removals have two
        // throughout, so the list tends to be longer in the first half and to shrink in the
        // second.
        switch (step % 1000 < 500 && choice == 6 ? 0 : choice) {
        case 0: {
            const bool fresh = scan(id) < 0;
            EXPECT_EQ(section.addDisplay(makeDisplay(id, "added")), fresh) << what;
            if (fresh) model.push_back(makeDisplay(id, "added"));
            break;
        }
        case 1: {
            // One more than the last index can come up, so the refusal just past the end is tested
            // along with valid removals.
            const unsigned int index = model.empty() ? 0 : unsigned(random() % (model.size() + 1));
            EXPECT_EQ(section.removeDisplayByIndex(index), index < model.size()) << what;
            if (index < model.size()) model.erase(model.begin() + index);
            break;
        }
        case 2: {
            const long at = scan(id);
            EXPECT_EQ(section.removeDisplayById(id), at >= 0) << what;
            if (at >= 0) model.erase(model.begin() + at);
            break;
        }
        case 3: {
            // An empty list has nothing to replace, and the remainder by its size would be a
            // division by zero.
            if (model.empty()) break;
            const unsigned int index = unsigned(random() % model.size());
            // Allowed if the place already has this id, even when it is repeated elsewhere, or if
            // no display has it.
            const bool allowed = model[index].id == id || scan(id) < 0;
            EXPECT_EQ(section.setDisplayByIndex(index, makeDisplay(id, "set")), allowed) << what;
            if (allowed) model[index] = makeDisplay(id, "set");
            break;
        }
        case 4:
            // Happens in roughly one step in 140, so there is time for many changes between two
            // reloads.
            if (random() % 20 == 0) reload();
            break;
        default:
            break;
        }
        // Looks up every id in use after each step, not just the one changed: an erase moves all
        // displays behind it, and an outdated position would show up at one of those.
        for (int probe = 0; probe < 40; ++probe) {
            DisplayData found;
            const long at = scan(probe);
            // Stops at the first mismatch, since further steps on two lists that differ would only
            // repeat the failure.
            ASSERT_EQ(section.getDisplayById(unsigned(probe), found), at >= 0) << what << " probe " << probe;
            if (at >= 0) expectDisplay(found, model[std::size_t(at)], what);
        }
    }
    // The identities came with the same loads. "TOOLONG8" is listed but has eight characters, so
    // it is refused.
    EXPECT_TRUE(section.isManufacturerCodeModelNumberValidTervoxDisplay("ABC", "1234"));
    EXPECT_TRUE(section.isManufacturerCodeModelNumberValidTervoxDisplay("XYZ000", "1"));
    EXPECT_FALSE(section.isManufacturerCodeModelNumberValidTervoxDisplay("TOOLONG", "8"));
    EXPECT_FALSE(section.isManufacturerCodeModelNumberValidTervoxDisplay("ABC", "123"));
    // A copy keeps its own lists and indexes.
    DisplaySettings copy(section);
    // The id 100 lies outside the range used above, so no earlier step can have put it into either
    // list.
    copy.addDisplay(makeDisplay(100, "only in the copy"));
    DisplayData found;
    EXPECT_TRUE(copy.getDisplayById(100, found));
    EXPECT_FALSE(section.getDisplayById(100, found));
}

}  // namespace
}  // namespace internal
}  // namespace tervox

namespace tervox {
namespace internal {
namespace {

// A save after changes writes the displays in place where they kept their form; the file
// must hold what a save into an emptied "Displays" writes.
TEST_F(DisplaySettingsFileTest, SavesInPlaceWriteWhatARebuildWrites) {
    // The text of the file before a save touches it, parsed again for each comparison.
    const std::string original = test::readFile(dataFile("display-rich.xml"));
    DisplaySettings section(&loadFixture("display-rich.xml"));
    ASSERT_TRUE(section.load());
    // Saves the section, then builds the expected file from the same records by another route:
    // every display is added to a document whose list is empty, so no element can be reused. The
    // two files must match byte for byte.
    auto expectRebuiltBytes = [&](const std::string& what) {
        ASSERT_TRUE(section.save()) << what;
        // The same records saved into a copy of the file whose "Displays" is emptied.
        const std::string path = root + "/rebuilt.xml";
        // The path given here only names the file that save will write; the content comes from
        // Parse.
        TiXmlDocument emptied(path.c_str());
        emptied.Parse(original.c_str());
        // Removes the displays but keeps the element and its attributes, so its place among its
        // neighbours stays the same.
        emptied.FirstChildElement("Settings")->FirstChildElement("Hardware")->FirstChildElement("Displays")->Clear();
        DisplaySettings rebuilt(&emptied);
        // Loaded first so that the section has the identities of the file and an empty display
        // list to add to.
        ASSERT_TRUE(rebuilt.load());
        rebuilt.setPrimaryId(section.getPrimaryId());
        for (unsigned int i = 0; i < section.getNumDisplays(); ++i) {
            DisplayData display;
            section.getDisplayByIndex(i, display);
            // An id already present would be refused, so the displays used in this test must have
            // distinct ids.
            ASSERT_TRUE(rebuilt.addDisplay(display));
        }
        ASSERT_TRUE(rebuilt.save());
        EXPECT_EQ(written(), test::readFile(path)) << what;
    };
    expectRebuiltBytes("as loaded");
    // The id and the number of displays stay the same, so only the values in existing elements
    // have to change.
    ASSERT_TRUE(section.setDisplayByIndex(1, makeDisplay(20, "renamed & moved", 1, 2, 3, 4, 5, 6, 7)));
    section.setPrimaryId(10);
    expectRebuiltBytes("values changed");
    ASSERT_TRUE(section.addDisplay(makeDisplay(30, "added at the end", 9, 9, 9, 9, 9, 9, 9)));
    expectRebuiltBytes("one more");
    // Each remaining display moves up by one, so the elements in the document have to take the
    // values of the display that now stands in their place.
    ASSERT_TRUE(section.removeDisplayByIndex(0));
    expectRebuiltBytes("the first removed");
    TiXmlElement* list =
        document->FirstChildElement("Settings")->FirstChildElement("Hardware")->FirstChildElement("Displays");
    // A foreign attribute on a display and a comment in the list are not part of the records. The
    // rebuilt file has neither, so save must drop both.
    list->FirstChildElement("Display")->SetAttribute("foreign", "x");
    list->LinkEndChild(new TiXmlComment("foreign"));
    expectRebuiltBytes("foreign content in the element");
    // The list becomes shorter at its end, and the element left over there must not stay in the
    // file.
    ASSERT_TRUE(section.removeDisplayByIndex(section.getNumDisplays() - 1));
    expectRebuiltBytes("the last removed");
}

// Long lists: every display and every identity must come in file order with its own
// values, also past a foreign element and a comment in the middle of the list.
TEST_F(DisplaySettingsFileTest, LongListsLoadEveryRecordInFileOrder) {
    std::string xml = "<Settings><Hardware><DisplayTervoxEdids>";
    std::vector<std::pair<std::string, std::string>> identities;
    for (int i = 0; i < 1500; ++i) {
        // Holds "T", six digits and the terminator. The seven characters are also the length the
        // identity check asks for.
        char code[8];
        std::snprintf(code, sizeof code, "T%06d", i);
        identities.emplace_back(code, "comment " + std::to_string(i));
        xml += "<DisplayTervoxEdid string=\"" + identities.back().first + "\" comment=\"" +
               identities.back().second + "\" />";
    }
    xml += "</DisplayTervoxEdids><Displays primary_id=\"7\">";
    std::vector<DisplayData> displays;
    // The ids run 0, 3, 6 up to 9000, so an id is never equal to its index except for the first
    // display, and a mix-up of the two would be noticed.
    for (int i = 0; i < 3001; ++i) {
        // Whole numbers, quarters and halves of this size are exact both as float and with six
        // decimals, so reading them back loses nothing.
        const float f = float(i);
        displays.push_back(makeDisplay(i * 3, ("display " + std::to_string(i)).c_str(), f, -f, f / 4, 1, 2, f + 0.5f, 3));
        // Valid until the next push_back, which may move the records; it is used only within this
        // turn.
        const DisplayData& d = displays.back();
        char values[256];
        std::snprintf(values, sizeof values,
                      "<Angle x=\"%f\" y=\"%f\" /><Offset x=\"%f\" y=\"%f\" z=\"%f\" />"
                      "<Size width=\"%f\" height=\"%f\" />",
                      d.angle[0], d.angle[1], d.offset[0], d.offset[1], d.offset[2], d.width, d.height);
        xml += "<Display id=\"" + std::to_string(d.id) + "\" name=\"" + d.name + "\">" + values + "</Display>";
        // Placed after the display with index 2000, so a loader that stopped or lost count at a
        // foreign node would miss the last thousand displays.
        if (i == 2000) xml += "<Other /><!-- not a display -->";
    }
    xml += "</Displays></Hardware></Settings>";
    std::unique_ptr<TiXmlDocument> document = parse(xml);
    DisplaySettings section(document.get());
    ASSERT_TRUE(section.load());
    expectDisplays(section, displays);
    expectIdentities(section, identities);
    // Joins to "T001499", the last of the 1500 identities.
    EXPECT_TRUE(section.isManufacturerCodeModelNumberValidTervoxDisplay("T00", "1499"));
    DisplayData found{};
    // Display 2999 has the id 8997 and lies behind the foreign nodes, so the lookup must count
    // displays and not child nodes.
    ASSERT_TRUE(section.getDisplayById(2999 * 3, found));
    expectDisplay(found, displays[2999], "by id");
}

}  // namespace
}  // namespace internal
}  // namespace tervox
