// Tests of CalibrationSettings: defaults, the setters' dirty and range rules, what load
// reads from the file, and what save writes into it.
#include <tervox/CalibrationSettings.h>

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

using SensorData = CalibrationSettings::SensorData;

using test::dataFile;

// The three values are checked with EXPECT rather than ASSERT, so one failure still reports the
// others. `what` tells which sensor or table row was being checked.
void expectSensor(const SensorData& actual, int exposure, int illumination, int threshold,
                  const std::string& what) {
    EXPECT_EQ(actual.exposure, exposure) << what;
    EXPECT_EQ(actual.illumination, illumination) << what;
    EXPECT_EQ(actual.threshold, threshold) << what;
}

// Wraps the getter that fills an output argument, so a test can pass the values straight to
// expectSensor. The result is a copy and does not follow later changes of the section.
SensorData stylusOf(const CalibrationSettings& section) {
    SensorData data;
    section.getStylusSensorData(data);
    return data;
}

SensorData glassesOf(const CalibrationSettings& section) {
    SensorData data;
    section.getGlassesSensorData(data);
    return data;
}

// A document in memory, parsed from `xml`; it is never written.
std::unique_ptr<TiXmlDocument> parse(const std::string& xml) {
    // The caller has to keep the returned pointer alive as long as a section uses the document,
    // since sections are given the bare pointer.
    std::unique_ptr<TiXmlDocument> document(new TiXmlDocument());
    document->Parse(xml.c_str());
    return document;
}

// A section over a document whose algorithm is `algorithm`, loaded (so not dirty).
struct LoadedSection {
    // The name is pasted into the XML unescaped, so it must not contain quotes or markup
    // characters. Going through a document, and not through the setter, lets a test start from a
    // spelling the setter would not store, such as lower-case "heuristic".
    explicit LoadedSection(const std::string& algorithm)
        : document(parse("<Settings><Hardware><Calibration><Stylus algorithm=\"" + algorithm +
                         "\"/></Calibration></Hardware></Settings>")),
          section(document.get()) {
        // Loading leaves the section clean, so a dirty flag seen later comes from the call under
        // test.
        section.load();
    }
    // The document has to be declared before the section: members are initialized in declaration
    // order, and the section's initializer uses the document's pointer. The order also makes the
    // section go first on destruction.
    std::unique_ptr<TiXmlDocument> document;
    CalibrationSettings section;
};

// The file tests use this fixture for fixture documents, for a document holding just the root, and
// for reading back what was written. The plain TEST cases above and below work in memory.
class CalibrationSettingsFileTest : public test::SectionFileTest {};

TEST(CalibrationSettings, DefaultsOfANewSection) {
    // A section can be built without a document; it then holds its defaults and is clean.
    CalibrationSettings section(nullptr);
    EXPECT_FALSE(section.isAuto());
    EXPECT_FALSE(section.isClientPinging());
    EXPECT_EQ(section.getRate(), -2);
    EXPECT_STREQ(section.getStylusAlgorithm(), "KALMAN");
    expectSensor(stylusOf(section), 7, 0, 200, "stylus");
    expectSensor(glassesOf(section), 25, 15, 200, "glasses");
    EXPECT_FALSE(section.isDirty());
    // There is no default source to load from, and the call reports that by returning false.
    EXPECT_FALSE(section.loadFromDefault());
}

TEST(CalibrationSettings, WithoutDocumentLoadAndSaveFail) {
    CalibrationSettings section(nullptr);
    // The rate is changed first so that the failed calls have something to damage: afterwards both
    // the value 10 and the dirty flag must still be there.
    section.setRate(10);
    EXPECT_FALSE(section.load());
    EXPECT_FALSE(section.save());
    EXPECT_EQ(section.getRate(), 10);
    EXPECT_TRUE(section.isDirty());
}

TEST(CalibrationSettings, SwitchAndRateSettersMarkDirtyOnEveryCall) {
    // Each row pairs a setter call with a check of the value it should leave behind.
    struct Row {
        const char* name;
        std::function<void(CalibrationSettings&)> set;
        std::function<bool(const CalibrationSettings&)> check;
    };
    // The rows marked unchanged set a value the new section already has, for example -2 for the
    // rate. They still expect a dirty section, because these setters do not compare with the old
    // value.
    const std::vector<Row> rows = {
        {"setAuto(false), unchanged", [](CalibrationSettings& s) { s.setAuto(false); },
         [](const CalibrationSettings& s) { return !s.isAuto(); }},
        {"setAuto(true)", [](CalibrationSettings& s) { s.setAuto(true); },
         [](const CalibrationSettings& s) { return s.isAuto(); }},
        {"setClientPinging(false), unchanged", [](CalibrationSettings& s) { s.setClientPinging(false); },
         [](const CalibrationSettings& s) { return !s.isClientPinging(); }},
        {"setClientPinging(true)", [](CalibrationSettings& s) { s.setClientPinging(true); },
         [](const CalibrationSettings& s) { return s.isClientPinging(); }},
        {"setRate(-2), unchanged", [](CalibrationSettings& s) { s.setRate(-2); },
         [](const CalibrationSettings& s) { return s.getRate() == -2; }},
        {"setRate(-100000), no range", [](CalibrationSettings& s) { s.setRate(-100000); },
         [](const CalibrationSettings& s) { return s.getRate() == -100000; }},
    };
    for (const Row& row : rows) {
        // Each row gets a new section, so a flag set by one row cannot make the next one pass.
        CalibrationSettings section(nullptr);
        row.set(section);
        EXPECT_TRUE(row.check(section)) << row.name;
        EXPECT_TRUE(section.isDirty()) << row.name;
    }
}

TEST(CalibrationSettings, StylusAlgorithmAcceptsTwoNamesInAnyCase) {
    // The six letters of KALMAN plus 122 spaces make 128 characters. The name begins correctly, so
    // a comparison limited to the first letters would wrongly accept it.
    const std::string tooLong = "KALMAN" + std::string(122, ' ');  // 128 characters
    struct Row {
        const char* stored;  // the name held, on a clean section
        const char* given;
        const char* expected;
        bool dirty;
    };
    // Accepted names are stored in upper case whatever the spelling given. An unknown, empty,
    // overlong or null name changes neither the stored text nor the dirty flag, and blanks are not
    // trimmed.
    const std::vector<Row> rows = {
        {"KALMAN", "heuristic", "HEURISTIC", true},
        {"KALMAN", "HeUrIsTiC", "HEURISTIC", true},
        {"KALMAN", "KALMAN", "KALMAN", true},  // KALMAN marks dirty even when held
        {"KALMAN", "kAlMaN", "KALMAN", true},
        {"HEURISTIC", "kalman", "KALMAN", true},
        {"HEURISTIC", "heuristic", "HEURISTIC", false},
        {"heuristic", "HEURISTIC", "HEURISTIC", true},  // stored text compared exactly
        {"KALMAN", "PARTICLE", "KALMAN", false},
        {"KALMAN", "", "KALMAN", false},
        {"KALMAN", " kalman", "KALMAN", false},
        {"HEURISTIC", "KALMAN2", "HEURISTIC", false},
        {"HEURISTIC", tooLong.c_str(), "HEURISTIC", false},
        {"KALMAN", nullptr, "KALMAN", false},
    };
    for (const Row& row : rows) {
        // The null case is replaced by a word because building a std::string from a null pointer
        // is undefined behaviour.
        const std::string name = std::string(row.stored) + " <- " + (row.given ? row.given : "null");
        LoadedSection loaded(row.stored);
        ASSERT_FALSE(loaded.section.isDirty()) << name;
        loaded.section.setStylusAlgorithm(row.given);
        EXPECT_STREQ(loaded.section.getStylusAlgorithm(), row.expected) << name;
        // Two rows show what counts as a change. Holding "HEURISTIC" and given "heuristic", the
        // section stays clean, since the upper-case result equals the held text. Holding
        // "heuristic" and given "HEURISTIC", it becomes dirty, since the texts differ in case.
        EXPECT_EQ(loaded.section.isDirty(), row.dirty) << name;
    }
}

TEST(CalibrationSettings, SensorSettersCheckRangesAndNeverTouchTheDirtyFlag) {
    struct Row {
        SensorData data;
        bool accepted;
    };
    const std::vector<Row> rows = {
        {{1, 0, 3}, true},     {{480, 15, 250}, true}, {{100, 7, 100}, true},
        {{0, 5, 100}, false},  {{481, 5, 100}, false}, {{100, -1, 100}, false},
        {{100, 16, 100}, false}, {{100, 5, 2}, false}, {{100, 5, 251}, false},
        {{-480, 5, 100}, false},
    };
    for (const Row& row : rows) {
        const std::string name = std::to_string(row.data.exposure) + "/" +
                                 std::to_string(row.data.illumination) + "/" +
                                 std::to_string(row.data.threshold);
        CalibrationSettings section(nullptr);
        EXPECT_EQ(section.setStylusSensorData(row.data), row.accepted) << name;
        EXPECT_EQ(section.setGlassesSensorData(row.data), row.accepted) << name;
        if (row.accepted) {
            expectSensor(stylusOf(section), row.data.exposure, row.data.illumination,
                         row.data.threshold, "stylus " + name);
            expectSensor(glassesOf(section), row.data.exposure, row.data.illumination,
                         row.data.threshold, "glasses " + name);
        } else {
            expectSensor(stylusOf(section), 7, 0, 200, "stylus " + name);
            expectSensor(glassesOf(section), 25, 15, 200, "glasses " + name);
        }
        EXPECT_FALSE(section.isDirty()) << name;
    }
    // A section clean after its load stays clean; a dirty one stays dirty.
    TiXmlDocument document;
    document.Parse("<Settings><Hardware><Calibration /></Hardware></Settings>");
    CalibrationSettings loaded(&document);
    ASSERT_TRUE(loaded.load());
    EXPECT_TRUE(loaded.setStylusSensorData({100, 7, 100}));
    EXPECT_TRUE(loaded.setGlassesSensorData({100, 7, 100}));
    EXPECT_FALSE(loaded.isDirty());
    loaded.setRate(5);
    EXPECT_TRUE(loaded.setStylusSensorData({101, 7, 100}));
    EXPECT_TRUE(loaded.isDirty());
}

TEST(CalibrationSettings, PublishedNamesAndBoundsAreWhatTheSettersTake) {
    EXPECT_STREQ(CalibrationSettings::getStylusAlgorithmName(0), "KALMAN");
    EXPECT_STREQ(CalibrationSettings::getStylusAlgorithmName(1), "HEURISTIC");
    // The index after the last name gives null, so a caller can list the names by counting up
    // until null is returned.
    EXPECT_EQ(CalibrationSettings::getStylusAlgorithmName(2), nullptr);
    // The published constants are passed to the setter itself, so the test fails if the constants
    // and the checks drift apart.
    const SensorData lowest{CalibrationSettings::MIN_EXPOSURE, CalibrationSettings::MIN_ILLUMINATION,
                            CalibrationSettings::MIN_THRESHOLD};
    const SensorData highest{CalibrationSettings::MAX_EXPOSURE, CalibrationSettings::MAX_ILLUMINATION,
                             CalibrationSettings::MAX_THRESHOLD};
    CalibrationSettings section(nullptr);
    EXPECT_TRUE(section.setStylusSensorData(lowest));
    EXPECT_TRUE(section.setStylusSensorData(highest));
    // One step outside the bounds is refused: exposure 1 - 1 = 0 here, and illumination 15 + 1 =
    // 16 in the next call.
    EXPECT_FALSE(section.setStylusSensorData({lowest.exposure - 1, lowest.illumination, lowest.threshold}));
    EXPECT_FALSE(section.setStylusSensorData({highest.exposure, highest.illumination + 1, highest.threshold}));
}

TEST(CalibrationSettings, CopySharesTheDocumentAndOwnsItsValues) {
    LoadedSection loaded("HEURISTIC");
    // The document has no Rate element, so 40 exists in the section's memory alone. That makes it
    // a marker for what copying carries over.
    loaded.section.setRate(40);
    CalibrationSettings copy(loaded.section);
    // The dirty flag is copied along with the values.
    EXPECT_TRUE(copy.isDirty());
    EXPECT_EQ(copy.getRate(), 40);
    // The source changes after the copy was made. If the two shared their text, the copy would now
    // read KALMAN.
    loaded.section.setStylusAlgorithm("kalman");
    EXPECT_STREQ(copy.getStylusAlgorithm(), "HEURISTIC");

    // The copy reads the same document as its source.
    CalibrationSettings assigned(nullptr);
    // `assigned` starts without a document, where load fails. That load succeeds on the next line
    // shows the assignment took over the document pointer too.
    assigned = copy;
    EXPECT_TRUE(assigned.load());
    EXPECT_STREQ(assigned.getStylusAlgorithm(), "HEURISTIC");
    // Loading finds no Rate in the document and keeps the 40 that came with the assignment.
    EXPECT_EQ(assigned.getRate(), 40);
}

TEST_F(CalibrationSettingsFileTest, LoadReadsEveryValueVerbatim) {
    CalibrationSettings section(&loadFixture("calibration-full.xml"));
    // Setting another rate first makes the section dirty and gives load something to replace.
    section.setRate(1);
    ASSERT_TRUE(section.load());
    EXPECT_TRUE(section.isAuto());
    EXPECT_TRUE(section.isClientPinging());
    EXPECT_EQ(section.getRate(), 250);
    // Load takes the algorithm text as it stands. The setter would refuse this name, so code that
    // reads it cannot count on one of the two published names.
    EXPECT_STREQ(section.getStylusAlgorithm(), "kalman filter v2");
    expectSensor(stylusOf(section), 1000, -4, 12, "stylus, outside the setters' ranges");
    expectSensor(glassesOf(section), 30, 3, 90, "glasses");
    EXPECT_FALSE(section.isDirty());
}

TEST_F(CalibrationSettingsFileTest, LoadOfMissingAndMalformedValues) {
    CalibrationSettings section(&loadFixture("calibration-partial.xml"));
    // All three values are moved away from their defaults first, so that a kept value can be told
    // apart from one reset to its default.
    section.setClientPinging(true);
    section.setRate(99);
    section.setStylusAlgorithm("heuristic");
    ASSERT_TRUE(section.load());
    EXPECT_TRUE(section.isAuto());            // "Yes"
    // Switches differ from the other values here: a missing number or name keeps what the section
    // held, a missing switch turns it off.
    EXPECT_FALSE(section.isClientPinging());  // missing switch reads as off
    EXPECT_EQ(section.getRate(), 99);         // no Rate element
    EXPECT_STREQ(section.getStylusAlgorithm(), "HEURISTIC");  // no "algorithm"
    // "abc" keeps exposure, "12abc" reads 12, missing threshold keeps 200.
    expectSensor(stylusOf(section), 7, 12, 200, "stylus");
    // " 9" reads 9, the empty exposure keeps 25.
    expectSensor(glassesOf(section), 25, 15, 9, "glasses");
    // A successful load clears the flag even though the rate of 99 and the algorithm came from the
    // setters and not from the file.
    EXPECT_FALSE(section.isDirty());
}

TEST_F(CalibrationSettingsFileTest, LoadWithoutCalibrationChangesNothing) {
    CalibrationSettings section(&loadFixture("calibration-none.xml"));
    // The change is made before the failing load to show that neither the value nor the pending
    // state is lost.
    section.setAuto(true);
    EXPECT_FALSE(section.load());
    EXPECT_TRUE(section.isAuto());
    EXPECT_EQ(section.getRate(), -2);
    EXPECT_TRUE(section.isDirty());
}

TEST_F(CalibrationSettingsFileTest, SaveIntoARootOnlyDocumentWritesTheSubtreeInOrder) {
    CalibrationSettings section(&rootOnly());
    // One value is changed, yet the expected text below lists every value: save writes the
    // defaults out too.
    section.setStylusAlgorithm("heuristic");
    ASSERT_TRUE(section.save());
    EXPECT_FALSE(section.isDirty());
    EXPECT_EQ(written(),
              "<Settings>\n"
              "    <Hardware>\n"
              "        <Calibration auto_recalibrate=\"false\" client_pinging=\"false\">\n"
              "            <Rate milli_seconds=\"-2\" />\n"
              "            <Stylus algorithm=\"HEURISTIC\" exposure=\"7\" illumination=\"0\" threshold=\"200\" />\n"
              "            <Glasses exposure=\"25\" illumination=\"15\" threshold=\"200\" />\n"
              "        </Calibration>\n"
              "    </Hardware>\n"
              "</Settings>\n");

    // Saved, the same name again changes nothing.
    section.setStylusAlgorithm("heuristic");
    // The first save stored upper-case HEURISTIC, so the same name in lower case is no change and
    // the flag stays clear.
    EXPECT_FALSE(section.isDirty());
}

TEST_F(CalibrationSettingsFileTest, SaveOverwritesInPlaceAndKeepsEverythingElse) {
    CalibrationSettings section(&loadFixture("calibration-kept.xml"));
    ASSERT_TRUE(section.load());
    section.setClientPinging(true);
    section.setRate(-7);
    ASSERT_TRUE(section.save());
    // Existing nodes keep their places: Glasses stands before Rate and client_pinging before
    // auto_recalibrate, the reverse of what a new subtree gets. Names the section does not know,
    // such as vendor, Note and extra, stay, as do the comment and the other subtrees.
    EXPECT_EQ(written(),
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
              "<Settings version=\"7\" log_dir=\"logs\">\n"
              "    <!-- written by hand -->\n"
              "    <Hardware>\n"
              "        <Displays primary_id=\"3\">\n"
              "            <Display id=\"3\" name=\"left &amp; right\" />\n"
              "        </Displays>\n"
              "        <Calibration vendor=\"x\" client_pinging=\"true\" auto_recalibrate=\"false\">\n"
              "            <Note>kept</Note>\n"
              "            <Glasses threshold=\"1\" exposure=\"25\" illumination=\"15\" />\n"
              "            <Rate milli_seconds=\"-7\" extra=\"yes\" />\n"
              "            <Stylus algorithm=\"KALMAN\" exposure=\"7\" illumination=\"0\" threshold=\"200\" />\n"
              "        </Calibration>\n"
              "    </Hardware>\n"
              "    <User ipd=\"0.060000\" />\n"
              "</Settings>\n");
}

TEST_F(CalibrationSettingsFileTest, FailedWriteKeepsTheDirtyFlag) {
    // A document named after a folder cannot be written as a file.
    TiXmlDocument unwritable(root.c_str());
    // This document is empty, so save has to create the whole path from Settings down to
    // Calibration before it tries to write.
    CalibrationSettings section(&unwritable);
    section.setAuto(true);
    EXPECT_FALSE(section.save());
    EXPECT_TRUE(section.isDirty());
    // The document already holds the value.
    const TiXmlElement* calibration =
        TiXmlHandle(&unwritable).FirstChild("Settings").FirstChild("Hardware").FirstChild("Calibration").ToElement();
    // TiXmlHandle passes a missing step along as null instead of crashing, so this check covers
    // the whole chain.
    ASSERT_NE(calibration, nullptr);
    // Save updates the document first and writes the file second. After a failed write the
    // document is therefore ahead of the file, and the dirty flag is what tells the caller so.
    EXPECT_STREQ(calibration->Attribute("auto_recalibrate"), "true");
}

TEST_F(CalibrationSettingsFileTest, SettingsHandsOutTheLoadedSection) {
    // The fixture text is copied to the user file because that is where Settings looks for its
    // document.
    putFile(userFile(), test::readFile(dataFile("calibration-full.xml")));
    Settings settings(true);
    auto* section = static_cast<CalibrationSettings*>(settings.getSettings(SettingsBase::TYPE_CALIBRATION));
    ASSERT_NE(section, nullptr);
    // The test does not call load itself: the section comes out of getSettings with the file's
    // values in it.
    EXPECT_EQ(section->getRate(), 250);
    section->setRate(300);
    ASSERT_TRUE(section->save());
    // A second Settings object starts from the file, so the 300 it reports was really written and
    // not just remembered by the first one.
    Settings again(true);
    auto* reread = static_cast<CalibrationSettings*>(again.getSettings(SettingsBase::TYPE_CALIBRATION));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->getRate(), 300);
}

}  // namespace
}  // namespace internal
}  // namespace tervox
