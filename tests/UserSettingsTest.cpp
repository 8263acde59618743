// Tests of UserSettings: defaults, the setters' dirty rules, the hand and listening texts,
// what load reads from the file, and what save writes into it.
#include <tervox/UserSettings.h>

#include <array>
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

using Hand = UserSettings::Hand;
using Listening = UserSettings::ListeningConfiguration;
using ButtonMap = std::array<int, 3>;

using test::dataFile;

// The getter fills an array supplied by the caller, so the buffer takes its size from
// MAX_NUM_BUTTONS. Copying it into a std::array lets the tests compare maps by value with ==;
// plain arrays would decay to pointers and compare addresses. The return line names three
// elements, so a change of the constant needs a change here too.
ButtonMap buttonsOf(const UserSettings& section) {
    int map[UserSettings::MAX_NUM_BUTTONS];
    section.getButtonMap(map);
    return {map[0], map[1], map[2]};
}

// A document in memory, parsed from `xml`; it is never written.
std::unique_ptr<TiXmlDocument> parse(const std::string& xml) {
    // The caller owns the document, while UserSettings is handed only a raw pointer to it. Tests
    // therefore declare the document before the section, so that it is destroyed after it.
    std::unique_ptr<TiXmlDocument> document(new TiXmlDocument());
    document->Parse(xml.c_str());
    return document;
}

// TiXmlHandle passes a null through the chain, so a missing Settings or User gives nullptr here
// instead of a crash. Callers assert on the result before they read attributes from it.
const TiXmlElement* userOf(TiXmlDocument* document) {
    return TiXmlHandle(document).FirstChild("Settings").FirstChild("User").ToElement();
}

const TiXmlElement* audioOf(TiXmlDocument* document) {
    return TiXmlHandle(document).FirstChild("Settings").FirstChild("User").FirstChild("Audio").ToElement();
}

// GoogleTest does not allow TEST and TEST_F to share a suite name, so the tests that need the file
// fixture run under this name and the purely in-memory ones under UserSettings.
class UserSettingsFileTest : public test::SectionFileTest {};

// The constants are compared with literals first and the getters with the same literals
// afterwards, so changing a default fails here even if the section follows the constant.
TEST(UserSettings, DefaultsOfANewSection) {
    EXPECT_EQ(UserSettings::DEFAULT_IPD, 0.06f);
    EXPECT_EQ(UserSettings::DEFAULT_WORLD_SCALE, 1.0f);
    EXPECT_EQ(UserSettings::MAX_NUM_BUTTONS, 3u);

    // A section may be built without a document; it then holds its defaults and starts clean.
    UserSettings section(nullptr);
    EXPECT_EQ(section.getIpd(), 0.06f);
    EXPECT_EQ(section.getHand(), UserSettings::HAND_RIGHT);
    EXPECT_EQ(section.getDefaultWorldScale(), 1.0f);
    EXPECT_FALSE(section.hasSeenTlc());
    EXPECT_TRUE(section.isStylusLedEnabled());
    EXPECT_TRUE(section.isStylusMotorEnabled());
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(buttonsOf(section), (ButtonMap{0, 1, 2}));
    // EXPECT_STREQ compares characters. EXPECT_EQ on a const char* would compare addresses.
    EXPECT_STREQ(section.getAudioOutputDevice(), "");
    EXPECT_EQ(section.getListeningConfiguration(), UserSettings::LISTENING_CONFIGURATION_NONE);
    EXPECT_FALSE(section.isDirty());
    EXPECT_FALSE(section.loadFromDefault());
}

TEST(UserSettings, WithoutDocumentLoadAndSaveFail) {
    UserSettings section(nullptr);
    // Moves the value off its default of 0.06 and marks the section dirty, so the checks below can
    // tell that the failed load did not reset the value and the failed save did not clear the
    // flag.
    section.setIpd(0.07f);
    EXPECT_FALSE(section.load());
    EXPECT_FALSE(section.save());
    EXPECT_EQ(section.getIpd(), 0.07f);
    EXPECT_TRUE(section.isDirty());
}

// A row holds one setter call, a check of the value held afterwards, and the dirty flag expected.
// The setters follow two rules: some mark dirty even when the value stays the same, others only on
// a real change. A setter moved from one rule to the other fails in its "same" row.
TEST(UserSettings, DirtyRulesOfTheSetters) {
    struct Row {
        const char* name;
        // std::function lets lambdas without captures and those capturing the arrays below share
        // one row type.
        std::function<void(UserSettings&)> set;
        std::function<bool(const UserSettings&)> check;
        bool dirty;
    };
    // Equal to the default map, so setting it changes no value and yet must mark dirty. Both
    // arrays are captured by reference and have to outlive the rows.
    const int sameMap[3] = {0, 1, 2};
    // Negative and large numbers are stored as given: the setter applies no range check.
    const int newMap[3] = {-1, 0, 99};
    const std::vector<Row> rows = {
        // Every call marks dirty.
        {"setIpd, same", [](UserSettings& s) { s.setIpd(0.06f); },
         [](const UserSettings& s) { return s.getIpd() == 0.06f; }, true},
        {"setIpd, new", [](UserSettings& s) { s.setIpd(-1.5f); },
         [](const UserSettings& s) { return s.getIpd() == -1.5f; }, true},
        {"setHand, same", [](UserSettings& s) { s.setHand(UserSettings::HAND_RIGHT); },
         [](const UserSettings& s) { return s.getHand() == UserSettings::HAND_RIGHT; }, true},
        {"setHand, new", [](UserSettings& s) { s.setHand(UserSettings::HAND_LEFT); },
         [](const UserSettings& s) { return s.getHand() == UserSettings::HAND_LEFT; }, true},
        {"setHand, 7", [](UserSettings& s) { s.setHand(static_cast<Hand>(7)); },
         [](const UserSettings& s) { return s.getHand() == 7; }, true},
        {"setDefaultWorldScale, same", [](UserSettings& s) { s.setDefaultWorldScale(1.0f); },
         [](const UserSettings& s) { return s.getDefaultWorldScale() == 1.0f; }, true},
        {"setDefaultWorldScale, new", [](UserSettings& s) { s.setDefaultWorldScale(40.0f); },
         [](const UserSettings& s) { return s.getDefaultWorldScale() == 40.0f; }, true},
        {"setButtonMap, same", [&](UserSettings& s) { s.setButtonMap(sameMap); },
         [](const UserSettings& s) { return buttonsOf(s) == ButtonMap{0, 1, 2}; }, true},
        {"setButtonMap, new", [&](UserSettings& s) { s.setButtonMap(newMap); },
         [](const UserSettings& s) { return buttonsOf(s) == ButtonMap{-1, 0, 99}; }, true},
        {"setAudioOutputDevice, same", [](UserSettings& s) { s.setAudioOutputDevice(""); },
         [](const UserSettings& s) { return std::string(s.getAudioOutputDevice()).empty(); }, true},
        {"setAudioOutputDevice, new", [](UserSettings& s) { s.setAudioOutputDevice("USB & Line"); },
         [](const UserSettings& s) { return std::string(s.getAudioOutputDevice()) == "USB & Line"; }, true},
        // Only a change marks dirty.
        {"setSeenTlc, same", [](UserSettings& s) { s.setSeenTlc(false); },
         [](const UserSettings& s) { return !s.hasSeenTlc(); }, false},
        {"setSeenTlc, new", [](UserSettings& s) { s.setSeenTlc(true); },
         [](const UserSettings& s) { return s.hasSeenTlc(); }, true},
        {"setStylusLedEnabled, same", [](UserSettings& s) { s.setStylusLedEnabled(true); },
         [](const UserSettings& s) { return s.isStylusLedEnabled(); }, false},
        {"setStylusLedEnabled, new", [](UserSettings& s) { s.setStylusLedEnabled(false); },
         [](const UserSettings& s) { return !s.isStylusLedEnabled(); }, true},
        {"setStylusMotorEnabled, same", [](UserSettings& s) { s.setStylusMotorEnabled(true); },
         [](const UserSettings& s) { return s.isStylusMotorEnabled(); }, false},
        {"setStylusMotorEnabled, new", [](UserSettings& s) { s.setStylusMotorEnabled(false); },
         [](const UserSettings& s) { return !s.isStylusMotorEnabled(); }, true},
        {"setListeningConfiguration, same",
         [](UserSettings& s) { s.setListeningConfiguration(UserSettings::LISTENING_CONFIGURATION_NONE); },
         [](const UserSettings& s) {
             return s.getListeningConfiguration() == UserSettings::LISTENING_CONFIGURATION_NONE;
         }, false},
        {"setListeningConfiguration, new",
         [](UserSettings& s) { s.setListeningConfiguration(UserSettings::LISTENING_CONFIGURATION_SPEAKERS); },
         [](const UserSettings& s) {
             return s.getListeningConfiguration() == UserSettings::LISTENING_CONFIGURATION_SPEAKERS;
         }, true},
        {"setListeningConfiguration, 9",
         [](UserSettings& s) { s.setListeningConfiguration(static_cast<Listening>(9)); },
         [](const UserSettings& s) { return s.getListeningConfiguration() == 9; }, true},
        // Null pointers change nothing.
        {"setAudioOutputDevice(nullptr)", [](UserSettings& s) { s.setAudioOutputDevice(nullptr); },
         [](const UserSettings& s) { return std::string(s.getAudioOutputDevice()).empty(); }, false},
        {"setButtonMap(nullptr)", [](UserSettings& s) { s.setButtonMap(nullptr); },
         [](const UserSettings& s) { return buttonsOf(s) == ButtonMap{0, 1, 2}; }, false},
    };
    // A fresh section for each row means the flag can come only from that row's call. With one
    // shared section, the first dirty row would hide the result of later clean ones.
    for (const Row& row : rows) {
        UserSettings section(nullptr);
        row.set(section);
        EXPECT_TRUE(row.check(section)) << row.name;
        EXPECT_EQ(section.isDirty(), row.dirty) << row.name;
    }
}

// Only the whole word "left", in any mix of cases, selects the left hand. Other text, including
// text with surrounding spaces or a numeric value, falls back to right, and load still succeeds.
TEST(UserSettings, HandTextsIgnoreLetterCase) {
    struct Row {
        std::string attribute;  // the "hand" attribute as written in the file; empty: none
        // Held as int so that it compares directly with the enumeration the getter returns.
        int expected;
    };
    const std::vector<Row> rows = {
        {"hand=\"left\"", UserSettings::HAND_LEFT},
        {"hand=\"LEFT\"", UserSettings::HAND_LEFT},
        {"hand=\"lEfT\"", UserSettings::HAND_LEFT},
        {"hand=\"right\"", UserSettings::HAND_RIGHT},
        {"hand=\"RIGHT\"", UserSettings::HAND_RIGHT},
        {"hand=\"\"", UserSettings::HAND_RIGHT},
        {"hand=\" left\"", UserSettings::HAND_RIGHT},
        {"hand=\"left \"", UserSettings::HAND_RIGHT},
        {"hand=\"lefty\"", UserSettings::HAND_RIGHT},
        {"hand=\"0\"", UserSettings::HAND_RIGHT},
        {"hand=\"left" + std::string(124, ' ') + "\"", UserSettings::HAND_RIGHT},  // 128 characters
        {"hand=\"" + std::string(4000, 'L') + "\"", UserSettings::HAND_RIGHT},
        {"", UserSettings::HAND_RIGHT},  // missing: right, whatever was held
    };
    for (const Row& row : rows) {
        // Shortens the 4000-character row so that a failure message stays readable.
        const std::string name = row.attribute.substr(0, 40);
        // An empty attribute leaves a User element with no "hand" at all, which is the missing
        // case; it differs from hand="", where the attribute is present but empty.
        auto document = parse("<Settings><User " + row.attribute + " /></Settings>");
        UserSettings section(document.get());
        // Start from the other hand, so that every row shows a change.
        section.setHand(row.expected == UserSettings::HAND_LEFT ? UserSettings::HAND_RIGHT
                                                                : UserSettings::HAND_LEFT);
        ASSERT_TRUE(section.load()) << name;
        EXPECT_EQ(section.getHand(), row.expected) << name;
        // The setHand call above marked the section dirty, so a clean flag here proves that a
        // successful load clears it.
        EXPECT_FALSE(section.isDirty()) << name;
    }
}

// The same matching rule as for the hand, with "none" as the fallback. The last row still has an
// Audio element and lacks only the attribute, so the held value is replaced by none; with no Audio
// element at all the held value stays, as LoadOfABareUserElement checks.
TEST(UserSettings, ListeningTextsIgnoreLetterCase) {
    struct Row {
        std::string attribute;  // the "listening" attribute of Audio; empty: none
        int expected;
    };
    const std::vector<Row> rows = {
        {"listening=\"speakers\"", UserSettings::LISTENING_CONFIGURATION_SPEAKERS},
        {"listening=\"Speakers\"", UserSettings::LISTENING_CONFIGURATION_SPEAKERS},
        {"listening=\"headphones\"", UserSettings::LISTENING_CONFIGURATION_HEADPHONES},
        {"listening=\"HeadPhones\"", UserSettings::LISTENING_CONFIGURATION_HEADPHONES},
        {"listening=\"none\"", UserSettings::LISTENING_CONFIGURATION_NONE},
        {"listening=\"NONE\"", UserSettings::LISTENING_CONFIGURATION_NONE},
        {"listening=\"\"", UserSettings::LISTENING_CONFIGURATION_NONE},
        {"listening=\" speakers\"", UserSettings::LISTENING_CONFIGURATION_NONE},
        {"listening=\"speaker\"", UserSettings::LISTENING_CONFIGURATION_NONE},
        {"listening=\"stereo\"", UserSettings::LISTENING_CONFIGURATION_NONE},
        {"listening=\"2\"", UserSettings::LISTENING_CONFIGURATION_NONE},
        {"listening=\"speakers" + std::string(120, ' ') + "\"",  // 128 characters
         UserSettings::LISTENING_CONFIGURATION_NONE},
        {"listening=\"" + std::string(4000, 'S') + "\"", UserSettings::LISTENING_CONFIGURATION_NONE},
        {"", UserSettings::LISTENING_CONFIGURATION_NONE},  // missing: none, whatever was held
    };
    for (const Row& row : rows) {
        const std::string name = row.attribute.substr(0, 40);
        auto document = parse("<Settings><User><Audio " + row.attribute + " /></User></Settings>");
        UserSettings section(document.get());
        // Picks a starting value that differs from the expected one. Rows expecting headphones
        // start from speakers; rows expecting speakers or none start from headphones. Starting
        // from the default, none, would let the fallback rows pass even if load did nothing.
        section.setListeningConfiguration(
            row.expected == UserSettings::LISTENING_CONFIGURATION_HEADPHONES
                ? UserSettings::LISTENING_CONFIGURATION_SPEAKERS
                : UserSettings::LISTENING_CONFIGURATION_HEADPHONES);
        ASSERT_TRUE(section.load()) << name;
        EXPECT_EQ(section.getListeningConfiguration(), row.expected) << name;
        EXPECT_FALSE(section.isDirty()) << name;
    }
}

// A copy takes over the document pointer, the dirty flag and the values, but keeps its own storage
// for the device text.
TEST(UserSettings, CopySharesTheDocumentAndOwnsItsText) {
    auto document = parse("<Settings><User ipd=\"0.07\" /></Settings>");
    UserSettings section(document.get());
    section.setAudioOutputDevice("first");
    UserSettings copy(section);
    EXPECT_TRUE(copy.isDirty());
    // If the copy merely pointed at the source's text, this call would change or invalidate what
    // the copy returns.
    section.setAudioOutputDevice("second");
    EXPECT_STREQ(copy.getAudioOutputDevice(), "first");

    // Built without a document, where load would fail. Its success after the assignment shows that
    // the document pointer was assigned along with the values, and 0.07 shows that it is the right
    // document.
    UserSettings assigned(nullptr);
    assigned = copy;
    EXPECT_TRUE(assigned.load());
    EXPECT_EQ(assigned.getIpd(), 0.07f);
    EXPECT_STREQ(assigned.getAudioOutputDevice(), "first");  // no Audio element: kept
}

TEST_F(UserSettingsFileTest, LoadReadsEveryValue) {
    UserSettings section(&loadFixture("user-full.xml"));
    // A value that is not in the file, so the check below can pass only if load overwrites it. It
    // also sets the dirty flag that load has to clear.
    section.setIpd(1.0f);
    ASSERT_TRUE(section.load());
    // Exact comparison works because the decimal text and the literal convert to the same nearest
    // float.
    EXPECT_EQ(section.getIpd(), 0.0655f);
    EXPECT_EQ(section.getDefaultWorldScale(), 0.25f);
    EXPECT_EQ(section.getHand(), UserSettings::HAND_LEFT);
    EXPECT_TRUE(section.hasSeenTlc());          // "Yes"
    EXPECT_TRUE(section.isStylusLedEnabled());  // "on"
    // The default is true, so this false must come from the file. The three flags here also show
    // that words other than "true" and "false" are understood.
    EXPECT_FALSE(section.isStylusMotorEnabled());  // "No"
    EXPECT_EQ(buttonsOf(section), (ButtonMap{7, 12, -4}));
    // The parser has already turned the XML entities back into plain characters, so the section
    // returns the unescaped text.
    EXPECT_STREQ(section.getAudioOutputDevice(), "Line & <USB> \"Out\"");
    EXPECT_EQ(section.getListeningConfiguration(), UserSettings::LISTENING_CONFIGURATION_HEADPHONES);
    EXPECT_FALSE(section.isDirty());
}

// The fallback depends on the kind of value. Unreadable numbers keep what was held, the hand and
// listening texts go to right and none, and a missing flag reads as false. Values other than the
// defaults are set first so that "kept" and "reset to default" give different results.
TEST_F(UserSettingsFileTest, LoadOfMalformedValuesAndAPartialButtonMap) {
    UserSettings section(&loadFixture("user-partial.xml"));
    section.setIpd(0.07f);
    section.setDefaultWorldScale(3.0f);
    section.setHand(UserSettings::HAND_LEFT);
    section.setAudioOutputDevice("before");
    section.setListeningConfiguration(UserSettings::LISTENING_CONFIGURATION_SPEAKERS);
    ASSERT_TRUE(section.load());
    EXPECT_EQ(section.getIpd(), 0.07f);                // "wide": kept
    EXPECT_EQ(section.getDefaultWorldScale(), 3.0f);  // empty: kept
    EXPECT_EQ(section.getHand(), UserSettings::HAND_RIGHT);
    EXPECT_TRUE(section.hasSeenTlc());
    // A new section has the LED enabled, so this shows that a missing flag is switched off and
    // does not keep its value.
    EXPECT_FALSE(section.isStylusLedEnabled());  // missing: off
    EXPECT_TRUE(section.isStylusMotorEnabled());  // "1"
    // The buttons are read one by one. The map starts as {0, 1, 2}; "second" replaces the middle
    // entry with 9 and the other two stay.
    EXPECT_EQ(buttonsOf(section), (ButtonMap{0, 9, 2}));  // only "second" readable
    EXPECT_STREQ(section.getAudioOutputDevice(), "");  // present, empty
    EXPECT_EQ(section.getListeningConfiguration(), UserSettings::LISTENING_CONFIGURATION_NONE);
    EXPECT_FALSE(section.isDirty());
}

// A User element without attributes or children still counts as a successful load. The flags
// become false, while the numbers, the map and the audio values stay, because their attributes or
// elements are absent.
TEST_F(UserSettingsFileTest, LoadOfABareUserElement) {
    UserSettings section(&loadFixture("user-bare.xml"));
    const int map[3] = {4, 5, 6};
    section.setButtonMap(map);
    section.setIpd(0.05f);
    // Set to true so that the false expected after load shows a reset; false is also the default
    // and would prove nothing alone.
    section.setSeenTlc(true);
    section.setAudioOutputDevice("kept");
    section.setListeningConfiguration(UserSettings::LISTENING_CONFIGURATION_HEADPHONES);
    ASSERT_TRUE(section.load());
    EXPECT_EQ(section.getIpd(), 0.05f);
    EXPECT_EQ(section.getDefaultWorldScale(), 1.0f);
    EXPECT_FALSE(section.hasSeenTlc());
    // Both stylus flags default to true and were not touched above, so load itself turned them
    // off.
    EXPECT_FALSE(section.isStylusLedEnabled());
    EXPECT_FALSE(section.isStylusMotorEnabled());
    EXPECT_EQ(buttonsOf(section), (ButtonMap{4, 5, 6}));  // no ButtonMap
    EXPECT_STREQ(section.getAudioOutputDevice(), "kept");  // no Audio
    EXPECT_EQ(section.getListeningConfiguration(), UserSettings::LISTENING_CONFIGURATION_HEADPHONES);
    EXPECT_FALSE(section.isDirty());
}

// Without a User element load returns false before changing anything. Values set earlier survive,
// and so does the dirty flag, since they have not been replaced by the file's.
TEST_F(UserSettingsFileTest, LoadWithoutUserChangesNothing) {
    UserSettings section(&loadFixture("user-none.xml"));
    section.setStylusLedEnabled(false);
    EXPECT_FALSE(section.load());
    EXPECT_EQ(section.getIpd(), 0.06f);
    EXPECT_FALSE(section.isStylusLedEnabled());
    EXPECT_TRUE(section.isDirty());
}

// The section is clean when save is called, yet the file is written: save does not skip unchanged
// sections. It creates the missing User, ButtonMap and Audio elements itself.
TEST_F(UserSettingsFileTest, SaveIntoARootOnlyDocumentWritesTheSubtreeInOrder) {
    UserSettings section(&rootOnly());
    ASSERT_TRUE(section.save());
    EXPECT_FALSE(section.isDirty());
    // The whole text is compared, so the order of attributes and children, the indentation and the
    // empty output_device are all part of what is checked. Adding or moving an attribute in save
    // means updating this string.
    EXPECT_EQ(written(),
              "<Settings>\n"
              "    <User ipd=\"0.060000\" scale=\"1.000000\" hand=\"right\" saw_tlc=\"false\" "
              "stylus_led_enabled=\"true\" stylus_motor_enabled=\"true\">\n"
              "        <ButtonMap first=\"0\" second=\"1\" third=\"2\" />\n"
              "        <Audio output_device=\"\" listening=\"none\" />\n"
              "    </User>\n"
              "</Settings>\n");
}

TEST_F(UserSettingsFileTest, EnumerationsAreWrittenAsTheirTexts) {
    struct Row {
        // Plain ints let the rows carry numbers that match no enumerator, such as 7 and -1. These
        // are cast on the way in, and save writes the fallback texts "right" and "none" for them.
        int hand;
        int listening;
        const char* handText;
        const char* listeningText;
    };
    const std::vector<Row> rows = {
        {UserSettings::HAND_LEFT, UserSettings::LISTENING_CONFIGURATION_HEADPHONES, "left", "headphones"},
        {UserSettings::HAND_RIGHT, UserSettings::LISTENING_CONFIGURATION_SPEAKERS, "right", "speakers"},
        {7, 9, "right", "none"},
        {-1, -1, "right", "none"},
    };
    for (const Row& row : rows) {
        const std::string name = std::to_string(row.hand) + "/" + std::to_string(row.listening);
        UserSettings section(&rootOnly());
        section.setHand(static_cast<Hand>(row.hand));
        section.setListeningConfiguration(static_cast<Listening>(row.listening));
        ASSERT_TRUE(section.save()) << name;
        // Only the written text falls back. The section still holds 7 after "right" has been
        // saved, so memory and file differ until the next load.
        EXPECT_EQ(section.getHand(), row.hand) << name;
        // ASSERT, because the next line dereferences the element.
        ASSERT_NE(userOf(document.get()), nullptr) << name;
        EXPECT_STREQ(userOf(document.get())->Attribute("hand"), row.handText) << name;
        ASSERT_NE(audioOf(document.get()), nullptr) << name;
        EXPECT_STREQ(audioOf(document.get())->Attribute("listening"), row.listeningText) << name;
    }
}

// Values pass through text with six decimals, so a save and load may lose precision: 0.0654321 is
// written as "0.065432" and comes back as 0.065432. Values such as 0.0625 and -2.5 fit exactly and
// return unchanged.
TEST_F(UserSettingsFileTest, FloatsAreWrittenWithSixDecimals) {
    struct Row {
        float value;
        const char* text;
        float readBack;
    };
    const std::vector<Row> rows = {
        {0.0625f, "0.062500", 0.0625f},
        {0.0654321f, "0.065432", 0.065432f},
        {-2.5f, "-2.500000", -2.5f},
        {123456.789f, "123456.789062", 123456.789062f},
        {4e-7f, "0.000000", 0.0f},  // below half a millionth: stored as 0
        {-4e-7f, "-0.000000", 0.0f},
    };
    // Ipd and scale get the same value, so one row covers the writing and reading of both.
    for (const Row& row : rows) {
        const std::string name = row.text;
        UserSettings section(&rootOnly());
        section.setIpd(row.value);
        section.setDefaultWorldScale(row.value);
        ASSERT_TRUE(section.save()) << name;
        ASSERT_NE(userOf(document.get()), nullptr) << name;
        EXPECT_STREQ(userOf(document.get())->Attribute("ipd"), row.text) << name;
        EXPECT_STREQ(userOf(document.get())->Attribute("scale"), row.text) << name;

        // The document's value is its file name. Loading it into a second document tests what
        // reached the disk, not the tree still in memory.
        TiXmlDocument reread(document->Value());
        ASSERT_TRUE(reread.LoadFile()) << name;
        UserSettings loaded(&reread);
        ASSERT_TRUE(loaded.load()) << name;
        // For the row -4e-7 the text "-0.000000" reads back as negative zero, which compares equal
        // to 0.0f.
        EXPECT_EQ(loaded.getIpd(), row.readBack) << name;
        EXPECT_EQ(loaded.getDefaultWorldScale(), row.readBack) << name;
    }
}

// Save updates the elements and attributes it knows where they stand. The foreign ones, such as
// profile, volume, Note, Software and the comment, must survive in their places.
TEST_F(UserSettingsFileTest, SaveOverwritesInPlaceAndKeepsEverythingElse) {
    UserSettings section(&loadFixture("user-full.xml"));
    ASSERT_TRUE(section.load());
    section.setHand(UserSettings::HAND_RIGHT);
    section.setStylusMotorEnabled(true);
    section.setListeningConfiguration(UserSettings::LISTENING_CONFIGURATION_SPEAKERS);
    ASSERT_TRUE(section.save());
    // Values that were not changed are rewritten too, in the normal form: the flag read from "Yes"
    // becomes "true", the one read from "on" becomes "true", and 0.0655 becomes "0.065500".
    EXPECT_EQ(written(),
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
              "<Settings version=\"7\">\n"
              "    <!-- written by hand -->\n"
              "    <Software>\n"
              "        <ControlPanel>\n"
              "            <Size x=\"800\" y=\"600\" />\n"
              "        </ControlPanel>\n"
              "    </Software>\n"
              "    <User profile=\"lab\" stylus_motor_enabled=\"true\" hand=\"right\" ipd=\"0.065500\" "
              "scale=\"0.250000\" saw_tlc=\"true\" stylus_led_enabled=\"true\">\n"
              "        <Note>kept</Note>\n"
              // A value holding a double quote is printed between single quotes.
              "        <Audio listening=\"speakers\" output_device='Line &amp; &lt;USB&gt; &quot;Out&quot;' "
              "volume=\"3\" />\n"
              "        <ButtonMap third=\"-4\" first=\"7\" second=\"12\" />\n"
              "    </User>\n"
              "</Settings>\n");
}

TEST_F(UserSettingsFileTest, FailedWriteKeepsTheDirtyFlag) {
    // A document named after a folder cannot be written as a file.
    TiXmlDocument unwritable(root.c_str());
    // This document has a name but no root element, so save has to build Settings and User before
    // it tries to write.
    UserSettings section(&unwritable);
    section.setHand(UserSettings::HAND_LEFT);
    EXPECT_FALSE(section.save());
    // The flag still marks the change as unsaved, so a caller can see that another save is needed.
    EXPECT_TRUE(section.isDirty());
    // The tree is updated before the write, and a failed write does not undo it: the document in
    // memory already says "left".
    ASSERT_NE(userOf(&unwritable), nullptr);
    EXPECT_STREQ(userOf(&unwritable)->Attribute("hand"), "left");
}

TEST_F(UserSettingsFileTest, SettingsHandsOutTheLoadedSection) {
    // The file has to be in place before Settings is constructed, as the test calls no load of its
    // own.
    putFile(userFile(), test::readFile(dataFile("user-full.xml")));
    Settings settings(true);
    // getSettings returns a more general pointer, and static_cast does no check at run time, so
    // the type constant and the class in the cast must match. The test does not delete the
    // section.
    auto* section = static_cast<UserSettings*>(settings.getSettings(SettingsBase::TYPE_USER));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->getHand(), UserSettings::HAND_LEFT);
    EXPECT_FALSE(section->isDirty());
    // 0.0625 is exact in six decimals, so the comparison after rereading can be exact.
    section->setIpd(0.0625f);
    ASSERT_TRUE(section->save());

    // A second Settings object must find the new value, which shows that saving the section
    // reached the file. The hand is checked again to show that saving kept the values that were
    // not changed.
    Settings again(true);
    auto* reread = static_cast<UserSettings*>(again.getSettings(SettingsBase::TYPE_USER));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->getIpd(), 0.0625f);
    EXPECT_EQ(reread->getHand(), UserSettings::HAND_LEFT);
}

// No file is put in place here, yet the section is handed out, clean and with its defaults. The
// LED stays enabled, unlike after loading a bare User element, where the missing flag turns it
// off.
TEST_F(UserSettingsFileTest, SettingsWithoutAFileHandsOutTheDefaults) {
    Settings settings(true);
    auto* section = static_cast<UserSettings*>(settings.getSettings(SettingsBase::TYPE_USER));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->getIpd(), UserSettings::DEFAULT_IPD);
    EXPECT_TRUE(section->isStylusLedEnabled());
    EXPECT_FALSE(section->isDirty());
}

}  // namespace
}  // namespace internal
}  // namespace tervox
