// The five sections of one settings document in turn: every save writes the whole file,
// with what the others last saved but without their unsaved changes; each section's
// values and bytes survive a save and a load.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <tervox/CalibrationSettings.h>
#include <tervox/ControlPanelSettings.h>
#include <tervox/DisplaySettings.h>
#include <tervox/Settings.h>
#include <tervox/SettingsKeys.h>
#include <tervox/TrackerSettings.h>
#include <tervox/UserSettings.h>

#include "TestUtil.h"

using namespace tervox::internal;
using tervox::test::readFile;

namespace {

// Each test gets its own folder and user file through the base fixture, so what one test saves is
// not read by the next.
class AllSections : public tervox::test::TempDirTest {
protected:
    // The cast is unchecked, so `Section` has to be the class that belongs to `type`; a mismatched
    // pair compiles and misreads the object. A null result stays null, which is what the
    // ASSERT_TRUE in the first test looks for.
    template <typename Section>
    static Section* section(Settings& settings, SettingsBase::Type type) {
        return static_cast<Section*>(settings.getSettings(type));
    }
    static bool contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
};

TEST_F(AllSections, EverySaveCarriesWhatTheOthersSavedButNotTheirChanges) {
    // The file starts with a bare root, so any subtree found in it later was put there by one of
    // the saves below.
    putFile(userFile(), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Settings version=\"1\" />\n");
    Settings settings(true);
    auto* calibration = section<CalibrationSettings>(settings, SettingsBase::TYPE_CALIBRATION);
    auto* panel = section<ControlPanelSettings>(settings, SettingsBase::TYPE_CONTROL_PANEL);
    auto* displays = section<DisplaySettings>(settings, SettingsBase::TYPE_DISPLAY);
    auto* tracker = section<TrackerSettings>(settings, SettingsBase::TYPE_TRACKER);
    auto* user = section<UserSettings>(settings, SettingsBase::TYPE_USER);
    ASSERT_TRUE(calibration && panel && displays && tracker && user);

    calibration->setRate(250);
    // The new ipd is held by the user section alone. The calibration save that follows must
    // therefore write no User element at all, because nothing has put one into the shared document
    // yet.
    user->setIpd(0.07f);  // changed, not saved yet
    ASSERT_TRUE(calibration->save());
    std::string file = readFile(userFile());
    EXPECT_TRUE(contains(file, "milli_seconds=\"250\""));
    EXPECT_FALSE(contains(file, "<User"));

    // The second section to save writes the same file. Its output has to hold 250 from the
    // calibration save as well as its own size, while 0.07 is still pending in the user section.
    panel->setSize({640, 480});
    ASSERT_TRUE(panel->save());
    file = readFile(userFile());
    EXPECT_TRUE(contains(file, "milli_seconds=\"250\"")) << "the calibration saved before goes along";
    EXPECT_TRUE(contains(file, "<Size x=\"640\" y=\"480\" />"));
    EXPECT_FALSE(contains(file, "0.070000")) << "the user's unsaved change stays out";

    // The empty braces zero every field, so just the id needs a value for the later lookup by 7.
    DisplaySettings::DisplayData display{};
    display.id = 7;
    ASSERT_TRUE(displays->addDisplay(display));
    ASSERT_TRUE(displays->save());
    TrackerSettings::TrackerDeviceInfo device;
    device.setName("tracker-1");
    ASSERT_TRUE(tracker->addDevice(device));
    ASSERT_TRUE(tracker->save());

    // The document's own save writes the root values only.
    settings.setVersion("2");
    // This change comes after the calibration save and is not saved in this test. It shows that
    // the document's save neither writes a section's pending value nor clears that section's dirty
    // flag.
    calibration->setRate(999);
    ASSERT_TRUE(settings.save());
    file = readFile(userFile());
    EXPECT_TRUE(contains(file, "version=\"2\""));
    EXPECT_FALSE(contains(file, "999"));
    EXPECT_TRUE(calibration->isDirty());

    ASSERT_TRUE(user->save());
    // Calibration is left out of this list because its 999 is still pending; the other four have
    // all been saved by now.
    for (SettingsBase* s : {static_cast<SettingsBase*>(panel), static_cast<SettingsBase*>(displays),
                            static_cast<SettingsBase*>(tracker), static_cast<SettingsBase*>(user)})
        EXPECT_FALSE(s->isDirty());

    // A new document reads back what each section last saved.
    Settings reread(true);
    EXPECT_STREQ(reread.getVersion(), "2");
    // 250 is the last saved rate. The first Settings object still holds 999, so reading 250 here
    // shows the value came from the file.
    EXPECT_EQ(section<CalibrationSettings>(reread, SettingsBase::TYPE_CALIBRATION)->getRate(), 250);
    EXPECT_EQ(section<ControlPanelSettings>(reread, SettingsBase::TYPE_CONTROL_PANEL)->getSize().y, 480);
    DisplaySettings::DisplayData found{};
    EXPECT_TRUE(section<DisplaySettings>(reread, SettingsBase::TYPE_DISPLAY)->getDisplayById(7, found));
    TrackerSettings::TrackerDeviceInfo foundDevice;
    EXPECT_TRUE(section<TrackerSettings>(reread, SettingsBase::TYPE_TRACKER)->getDevice("tracker-1", foundDevice));
    // An exact comparison of floats works here because the decimal text 0.070000 converts back to
    // the same float as 0.07f.
    EXPECT_EQ(section<UserSettings>(reread, SettingsBase::TYPE_USER)->getIpd(), 0.07f);

    // In a new file the subtrees stand in the order the sections were first saved.
    const std::size_t hardware = file.find("<Hardware"), software = file.find("<Software");
    // `file` was read before the user section was saved, so it is good for comparing these two
    // subtrees but holds no User element.
    EXPECT_LT(hardware, software);
    // The file is read again here because the User element was added after `file` was taken.
    EXPECT_LT(readFile(userFile()).find("<Software"), readFile(userFile()).find("<User"));
}

// Each section's save of a file that fills it, read back by a new document and saved
// again: the new document reads every value of the section as the first held it (but
// where the file's six decimals round a real, which reads back as the row says), the
// values the row names are what the file says, and the second save writes the very bytes
// of the first. A fixture already in the saved form is written back as it was.
TEST_F(AllSections, EachSectionsValuesAndBytesSurviveASaveAndALoad) {
    struct Row {
        SettingsBase::Type type;
        const char* fixture;
        const char* section;  // the key of the section
        bool savedForm;       // the fixture holds what a save writes
        std::map<std::string, std::string> values;  // as the new document reads them
    };
    const std::vector<Row> rows = {
        {SettingsBase::TYPE_CALIBRATION, "calibration-full.xml", "calibration", false,
         {{"calibration.stylus.exposure", "1000"}, {"calibration.stylus.illumination", "-4"},
          {"calibration.stylus.algorithm", "kalman filter v2"}, {"calibration.glasses.threshold", "90"}}},
        {SettingsBase::TYPE_CONTROL_PANEL, "controlpanel-full.xml", "controlpanel", false,
         {{"controlpanel.size.y", "-720"}, {"controlpanel.location.x", "2147483647"},
          {"controlpanel.location.y", "-2147483648"}, {"controlpanel.location.mode", "point"}}},
        {SettingsBase::TYPE_DISPLAY, "display-rich.xml", "display", true,
         {{"display.primary_id", "20"}, {"display.display[1].name", "Centre \"main\" <1>"},
          {"display.display[0].offset", "(1.25, -2, 1e-04)"}}},
        {SettingsBase::TYPE_TRACKER, "tracker-rich.xml", "tracker", false,
         {{"tracker.device[0].position", "(0.123457, -1, 250)"},
          {"tracker.default.head.device_name", "Optical & Co"},
          {"tracker.device[1].target[1].type", "none"}}},
        {SettingsBase::TYPE_USER, "user-full.xml", "user", false,
         {{"user.hand", "left"}, {"user.audio.output_device", "Line & <USB> \"Out\""},
          {"user.audio.listening", "headphones"}, {"user.buttonmap.third", "-4"}}},
    };
    for (const Row& row : rows) {
        const std::string fixture = readFile(tervox::test::dataFile(row.fixture));
        putFile(userFile(), fixture);
        Settings first(true);
        SettingsKeys firstKeys(first);
        ASSERT_TRUE(first.getSettings(row.type)->save()) << row.fixture;
        const std::string once = readFile(userFile());
        EXPECT_TRUE(!row.savedForm || once == fixture) << row.fixture << " is not written back as it was";

        Settings second(true);
        SettingsKeys secondKeys(second);
        const std::vector<std::string> keys = secondKeys.getKeys(row.section);
        EXPECT_EQ(keys, firstKeys.getKeys(row.section)) << row.fixture;
        for (const std::string& key : keys) {
            std::string before, after;
            ASSERT_TRUE(firstKeys.get(key.c_str(), before)) << key;
            ASSERT_TRUE(secondKeys.get(key.c_str(), after)) << key;
            EXPECT_TRUE(row.values.count(key) || after == before) << key << ": " << before << " -> " << after;
        }
        for (const auto& value : row.values) {
            std::string text;
            EXPECT_TRUE(secondKeys.get(value.first.c_str(), text)) << value.first;
            EXPECT_EQ(text, value.second) << value.first;
        }
        ASSERT_TRUE(second.getSettings(row.type)->save()) << row.fixture;
        EXPECT_EQ(readFile(userFile()), once) << row.fixture << ": the second save";
    }
}

}  // namespace

namespace {

// XML 1.0 allows no control character but tab, line feed and carriage return (not even as
// "&#x01;"), nor U+FFFE and U+FFFF: setters that report a result refuse a text with one,
// the others drop them, so that the file stays readable for every XML reader.
TEST_F(AllSections, TextsNeverCarryCharactersXmlForbids) {
    putFile(userFile(), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Settings version=\"1\" />\n");
    Settings settings(true);
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, "\x01b" would be a single escape and the letter b would be lost. The bytes EF BF
    // BE are U+FFFE in UTF-8, and the tab is allowed, so it has to survive.
    const char* const bad = "a\x01" "b\x1F" "c\xEF\xBF\xBE" "d\tok";  // -> "abcd\tok"
    // A refused text must leave the old version in place, not a shortened form of the new one.
    EXPECT_FALSE(settings.setVersion(bad));
    EXPECT_STREQ(settings.getVersion(), "1");
    // This is the accepting side of the rule: tab, line feed and carriage return pass, and so does
    // U+FFFD, the direct neighbour of the forbidden U+FFFE.
    EXPECT_TRUE(settings.setVersion("line\r\nbreak\tand \xEF\xBF\xBD"));
    settings.setLogFileDirectory(bad);
    EXPECT_STREQ(settings.getLogFileDirectory(), "abcd\tok");
    settings.setCalibrationFilePath(bad);
    EXPECT_STREQ(settings.getCalibrationFilePath(), "abcd\tok");
    ASSERT_TRUE(settings.save());

    auto* displays = static_cast<DisplaySettings*>(settings.getSettings(SettingsBase::TYPE_DISPLAY));
    // The bell character is at index 4 of the name, right after the four letters.
    DisplaySettings::DisplayData display{"bell\x07", 1, {0, 0}, {0, 0, 0}, 1, 1};
    EXPECT_FALSE(displays->addDisplay(display));
    // A refused display must leave no trace: no entry in the list and no dirty flag.
    EXPECT_EQ(displays->getNumDisplays(), 0u);
    EXPECT_FALSE(displays->isDirty());
    // Ending the string at index 4 cuts off the bell character, so the same record is now accepted
    // under the name "bell".
    display.name[4] = '\0';
    ASSERT_TRUE(displays->addDisplay(display));
    // Replacing an existing display applies the same check as adding one; an escape character in
    // first place is enough for a refusal.
    display.name[0] = '\x1B';
    EXPECT_FALSE(displays->setDisplayByIndex(0, display));
    ASSERT_TRUE(displays->save());

    auto* tracker = static_cast<TrackerSettings*>(settings.getSettings(SettingsBase::TYPE_TRACKER));
    TrackerSettings::TrackerDeviceInfo device;
    device.setName(bad);
    EXPECT_STREQ(device.getName(), "abcd\tok");
    TrackerSettings::TrackerPluginInfo plugin;
    // The plugin's two names are not read back through getters. They go into the file with the
    // device, where the scan at the end covers them.
    plugin.setPlatform(TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN32);
    plugin.setDebugName(bad);
    plugin.setReleaseName(bad);
    device.setTrackerPluginInfo(plugin);
    TrackerSettings::TrackerTargetInfo target;
    target.setName(bad);
    target.setDeviceName(bad);
    EXPECT_STREQ(target.getDeviceName(), "abcd\tok");
    device.addTrackerTargetInfo(target);
    tracker->addDevice(device);
    ASSERT_TRUE(tracker->save());

    auto* user = static_cast<UserSettings*>(settings.getSettings(SettingsBase::TYPE_USER));
    user->setAudioOutputDevice(bad);
    EXPECT_STREQ(user->getAudioOutputDevice(), "abcd\tok");
    ASSERT_TRUE(user->save());

    const std::string file = readFile(userFile());
    // Zero is skipped because it ends a C string and cannot be part of these texts. Every other
    // control character is searched for twice, as a character reference and as a raw byte.
    for (unsigned char c = 1; c < 0x20; ++c) {
        if (c == '\t' || c == '\n' || c == '\r') continue;
        char reference[8];
        // The longest reference is six characters, such as "&#x1F;", so it fits the buffer with
        // its terminator. The hex digits are upper case, as TinyXML writes them.
        std::snprintf(reference, sizeof reference, "&#x%02X;", c);
        EXPECT_EQ(file.find(reference), std::string::npos) << reference << " in\n" << file;
        EXPECT_EQ(file.find(static_cast<char>(c)), std::string::npos) << int(c);
    }
    // U+FFFE takes three bytes, all above 0x1F, so the loop over single control characters cannot
    // find it.
    EXPECT_EQ(file.find("\xEF\xBF\xBE"), std::string::npos);
    // The tab is stored as a reference because an XML reader turns a raw tab inside an attribute
    // value into a space.
    EXPECT_NE(file.find("abcd&#x09;ok"), std::string::npos) << "a tab is kept: " << file;
}

}  // namespace
