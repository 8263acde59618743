// Tests of ControlPanelSettings: defaults, the setters' dirty rules, the mode texts, what
// load reads from the file, and what save writes into it.
#include <tervox/ControlPanelSettings.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <tervox/Settings.h>

#include "TestUtil.h"

namespace tervox {
namespace internal {
namespace {

using Point = ControlPanelSettings::IntegerPoint;
using Mode = ControlPanelSettings::LocationMode;

using test::dataFile;

// Compares both coordinates without stopping, so one run shows whether x, y or both are wrong; the
// text in what tells which point it was.
void expectPoint(const Point& actual, int x, int y, const std::string& what) {
    EXPECT_EQ(actual.x, x) << what;
    EXPECT_EQ(actual.y, y) << what;
}

// A document in memory, parsed from `xml`; it is never written.
std::unique_ptr<TiXmlDocument> parse(const std::string& xml) {
    // The caller owns the document while a section gets the bare pointer, so the returned object
    // must be kept alive as long as a section reads from it.
    std::unique_ptr<TiXmlDocument> document(new TiXmlDocument());
    document->Parse(xml.c_str());
    return document;
}

// Gives the tests that work with files a suite name of their own; the documents, folders and
// written text they use come from the base class.
class ControlPanelSettingsFileTest : public test::SectionFileTest {};

TEST(ControlPanelSettings, DefaultsOfANewSection) {
    ControlPanelSettings section(nullptr);
    expectPoint(section.getSize(), 0, 0, "size");
    expectPoint(section.getLocation(), 0, 0, "location");
    EXPECT_EQ(section.getLocationMode(), ControlPanelSettings::LOCATION_MODE_CENTER);
    EXPECT_FALSE(section.isDirty());
    // There are no defaults to load for this section, so the call reports false even though the
    // values above are already the defaults.
    EXPECT_FALSE(section.loadFromDefault());
}

TEST(ControlPanelSettings, WithoutDocumentLoadAndSaveFail) {
    ControlPanelSettings section(nullptr);
    // A value other than the default, so that the checks below can tell whether a failed load or
    // save resets the size or clears the dirty flag.
    section.setSize({3, 4});
    EXPECT_FALSE(section.load());
    EXPECT_FALSE(section.save());
    expectPoint(section.getSize(), 3, 4, "size");
    EXPECT_TRUE(section.isDirty());
}

// Each row applies one setter to a new section and checks both the stored value and the dirty
// flag. Values are stored as given, negative and extreme ones and an unknown mode included.
TEST(ControlPanelSettings, SettersMarkDirtyOnlyOnChange) {
    struct Row {
        const char* name;
        std::function<void(ControlPanelSettings&)> set;
        std::function<bool(const ControlPanelSettings&)> check;
        // Expected flag after the single call: false where the value set equals the default.
        bool dirty;
    };
    // Builds a check for a row. The coordinates are captured by value because the check runs long
    // after this call has returned.
    auto sizeIs = [](int x, int y) {
        return [x, y](const ControlPanelSettings& s) { return s.getSize().x == x && s.getSize().y == y; };
    };
    auto locationIs = [](int x, int y) {
        return [x, y](const ControlPanelSettings& s) {
            return s.getLocation().x == x && s.getLocation().y == y;
        };
    };
    // The mode is taken as an int so that numbers without an enumerator, such as 7, can be
    // compared too.
    auto modeIs = [](int mode) {
        return [mode](const ControlPanelSettings& s) { return s.getLocationMode() == mode; };
    };
    // A new section has size and location 0, 0 and mode center, so the "same" rows set exactly
    // that. The rows that change one coordinate show that a difference in either x or y is enough
    // to mark the section dirty.
    const std::vector<Row> rows = {
        {"setSize, same", [](ControlPanelSettings& s) { s.setSize({0, 0}); }, sizeIs(0, 0), false},
        {"setSize, new y", [](ControlPanelSettings& s) { s.setSize({0, 5}); }, sizeIs(0, 5), true},
        {"setSize, new x", [](ControlPanelSettings& s) { s.setSize({-5, 0}); }, sizeIs(-5, 0), true},
        {"setLocation, same", [](ControlPanelSettings& s) { s.setLocation({0, 0}); }, locationIs(0, 0), false},
        {"setLocation, new y", [](ControlPanelSettings& s) { s.setLocation({0, INT_MIN}); },
         locationIs(0, INT_MIN), true},
        {"setLocation, new x", [](ControlPanelSettings& s) { s.setLocation({INT_MAX, 0}); },
         locationIs(INT_MAX, 0), true},
        {"setLocationMode, same",
         [](ControlPanelSettings& s) { s.setLocationMode(ControlPanelSettings::LOCATION_MODE_CENTER); },
         modeIs(ControlPanelSettings::LOCATION_MODE_CENTER), false},
        {"setLocationMode, point",
         [](ControlPanelSettings& s) { s.setLocationMode(ControlPanelSettings::LOCATION_MODE_POINT); },
         modeIs(ControlPanelSettings::LOCATION_MODE_POINT), true},
        {"setLocationMode, none",
         [](ControlPanelSettings& s) { s.setLocationMode(ControlPanelSettings::LOCATION_MODE_NONE); },
         modeIs(-1), true},
        {"setLocationMode, 7", [](ControlPanelSettings& s) { s.setLocationMode(static_cast<Mode>(7)); },
         modeIs(7), true},
    };
    // A new section for each row: a dirty flag raised by one setter would otherwise hide what the
    // next one does.
    for (const Row& row : rows) {
        ControlPanelSettings section(nullptr);
        row.set(section);
        EXPECT_TRUE(row.check(section)) << row.name;
        EXPECT_EQ(section.isDirty(), row.dirty) << row.name;
    }
}

TEST(ControlPanelSettings, ModeTextsAreComparedExactly) {
    struct Row {
        std::string attribute;  // the "mode" attribute as written in the file; empty: none
        int expected;           // read over LOCATION_MODE_POINT
    };
    // Only the exact texts "point" and "center" are recognised. Other case, surrounding blanks, an
    // empty text or a number give LOCATION_MODE_NONE, whereas an absent attribute leaves the mode
    // as it was before the load.
    const std::vector<Row> rows = {
        {"mode=\"point\"", ControlPanelSettings::LOCATION_MODE_POINT},
        {"mode=\"center\"", ControlPanelSettings::LOCATION_MODE_CENTER},
        {"mode=\"Point\"", ControlPanelSettings::LOCATION_MODE_NONE},
        {"mode=\"CENTER\"", ControlPanelSettings::LOCATION_MODE_NONE},
        {"mode=\" point\"", ControlPanelSettings::LOCATION_MODE_NONE},
        {"mode=\"center \"", ControlPanelSettings::LOCATION_MODE_NONE},
        {"mode=\"centre\"", ControlPanelSettings::LOCATION_MODE_NONE},
        {"mode=\"\"", ControlPanelSettings::LOCATION_MODE_NONE},
        {"mode=\"0\"", ControlPanelSettings::LOCATION_MODE_NONE},
        {"mode=\"" + std::string(127, 'p') + "\"", ControlPanelSettings::LOCATION_MODE_NONE},
        // 128 and 4000 characters: no mode, and nothing written past a field.
        {"mode=\"point" + std::string(123, ' ') + "\"", ControlPanelSettings::LOCATION_MODE_NONE},
        {"mode=\"" + std::string(4000, 'c') + "\"", ControlPanelSettings::LOCATION_MODE_NONE},
        {"", ControlPanelSettings::LOCATION_MODE_POINT},  // no "mode": kept
    };
    for (const Row& row : rows) {
        // Cut to 40 characters so that the row with 4000 of them does not flood a failure message.
        const std::string name = row.attribute.substr(0, 40);
        // The x beside the mode shows that an unknown mode does not keep the rest of the element
        // from being read.
        auto document = parse("<Settings><Software><ControlPanel><Location " + row.attribute +
                              " x=\"1\" /></ControlPanel></Software></Settings>");
        ControlPanelSettings section(document.get());
        // Point differs from the default, so the last row can tell a kept mode from a reset one.
        // The call also makes the section dirty, which gives the check for a clean section after
        // load its meaning.
        section.setLocationMode(ControlPanelSettings::LOCATION_MODE_POINT);
        ASSERT_TRUE(section.load()) << name;
        EXPECT_EQ(section.getLocationMode(), row.expected) << name;
        EXPECT_EQ(section.getLocation().x, 1) << name;
        EXPECT_FALSE(section.isDirty()) << name;
    }
}

// A copy takes over the document pointer, the values and the dirty flag; later changes to one
// section's values do not reach the other.
TEST(ControlPanelSettings, CopySharesTheDocumentAndOwnsItsValues) {
    auto document = parse("<Settings><Software><ControlPanel><Size x=\"9\" y=\"8\" />"
                          "</ControlPanel></Software></Settings>");
    ControlPanelSettings section(document.get());
    // The document has no Location, so this value lives in the section alone and can reach the
    // copies only by being copied.
    section.setLocation({1, 2});
    ControlPanelSettings copy(section);
    EXPECT_TRUE(copy.isDirty());
    // Changed after the copy was made: had the two shared their values, the copy would now show 3,
    // 4.
    section.setLocation({3, 4});
    expectPoint(copy.getLocation(), 1, 2, "copy keeps its own location");

    // Starts without a document, so the load below can succeed only if the assignment brought the
    // pointer along.
    ControlPanelSettings assigned(nullptr);
    assigned = copy;
    EXPECT_TRUE(assigned.load());
    expectPoint(assigned.getSize(), 9, 8, "assigned reads the same document");
    expectPoint(assigned.getLocation(), 1, 2, "no Location element: kept");
}

TEST_F(ControlPanelSettingsFileTest, LoadReadsEveryValue) {
    ControlPanelSettings section(&loadFixture("controlpanel-full.xml"));
    // Makes the section dirty with a size the file does not hold, so both the new size and the
    // cleared flag must come from load.
    section.setSize({1, 1});
    // The reference is taken before load and read after it: load has to write into the same point,
    // since a caller may hold on to this reference.
    const Point& size = section.getSize();
    ASSERT_TRUE(section.load());
    expectPoint(size, 1280, -720, "size, through the reference taken before");
    // The ends of the int range must come through the text of the file unchanged.
    expectPoint(section.getLocation(), INT_MAX, INT_MIN, "location");
    EXPECT_EQ(section.getLocationMode(), ControlPanelSettings::LOCATION_MODE_POINT);
    EXPECT_FALSE(section.isDirty());
}

// Each coordinate is read on its own: one that is absent or has no leading number keeps its
// earlier value, and load still succeeds and clears the dirty flag.
TEST_F(ControlPanelSettingsFileTest, LoadOfMissingAndMalformedValues) {
    ControlPanelSettings section(&loadFixture("controlpanel-partial.xml"));
    // Four different numbers, none of them zero, so that a kept coordinate cannot be mistaken for
    // a reset or swapped one.
    section.setSize({10, 20});
    section.setLocation({30, 40});
    section.setLocationMode(ControlPanelSettings::LOCATION_MODE_POINT);
    ASSERT_TRUE(section.load());
    expectPoint(section.getSize(), 640, 20, "size: \"tall\" keeps y");
    expectPoint(section.getLocation(), 30, 12, "location: no x, \" 12abc\" reads 12");
    EXPECT_EQ(section.getLocationMode(), ControlPanelSettings::LOCATION_MODE_POINT);
    EXPECT_FALSE(section.isDirty());

    // A ControlPanel without Size and Location keeps both.
    auto bare = parse("<Settings><Software><ControlPanel /></Software></Settings>");
    ControlPanelSettings other(bare.get());
    other.setSize({5, 6});
    ASSERT_TRUE(other.load());
    expectPoint(other.getSize(), 5, 6, "no Size");
    EXPECT_FALSE(other.isDirty());
}

// Without the ControlPanel element load returns false and touches neither the values nor the dirty
// flag, so a change not yet saved remains marked.
TEST_F(ControlPanelSettingsFileTest, LoadWithoutControlPanelChangesNothing) {
    ControlPanelSettings section(&loadFixture("controlpanel-none.xml"));
    section.setLocation({7, 7});
    EXPECT_FALSE(section.load());
    expectPoint(section.getSize(), 0, 0, "size");
    expectPoint(section.getLocation(), 7, 7, "location");
    EXPECT_TRUE(section.isDirty());
}

// Pins the exact text: the missing parents are created, Size comes before Location, and mode
// before x and y. The mode was never set, so the default is written as "center".
TEST_F(ControlPanelSettingsFileTest, SaveIntoARootOnlyDocumentWritesTheSubtreeInOrder) {
    ControlPanelSettings section(&rootOnly());
    section.setSize({1920, -1});
    section.setLocation({-30, 40});
    ASSERT_TRUE(section.save());
    EXPECT_FALSE(section.isDirty());
    EXPECT_EQ(written(),
              "<Settings>\n"
              "    <Software>\n"
              "        <ControlPanel>\n"
              "            <Size x=\"1920\" y=\"-1\" />\n"
              "            <Location mode=\"center\" x=\"-30\" y=\"40\" />\n"
              "        </ControlPanel>\n"
              "    </Software>\n"
              "</Settings>\n");
}

// The file knows two texts, so a mode that is not point, be it none or an unknown number, is
// written as "center".
TEST_F(ControlPanelSettingsFileTest, ModesAreWrittenAsCenterOrPoint) {
    struct Row {
        int mode;
        const char* text;
    };
    const std::vector<Row> rows = {
        {ControlPanelSettings::LOCATION_MODE_CENTER, "center"},
        {ControlPanelSettings::LOCATION_MODE_POINT, "point"},
        {ControlPanelSettings::LOCATION_MODE_NONE, "center"},
        {7, "center"},
    };
    for (const Row& row : rows) {
        // Each row starts from a document with nothing but its root, so the text checked was
        // created by this save and not left by the row before.
        ControlPanelSettings section(&rootOnly());
        section.setLocationMode(static_cast<Mode>(row.mode));
        ASSERT_TRUE(section.save()) << row.mode;
        // A TiXmlHandle passes null along when a step finds no child, so a missing element shows
        // up in the check below and not as a crash on the way.
        const TiXmlElement* location = TiXmlHandle(document.get())
                                           .FirstChild("Settings").FirstChild("Software")
                                           .FirstChild("ControlPanel").FirstChild("Location")
                                           .ToElement();
        ASSERT_NE(location, nullptr) << row.mode;
        EXPECT_STREQ(location->Attribute("mode"), row.text) << row.mode;
    }
}

// Loading a misspelled mode and saving it again does not bring the old text back: "Point" reads as
// none, and none is written as "center".
TEST_F(ControlPanelSettingsFileTest, AMisspelledModeLoadsAsNoneAndSavesAsCenter) {
    auto& doc = rootOnly();
    ControlPanelSettings writer(&doc);
    writer.setLocationMode(ControlPanelSettings::LOCATION_MODE_POINT);
    ASSERT_TRUE(writer.save());
    // Edits the document in memory, after the save has created the Location element; without that
    // save the handle would yield null here.
    TiXmlHandle(&doc).FirstChild("Settings").FirstChild("Software").FirstChild("ControlPanel")
        .FirstChild("Location").ToElement()->SetAttribute("mode", "Point");

    // A second section on the same document, so the mode it reports comes from the edited
    // attribute and not from what the writer remembers.
    ControlPanelSettings section(&doc);
    ASSERT_TRUE(section.load());
    EXPECT_EQ(section.getLocationMode(), ControlPanelSettings::LOCATION_MODE_NONE);
    ASSERT_TRUE(section.save());
    EXPECT_NE(written().find("<Location mode=\"center\" x=\"0\" y=\"0\" />"), std::string::npos)
        << written();
}

// Save changes the values of known attributes where they stand. The order of elements and
// attributes, the comment and the unknown parts ("theme", "monitor", Note, Other) must come out as
// they were loaded.
TEST_F(ControlPanelSettingsFileTest, SaveOverwritesInPlaceAndKeepsEverythingElse) {
    ControlPanelSettings section(&loadFixture("controlpanel-full.xml"));
    ASSERT_TRUE(section.load());
    section.setSize({3, 4});
    section.setLocationMode(ControlPanelSettings::LOCATION_MODE_CENTER);
    ASSERT_TRUE(section.save());
    EXPECT_EQ(written(),
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
              "<Settings version=\"7\">\n"
              "    <!-- written by hand -->\n"
              "    <Software>\n"
              "        <ControlPanel theme=\"dark\">\n"
              "            <Location y=\"-2147483648\" mode=\"center\" x=\"2147483647\" monitor=\"2\" />\n"
              "            <Note>kept</Note>\n"
              "            <Size x=\"3\" y=\"4\" />\n"
              "        </ControlPanel>\n"
              "        <Other value=\"1\" />\n"
              "    </Software>\n"
              "    <User ipd=\"0.070000\" />\n"
              "</Settings>\n");
}

TEST_F(ControlPanelSettingsFileTest, FailedWriteKeepsTheDirtyFlag) {
    // A document named after a folder cannot be written as a file.
    TiXmlDocument unwritable(root.c_str());
    // The document has no elements yet, so save has to create the whole path before it tries to
    // write.
    ControlPanelSettings section(&unwritable);
    section.setSize({11, 12});
    // Fails at the writing step, when the values are already in the document; the check of "11"
    // below relies on that order.
    EXPECT_FALSE(section.save());
    // The flag stays set because the change has not reached the disk, and a caller can see that a
    // save is still due.
    EXPECT_TRUE(section.isDirty());
    const TiXmlElement* size = TiXmlHandle(&unwritable).FirstChild("Settings").FirstChild("Software")
                                   .FirstChild("ControlPanel").FirstChild("Size").ToElement();
    ASSERT_NE(size, nullptr);
    EXPECT_STREQ(size->Attribute("x"), "11");
}

TEST_F(ControlPanelSettingsFileTest, SettingsHandsOutTheLoadedSection) {
    // The file has to be in place before Settings is constructed, since the test never calls load
    // itself.
    putFile(userFile(), test::readFile(dataFile("controlpanel-full.xml")));
    Settings settings(true);
    // The section comes back as its base type; the cast is right only for the type constant asked
    // for in the same call. The test does not delete it.
    auto* section = static_cast<ControlPanelSettings*>(settings.getSettings(SettingsBase::TYPE_CONTROL_PANEL));
    ASSERT_NE(section, nullptr);
    expectPoint(section->getSize(), 1280, -720, "size");
    section->setLocationMode(ControlPanelSettings::LOCATION_MODE_CENTER);
    ASSERT_TRUE(section->save());

    // A second Settings object, so the new mode has to come back through the file and not from the
    // section changed above.
    Settings again(true);
    auto* reread = static_cast<ControlPanelSettings*>(again.getSettings(SettingsBase::TYPE_CONTROL_PANEL));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->getLocationMode(), ControlPanelSettings::LOCATION_MODE_CENTER);
    EXPECT_FALSE(reread->isDirty());
}

// No user file is put in place here: the section is handed out all the same, never null, with its
// default values and not dirty.
TEST_F(ControlPanelSettingsFileTest, SettingsWithoutAFileHandsOutTheDefaults) {
    Settings settings(true);
    auto* section = static_cast<ControlPanelSettings*>(settings.getSettings(SettingsBase::TYPE_CONTROL_PANEL));
    ASSERT_NE(section, nullptr);
    expectPoint(section->getSize(), 0, 0, "size");
    EXPECT_EQ(section->getLocationMode(), ControlPanelSettings::LOCATION_MODE_CENTER);
    EXPECT_FALSE(section->isDirty());
}

}  // namespace
}  // namespace internal
}  // namespace tervox
