// Two Settings objects on one file stand for two programs: what each save keeps of the
// other's changes, and how a host notices and takes in a change (hasFileChanged, reload).
#include <tervox/Settings.h>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <tervox/CalibrationSettings.h>
#include <tervox/ControlPanelSettings.h>
#include <tervox/DisplaySettings.h>
#include <tervox/TrackerSettings.h>
#include <tervox/UserSettings.h>

#include "TestUtil.h"

namespace {

using tervox::internal::CalibrationSettings;
using tervox::internal::ControlPanelSettings;
using tervox::internal::DisplaySettings;
using tervox::internal::Settings;
using tervox::internal::SettingsBase;
using tervox::internal::SettingsError;
using tervox::internal::TrackerSettings;
using tervox::internal::UserSettings;
using tervox::test::listFolderBesideLocks;
using tervox::test::readFile;
using tervox::test::SEP;
using tervox::test::writeFile;

// Most expected numbers below come from this text: ipd 0.065, scale 1, version 1, devices a (x =
// 1) and b, displays 1 and 2, button 0 mapped to 0. Adding a device or display here shifts the
// counts the tests compare, such as 1502 displays, which is these 2 plus 1500 added.
const char* const FILE_TEXT =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
    "<Settings version=\"1\" log_dir=\"/logs\" calibration_file=\"/cal\">\n"
    "    <Hardware>\n"
    "        <Calibration auto_recalibrate=\"false\">\n"
    "            <Stylus algorithm=\"KALMAN\" exposure=\"7\" illumination=\"0\" threshold=\"200\" />\n"
    "            <Glasses exposure=\"25\" illumination=\"15\" threshold=\"200\" />\n"
    "        </Calibration>\n"
    "        <Displays primary_id=\"1\">\n"
    "            <Display id=\"1\" name=\"desk\"><Size width=\"0.5\" height=\"0.3\" /></Display>\n"
    "            <Display id=\"2\" name=\"side\" />\n"
    "        </Displays>\n"
    "        <Tracker tracking_server_hidden=\"false\">\n"
    "            <Devices>\n"
    "                <Device name=\"a\"><Position x=\"1\" y=\"0\" z=\"0\" /></Device>\n"
    "                <Device name=\"b\" />\n"
    "            </Devices>\n"
    "        </Tracker>\n"
    "    </Hardware>\n"
    "    <Software><ControlPanel><Size x=\"800\" y=\"600\" /></ControlPanel></Software>\n"
    "    <User ipd=\"0.065\" scale=\"1\" hand=\"right\">\n"
    "        <ButtonMap first=\"0\" second=\"1\" third=\"2\" />\n"
    "    </User>\n"
    "</Settings>\n";

// One program: its own Settings object on the shared file, loaded.
struct Program {
    // A failed load is recorded with EXPECT_TRUE because gtest's ASSERT macros contain a return
    // statement that a constructor cannot hold. The test therefore carries on with whatever the
    // object holds after the failure.
    explicit Program(const std::string& path) : settings(path.c_str()) { EXPECT_TRUE(settings.load()); }

    // The static_cast is unchecked, so the TYPE constant and the class named here must stay in
    // step; the same holds for the four accessors below. Repeated calls hand out the same section,
    // which the reload test checks by address.
    UserSettings& user() { return *static_cast<UserSettings*>(settings.getSettings(SettingsBase::TYPE_USER)); }
    TrackerSettings& tracker() {
        return *static_cast<TrackerSettings*>(settings.getSettings(SettingsBase::TYPE_TRACKER));
    }
    DisplaySettings& display() {
        return *static_cast<DisplaySettings*>(settings.getSettings(SettingsBase::TYPE_DISPLAY));
    }
    CalibrationSettings& calibration() {
        return *static_cast<CalibrationSettings*>(settings.getSettings(SettingsBase::TYPE_CALIBRATION));
    }
    ControlPanelSettings& controlPanel() {
        return *static_cast<ControlPanelSettings*>(settings.getSettings(SettingsBase::TYPE_CONTROL_PANEL));
    }

    // Open to the tests, which use it directly for the root values, reload and hasFileChanged,
    // none of which belong to a section.
    Settings settings;
};

// What the file holds now, as a new program reads it.
std::unique_ptr<Program> reader(const std::string& path) {
    // Each call loads the file afresh, so a result taken before a later save does not show that
    // save. Chained use such as reader(path)->user().getIpd() works because the temporary lives to
    // the end of the full expression.
    return std::unique_ptr<Program>(new Program(path));
}

void setButtons(UserSettings& user, int first, int second, int third) {
    // Three entries match the three attributes of ButtonMap in FILE_TEXT. The setter gets only a
    // pointer, so this array has to grow if it ever reads more than three.
    const int map[] = {first, second, third};
    user.setButtonMap(map);
}

// The index is not checked and must be below MAX_NUM_BUTTONS. Tests look at button 0, which
// FILE_TEXT maps to 0 and setButtons(user, 2, 1, 0) turns into 2.
int button(UserSettings& user, int index) {
    int map[UserSettings::MAX_NUM_BUTTONS];
    user.getButtonMap(map);
    return map[index];
}

// Only the name and x vary. The name is the key by which devices are found, removed and merged,
// and x is the value that shows whose version of a record reached the file.
TrackerSettings::TrackerDeviceInfo device(const char* name, float x) {
    TrackerSettings::TrackerDeviceInfo record;
    record.setName(name);
    const float position[3] = {x, 0, 0};
    record.setPosition(position);
    return record;
}

// A missing device reads as -1, so no test device may be placed at x = -1. An expected -1 in a
// test means that the device is gone.
float deviceX(TrackerSettings& tracker, const char* name) {
    TrackerSettings::TrackerDeviceInfo record;
    if (!tracker.getDevice(name, record)) return -1;
    float position[3];
    record.getPosition(position);
    return position[0];
}

// SetUp writes FILE_TEXT before each test, so a test may damage or delete the file without
// touching the next one. The base set-up comes first because the path is built from root.
class SettingsSharingTest : public tervox::test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        path = root + SEP + "Settings.xml";
        writeFile(path, FILE_TEXT);
    }
    std::string path;
};

TEST_F(SettingsSharingTest, SavesOfDifferentSectionsKeepEachOthersChanges) {
    // Both programs load before either saves. That order leaves the second with an outdated
    // document, which is what its save has to merge rather than write over the first's change.
    Program first(path), second(path);
    second.user();  // read at the start, never changed
    first.user().setIpd(0.07f);
    ASSERT_TRUE(first.user().save());
    ControlPanelSettings::IntegerPoint size = {1024, 768};
    second.controlPanel().setSize(size);
    ASSERT_TRUE(second.controlPanel().save());

    auto now = reader(path);
    EXPECT_FLOAT_EQ(now->user().getIpd(), 0.07f) << "the first program's save survived the second's";
    EXPECT_EQ(now->controlPanel().getSize().x, 1024);
    // The merge changes the second program's document but not a section that already read its
    // values, so 0.065 is still expected here. Only the explicit load() in the next step brings in
    // 0.07.
    EXPECT_FLOAT_EQ(second.user().getIpd(), 0.065f) << "a section that did not save keeps what it read";
    ASSERT_TRUE(second.user().load());
    EXPECT_FLOAT_EQ(second.user().getIpd(), 0.07f) << "its next load sees the merged document";
}

// Covers three cases within one section: the IPD changed only by the first program, the button map
// only by the second, and the scale by both. The scale goes from 1 to 2 in the first save and to 3
// in the second, while the IPD stays at the first's 0.07.
TEST_F(SettingsSharingTest, ValuesMergeOneByOne) {
    Program first(path), second(path);
    first.user().setIpd(0.07f);
    first.user().setDefaultWorldScale(2.0f);
    ASSERT_TRUE(first.user().save());
    setButtons(second.user(), 2, 1, 0);
    second.user().setDefaultWorldScale(3.0f);
    ASSERT_TRUE(second.user().save());

    auto now = reader(path);
    EXPECT_FLOAT_EQ(now->user().getIpd(), 0.07f) << "another value of the section";
    EXPECT_EQ(button(now->user(), 0), 2) << "another element of the section";
    EXPECT_FLOAT_EQ(now->user().getDefaultWorldScale(), 3.0f) << "both changed it: the last save wins";
    EXPECT_FLOAT_EQ(second.user().getIpd(), 0.07f) << "the section that saved reloaded the merge";
    EXPECT_FALSE(second.user().isDirty());
}

// Devices merge by name and displays by id, each record compared with what the program read at its
// start. A record that one side removed and the other left alone must stay removed.
TEST_F(SettingsSharingTest, RecordsMergeByTheirKey) {
    Program first(path), second(path);
    first.tracker().addDevice(device("added by the first", 5));
    ASSERT_TRUE(first.tracker().removeDevice("b"));
    ASSERT_TRUE(first.tracker().save());
    second.tracker().addDevice(device("added by the second", 6));
    ASSERT_TRUE(second.tracker().removeDevice("a"));
    // To the merge this must look like a change of "a" from x = 1 to x = 9, not like a removal
    // followed by a duplicate.
    second.tracker().addDevice(device("a", 9));  // "a" changed: removed and added again
    ASSERT_TRUE(second.tracker().save());

    auto now = reader(path);
    // The file held a and b. The first save leaves a and "added by the first"; the second adds its
    // own device and the changed a. It still lists b unchanged, which must not bring b back, so
    // three remain.
    EXPECT_EQ(now->tracker().getNumDevices(), 3u);
    EXPECT_FLOAT_EQ(deviceX(now->tracker(), "added by the first"), 5);
    EXPECT_FLOAT_EQ(deviceX(now->tracker(), "added by the second"), 6);
    EXPECT_FLOAT_EQ(deviceX(now->tracker(), "a"), 9);
    EXPECT_FLOAT_EQ(deviceX(now->tracker(), "b"), -1) << "removed by the first";

    DisplaySettings::DisplayData added;
    added.id = 7;
    std::strcpy(added.name, "new");
    ASSERT_TRUE(first.display().addDisplay(added));
    ASSERT_TRUE(first.display().save());
    // The second program still knows displays 1 and 2 but not 7, which the first has just saved.
    // Its save must drop 2 and keep 7.
    ASSERT_TRUE(second.display().removeDisplayById(2));
    ASSERT_TRUE(second.display().save());
    now = reader(path);
    DisplaySettings::DisplayData found;
    EXPECT_TRUE(now->display().getDisplayById(7, found));
    EXPECT_FALSE(now->display().getDisplayById(2, found));
    ASSERT_TRUE(now->display().getDisplayById(1, found));
    EXPECT_FLOAT_EQ(found.width, 0.5f) << "a display neither changed is as it was";
}

TEST_F(SettingsSharingTest, ARecordListTheFileLackedAtTheStartMergesWithoutDoublingIt) {
    // Both programs read a file without a tracker element; the second saves first, so
    // the first's save merges and reloads its section from the merged document.
    writeFile(path, "<Settings version=\"1\" />\n");
    // Both objects have to be made after the file is rewritten, or they would start from the two
    // devices SetUp wrote.
    Program first(path), second(path);
    second.tracker().addDevice(device("second", 2));
    ASSERT_TRUE(second.tracker().save());
    first.tracker().addDevice(device("first", 1));
    ASSERT_TRUE(first.tracker().save());
    // Checks that the reload after the merge replaces the section's list. If it appended instead,
    // the "first" already in memory would be joined by "second" and "first" from the merged
    // document, giving 3.
    EXPECT_EQ(first.tracker().getNumDevices(), 2u) << "its devices once, and the other's";
    // Nobody else writes from here on, so these saves show that the section now works on the
    // merged document. The list grows from 2 to 3 with "later", then falls back to 2 when "first"
    // is removed.
    first.tracker().addDevice(device("later", 3));
    ASSERT_TRUE(first.tracker().save());
    ASSERT_TRUE(first.tracker().removeDevice("first"));
    ASSERT_TRUE(first.tracker().save());

    auto now = reader(path);
    EXPECT_EQ(now->tracker().getNumDevices(), 2u);
    EXPECT_FLOAT_EQ(deviceX(now->tracker(), "first"), -1) << "removed, and not back";
    EXPECT_FLOAT_EQ(deviceX(now->tracker(), "second"), 2);
    EXPECT_FLOAT_EQ(deviceX(now->tracker(), "later"), 3);
}

// The first program's document and its user section drift apart here: after the tracker save the
// document holds IPD 0.07 while the section still holds 0.065. The section's save must write only
// what was changed in it, since writing all its values would put 0.065 back.
TEST_F(SettingsSharingTest, ASectionThatReadBeforeAMergeDoesNotRevertIt) {
    Program first(path), second(path);
    first.user();  // read at the start
    second.user().setIpd(0.07f);
    ASSERT_TRUE(second.user().save());
    first.tracker().addDevice(device("c", 1));
    ASSERT_TRUE(first.tracker().save());  // merges the second's IPD into the first's document
    // Changing only the buttons gives the user section something to save without touching the IPD,
    // so the outdated 0.065 is there as a value the program never set.
    setButtons(first.user(), 2, 1, 0);
    ASSERT_TRUE(first.user().save());  // still holds the IPD it read at the start

    auto now = reader(path);
    EXPECT_FLOAT_EQ(now->user().getIpd(), 0.07f);
    EXPECT_EQ(button(now->user(), 0), 2);
    EXPECT_FLOAT_EQ(deviceX(now->tracker(), "c"), 1);
}

TEST_F(SettingsSharingTest, TheRootValuesMergeAndWhatTheLibraryDoesNotKnowStays) {
    Program first(path), second(path);
    {
        // Another program (a later version, say) adds what this library does not know.
        Program later(path);
        // This edits the live TinyXML document, going round the section classes, which offer no
        // setter for unknown names. The root pointer belongs to the document and is valid only
        // while later exists.
        TiXmlElement* settings = later.settings.getDocument()->RootElement();
        // LinkEndChild takes ownership of the new element, so it is not deleted here, and returns
        // the linked node, which ToElement turns back into an element.
        settings->LinkEndChild(new TiXmlElement("Foreign"))->ToElement()->SetAttribute("kept", "yes");
        settings->FirstChildElement("User")->SetAttribute("extra", "1");
        // The save has to come after first and second have loaded, so that neither has seen
        // Foreign or extra and both can keep them only by merging.
        ASSERT_TRUE(later.settings.save());
    }
    first.settings.setVersion("2");
    ASSERT_TRUE(first.settings.save());
    second.settings.setLogFileDirectory("/elsewhere");
    ASSERT_TRUE(second.settings.save());
    second.user().setIpd(0.07f);
    ASSERT_TRUE(second.user().save());

    // The raw text is searched because the section classes do not show unknown names. The patterns
    // depend on TinyXML's print form, including the space before the closing slash.
    const std::string file = readFile(path);
    EXPECT_NE(file.find("version=\"2\""), std::string::npos) << file;
    EXPECT_NE(file.find("log_dir=\"/elsewhere\""), std::string::npos) << file;
    EXPECT_NE(file.find("<Foreign kept=\"yes\" />"), std::string::npos) << file;
    EXPECT_NE(file.find("extra=\"1\""), std::string::npos) << file;
    EXPECT_STREQ(second.settings.getVersion(), "2") << "the root values reloaded after the merge";
}

// A merge must leave the object's document equal to the file. The first tracker save after it then
// has nothing to merge, and the text on disk must match the document exactly.
TEST_F(SettingsSharingTest, ASaveWithoutOthersWritesTheDocumentAsItStands) {
    Program first(path), second(path);
    second.user().setIpd(0.07f);
    ASSERT_TRUE(second.user().save());
    first.user().setDefaultWorldScale(2.0f);
    ASSERT_TRUE(first.user().save());  // a merge
    first.tracker().addDevice(device("c", 1));
    ASSERT_TRUE(first.tracker().save());  // nobody else wrote since
    TiXmlPrinter printer;
    first.settings.getDocument()->Accept(&printer);
    // The first line of the printed text is cut off by length and the fixed declaration put in its
    // place, so the file must begin with exactly that declaration and continue as the printer
    // wrote the rest.
    const std::string document = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n" +
                                 std::string(printer.CStr()).substr(std::strlen("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"));
    EXPECT_EQ(readFile(path), document);
    EXPECT_FLOAT_EQ(reader(path)->user().getIpd(), 0.07f);
}

// A save of a long list of devices writes them while the displays before them print: the
// file holds what the document holds once written, the changed devices included, and the
// next save (after another program's) merges as ever.
TEST_F(SettingsSharingTest, ALongListWrittenWhileTheFilePrintsSavesWhatTheDocumentHolds) {
    Program first(path);
    // Ids run from 100 to 1599, clear of displays 1 and 2 from FILE_TEXT. The empty braces set the
    // fields not assigned below to zero, so no indeterminate values are stored.
    for (int i = 0; i < 1500; ++i) {
        DisplaySettings::DisplayData display{};
        display.id = 100 + i;
        std::snprintf(display.name, sizeof display.name, "display %d", i);
        ASSERT_TRUE(first.display().addDisplay(display));
    }
    ASSERT_TRUE(first.display().save());
    for (int i = 0; i < 2500; ++i) first.tracker().addDevice(device(("device " + std::to_string(i)).c_str(), float(i)));
    ASSERT_TRUE(first.tracker().save());
    // The names lie near the start, in the middle and at the end of the list, so a piece lost or
    // written in the wrong place at either end would show in the comparison below.
    for (const char* name : {"device 3", "device 1200", "device 2499"}) {
        TrackerSettings::TrackerDeviceInfo record;
        ASSERT_TRUE(first.tracker().getDevice(name, record));
        const float position[3] = {-7.5f, 1, 2};
        record.setPosition(position);
        unsigned int index = 0;
        // setDeviceByIndex needs a position, so the list is searched by name. The getDevice check
        // above proves that the name exists, and so the loop leaves through the break with a valid
        // index.
        while (index < first.tracker().getNumDevices()) {
            TrackerSettings::TrackerDeviceInfo at;
            first.tracker().getDeviceByIndex(index, at);
            if (std::strcmp(at.getName(), name) == 0) break;
            ++index;
        }
        ASSERT_TRUE(first.tracker().setDeviceByIndex(index, record));
    }
    ASSERT_TRUE(first.tracker().save());  // nobody else wrote: written in place, alongside
    const std::string asItStands = root + SEP + "as-it-stands.xml";
    std::FILE* stream = std::fopen(asItStands.c_str(), "wb");  // LF line ends on Windows too
    ASSERT_NE(stream, nullptr);
    // TinyXML itself writes the document here in one pass, giving a reference that does not depend
    // on how the library's own save splits up the work.
    EXPECT_TRUE(first.settings.getDocument()->SaveFile(stream));
    std::fclose(stream);
    // Comparing the result with "equal" keeps a failure short; EXPECT_EQ on the two texts could
    // print thousands of lines.
    EXPECT_EQ(tervox::test::sameText(readFile(path), readFile(asItStands)), "equal");
    EXPECT_FLOAT_EQ(deviceX(reader(path)->tracker(), "device 1200"), -7.5f);

    // A second program now changes the file, so the first's next save takes the merging path with
    // the long lists in place. The changed "device 2499" and the full display count must come
    // through it.
    Program second(path);
    second.user().setIpd(0.07f);
    ASSERT_TRUE(second.user().save());
    first.tracker().addDevice(device("one more", 3));
    ASSERT_TRUE(first.tracker().save());  // a merge
    const std::unique_ptr<Program> now = reader(path);
    EXPECT_FLOAT_EQ(now->user().getIpd(), 0.07f);
    EXPECT_FLOAT_EQ(deviceX(now->tracker(), "one more"), 3);
    EXPECT_FLOAT_EQ(deviceX(now->tracker(), "device 2499"), -7.5f);
    EXPECT_EQ(now->display().getNumDisplays(), 1502u);
}

// Each object judges the file against the state it last loaded or saved. A save by one program
// therefore clears its own answer and sets the other's, which is why the expectations swap sides
// after each save.
TEST_F(SettingsSharingTest, HasFileChangedIsAStatusCheckOfTheFile) {
    Program first(path), second(path);
    EXPECT_FALSE(first.settings.hasFileChanged()) << "right after its load";
    second.user().setIpd(0.07f);
    ASSERT_TRUE(second.user().save());
    EXPECT_FALSE(second.settings.hasFileChanged()) << "right after its own save";
    EXPECT_TRUE(first.settings.hasFileChanged());
    first.user().setDefaultWorldScale(2.0f);
    ASSERT_TRUE(first.user().save());
    EXPECT_FALSE(first.settings.hasFileChanged()) << "its save took the change in";
    EXPECT_TRUE(second.settings.hasFileChanged());

    // The extra newline changes the file but no setting, so the check must answer true even where
    // a reload finds the same values.
    writeFile(path, readFile(path) + "\n");  // rewritten in place, one byte longer
    EXPECT_TRUE(first.settings.hasFileChanged());
    ASSERT_TRUE(first.settings.reload());
    EXPECT_FALSE(first.settings.hasFileChanged());
    tervox::test::os::removeFile(path);
    EXPECT_TRUE(first.settings.hasFileChanged()) << "removed";
    Settings never((root + SEP + "none.xml").c_str());
    EXPECT_FALSE(never.hasFileChanged()) << "no file then, none now";
}

// When reload runs, the first program has a changed user section, a changed root value and a clean
// tracker section. The second has meanwhile saved changes to all three places, so each rule of
// reload is met once.
TEST_F(SettingsSharingTest, ReloadKeepsUnsavedChangesAndTakesInTheRest) {
    Program first(path), second(path);
    first.user().setIpd(0.07f);  // unsaved
    first.settings.setVersion("mine");  // unsaved
    // Fetches the tracker section before the other program saves, so that device "c" can reach it
    // only through the reload.
    first.tracker();
    second.tracker().addDevice(device("c", 3));
    ASSERT_TRUE(second.tracker().save());
    second.user().setDefaultWorldScale(2.0f);
    setButtons(second.user(), 2, 1, 0);
    ASSERT_TRUE(second.user().save());
    second.settings.setLogFileDirectory("/theirs");
    ASSERT_TRUE(second.settings.save());

    // A host may hold on to section pointers, so reload has to refresh the sections in place.
    // Replacing them would leave such pointers dangling.
    UserSettings* user = &first.user();
    ASSERT_TRUE(first.settings.reload());
    EXPECT_EQ(&first.user(), user) << "sections handed out stay";
    EXPECT_FLOAT_EQ(deviceX(first.tracker(), "c"), 3) << "a clean section is read again";
    EXPECT_FLOAT_EQ(first.user().getIpd(), 0.07f) << "unsaved changes are kept";
    EXPECT_TRUE(first.user().isDirty());
    EXPECT_FLOAT_EQ(first.user().getDefaultWorldScale(), 1.0f) << "the dirty section is not read again";
    EXPECT_STREQ(first.settings.getVersion(), "mine");
    EXPECT_FALSE(first.settings.hasFileChanged());

    // The section still shows scale 1 and the old buttons, but only its IPD was changed here. The
    // save thus sends 0.07 and takes scale 2 and button 0 = 2 from the file. The root values need
    // the separate save that follows.
    ASSERT_TRUE(first.user().save());
    ASSERT_TRUE(first.settings.save());
    auto now = reader(path);
    EXPECT_FLOAT_EQ(now->user().getIpd(), 0.07f);
    EXPECT_FLOAT_EQ(now->user().getDefaultWorldScale(), 2.0f) << "the next save merged";
    EXPECT_EQ(button(now->user(), 0), 2);
    EXPECT_STREQ(now->settings.getVersion(), "mine");
    EXPECT_STREQ(now->settings.getLogFileDirectory(), "/theirs");

    writeFile(path, "<Settings <broken");
    // The malformed text must be rejected before anything in memory is replaced; device "c" below
    // shows that the state from the last good load is still there.
    EXPECT_FALSE(first.settings.reload());
    EXPECT_EQ(first.settings.getLastError().getCause(), SettingsError::CAUSE_MALFORMED);
    EXPECT_FLOAT_EQ(deviceX(first.tracker(), "c"), 3) << "a file that does not load changes nothing";
}

// A save of one section that merged another program's changes leaves the file as this
// object wrote it, but the clean sections and the root values still hold what they read
// before: a reload reads them again from the merged document.
TEST_F(SettingsSharingTest, ReloadTakesInWhatASaveOfAnotherSectionMerged) {
    Program first(path), second(path);
    first.user();  // read at the start, never changed
    ControlPanelSettings::IntegerPoint size = {1024, 768};
    first.controlPanel().setSize(size);  // unsaved
    second.user().setIpd(0.07f);
    ASSERT_TRUE(second.user().save());
    second.settings.setVersion("2");
    ASSERT_TRUE(second.settings.save());
    first.tracker().addDevice(device("c", 1));
    ASSERT_TRUE(first.tracker().save());  // merges the second's IPD and version
    // The file is as this object wrote it, yet its user section and root values are outdated.
    // Reload therefore cannot return early just because hasFileChanged is false.
    ASSERT_FALSE(first.settings.hasFileChanged());
    EXPECT_FLOAT_EQ(first.user().getIpd(), 0.065f) << "read again only when asked";

    ASSERT_TRUE(first.settings.reload());
    EXPECT_FLOAT_EQ(first.user().getIpd(), 0.07f) << "a clean section is read again";
    EXPECT_FALSE(first.user().isDirty());
    EXPECT_STREQ(first.settings.getVersion(), "2") << "the root values are read again";
    EXPECT_EQ(first.controlPanel().getSize().x, 1024) << "unsaved changes are kept";
    EXPECT_FLOAT_EQ(deviceX(first.tracker(), "c"), 1);

    // Another reload with nothing new changes nothing.
    first.user().setDefaultWorldScale(2.0f);
    // The scale set just before is unsaved, so this reload must keep it as 2 rather than bring
    // back the file's 1.
    ASSERT_TRUE(first.settings.reload());
    EXPECT_FLOAT_EQ(first.user().getDefaultWorldScale(), 2.0f);
    ASSERT_TRUE(first.controlPanel().save());
    ASSERT_TRUE(first.user().save());
    auto now = reader(path);
    EXPECT_FLOAT_EQ(now->user().getIpd(), 0.07f);
    EXPECT_FLOAT_EQ(now->user().getDefaultWorldScale(), 2.0f);
    EXPECT_EQ(now->controlPanel().getSize().x, 1024);
    EXPECT_STREQ(now->settings.getVersion(), "2");
}

// The setters that leave the dirty flag alone: what they stored counts as unsaved all the
// same. A reload after another program saved another section keeps it (the section still
// clean), and the next save writes it; a save after another program saved the same
// section merges it with that program's change.
TEST_F(SettingsSharingTest, ValuesOfSettersThatLeaveTheFlagAloneSurviveReloadAndMerge) {
    using SensorData = CalibrationSettings::SensorData;
    // The exposure of 100 differs from both values in FILE_TEXT, 7 for the stylus and 25 for the
    // glasses, so the checks on it cannot pass on the old data.
    const SensorData sensor = {100, 5, 100};
    TrackerSettings::TrackerTargetInfo target;
    target.setName("head");
    target.setDeviceName("a");
    target.setType(TrackerSettings::TRACKER_TARGET_TYPE_HEAD);
    struct Row {
        const char* setter;
        SettingsBase::Type type;
        // An ASSERT inside one of these functions returns only from the function, not from the
        // test, so a failed setter is reported and the row carries on.
        std::function<void(Program&)> set;
        std::function<bool(Program&)> holds;
    };
    // The functions capture sensor and target by reference. Both are declared earlier in the test
    // and outlive the table.
    const std::vector<Row> rows = {
        {"setStylusSensorData", SettingsBase::TYPE_CALIBRATION,
         [&](Program& p) { ASSERT_TRUE(p.calibration().setStylusSensorData(sensor)); },
         [](Program& p) {
             SensorData data;
             p.calibration().getStylusSensorData(data);
             return data.exposure == 100;
         }},
        {"setGlassesSensorData", SettingsBase::TYPE_CALIBRATION,
         [&](Program& p) { ASSERT_TRUE(p.calibration().setGlassesSensorData(sensor)); },
         [](Program& p) {
             SensorData data;
             p.calibration().getGlassesSensorData(data);
             return data.exposure == 100;
         }},
        {"setDefaultTargetInfo", SettingsBase::TYPE_TRACKER,
         [&](Program& p) { p.tracker().setDefaultTargetInfo(TrackerSettings::TRACKER_TARGET_TYPE_HEAD, target); },
         [](Program& p) {
             TrackerSettings::TrackerTargetInfo slot;
             // Only the return value, whether the slot is filled, is checked here; the name and
             // device stored in it are not compared.
             return p.tracker().getDefaultTrackerTargetInfo(TrackerSettings::TRACKER_TARGET_TYPE_HEAD, slot);
         }},
        {"setTrackerServerHidden", SettingsBase::TYPE_TRACKER,
         [](Program& p) { p.tracker().setTrackerServerHidden(true); },
         [](Program& p) { return p.tracker().isTrackerServerHidden(); }},
    };
    for (const Row& row : rows) {
        // Each row starts from the original text, since the previous row left its own values in
        // the file and holds() would otherwise pass on them.
        writeFile(path, FILE_TEXT);
        Program first(path), second(path);
        first.user();
        row.set(first);
        // States the premise of the test: the setter left the flag clear. Reload and save must
        // find the stored value by some other means than isDirty().
        EXPECT_FALSE(first.settings.getSettings(row.type)->isDirty()) << row.setter;
        second.user().setIpd(0.07f);
        ASSERT_TRUE(second.user().save()) << row.setter;
        ASSERT_TRUE(first.settings.reload()) << row.setter;
        EXPECT_TRUE(row.holds(first)) << row.setter << ": kept by the reload";
        EXPECT_FALSE(first.settings.getSettings(row.type)->isDirty()) << row.setter;
        EXPECT_FLOAT_EQ(first.user().getIpd(), 0.07f) << row.setter;
        // A save that returned early for a section that is not dirty would still report success
        // here, but the check on the file below would fail.
        ASSERT_TRUE(first.settings.getSettings(row.type)->save()) << row.setter;
        EXPECT_TRUE(row.holds(*reader(path))) << row.setter << ": written by the next save";
        EXPECT_FLOAT_EQ(reader(path)->user().getIpd(), 0.07f) << row.setter;

        // Another program saves the same section meanwhile: both changes reach the file.
        writeFile(path, FILE_TEXT);
        Program mine(path), theirs(path);
        row.set(mine);
        // Both calibration and tracker are changed and saved, so whichever section the row belongs
        // to, the other program has altered that same section.
        theirs.calibration().setRate(5);
        ASSERT_TRUE(theirs.calibration().save()) << row.setter;
        theirs.tracker().addDevice(device("c", 3));
        ASSERT_TRUE(theirs.tracker().save()) << row.setter;
        ASSERT_TRUE(mine.settings.getSettings(row.type)->save()) << row.setter;
        auto now = reader(path);
        EXPECT_TRUE(row.holds(*now)) << row.setter << ": merged";
        EXPECT_EQ(now->calibration().getRate(), 5) << row.setter;
        EXPECT_FLOAT_EQ(deviceX(now->tracker(), "c"), 3) << row.setter;
    }
}

TEST_F(SettingsSharingTest, AFileBrokenOrRemovedMeanwhileIsKeptAsideOrWrittenAnew) {
    Program first(path);
    // The file is damaged after the first program loaded it, so its save finds nothing it can
    // merge with and has to succeed all the same.
    writeFile(path, "<Settings <written by something else");
    first.user().setIpd(0.07f);
    ASSERT_TRUE(first.user().save()) << first.user().getLastError().getMessage();
    std::string aside;
    // Only the start of the name is fixed, so the folder is searched for it; rfind with position 0
    // tests for a prefix. With several matches the last one listed would be used.
    for (const std::string& name : listFolderBesideLocks(root))
        if (name.rfind("Settings.xml.unreadable-", 0) == 0) aside = name;
    ASSERT_FALSE(aside.empty()) << "the broken file is kept";
    EXPECT_EQ(readFile(root + SEP + aside), "<Settings <written by something else");
    EXPECT_FLOAT_EQ(reader(path)->user().getIpd(), 0.07f);
    EXPECT_FLOAT_EQ(reader(path)->tracker().getNumDevices(), 2u) << "this program's document is written";

    // With the file gone, the save must write the whole document from memory. The IPD shows the
    // new change, and the two displays show that untouched sections are written as well.
    tervox::test::os::removeFile(path);
    first.user().setIpd(0.08f);
    ASSERT_TRUE(first.user().save());
    EXPECT_FLOAT_EQ(reader(path)->user().getIpd(), 0.08f);
    EXPECT_EQ(reader(path)->display().getNumDisplays(), 2u);
}

// An object that never loaded has read nothing to compare with, yet the file already exists from
// SetUp. Writing its nearly empty document as it stands would lose both devices, so the save must
// merge: version becomes "fresh" and the rest stays.
TEST_F(SettingsSharingTest, ANewDocumentMergesIntoAFileMadeMeanwhile) {
    Settings fresh(path.c_str());  // never loaded
    fresh.setVersion("fresh");
    ASSERT_TRUE(fresh.save());
    auto now = reader(path);
    EXPECT_STREQ(now->settings.getVersion(), "fresh");
    EXPECT_EQ(now->tracker().getNumDevices(), 2u) << "what the file held stays";
}

TEST_F(SettingsSharingTest, ACopyMergesLikeTheObjectItCopies) {
    Program first(path), second(path);
    // The copy is taken before the second program saves. It has to carry over what the original
    // read from the file, or its own save could not tell the IPD of 0.07 as someone else's change.
    Settings copy(first.settings);
    second.user().setIpd(0.07f);
    ASSERT_TRUE(second.user().save());
    auto* user = static_cast<UserSettings*>(copy.getSettings(SettingsBase::TYPE_USER));
    user->setDefaultWorldScale(2.0f);
    ASSERT_TRUE(user->save());
    auto now = reader(path);
    EXPECT_FLOAT_EQ(now->user().getIpd(), 0.07f);
    EXPECT_FLOAT_EQ(now->user().getDefaultWorldScale(), 2.0f);
    EXPECT_EQ(copy.getLockWait(), first.settings.getLockWait());
}

TEST_F(SettingsSharingTest, SectionsOverAHostsOwnDocumentWriteItAsItStands) {
    TiXmlDocument own(path);
    ASSERT_TRUE(own.LoadFile());
    // The section works on a document the test owns. Since own is declared first, it is destroyed
    // after the section that was given its address.
    UserSettings user(&own);
    ASSERT_TRUE(user.load());
    Program other(path);
    other.tracker().addDevice(device("c", 1));
    ASSERT_TRUE(other.tracker().save());
    user.setIpd(0.07f);
    ASSERT_TRUE(user.save()) << "locked, written";
    auto now = reader(path);
    EXPECT_FLOAT_EQ(now->user().getIpd(), 0.07f);
    // The other program's save put three devices in the file, but own was loaded before that and
    // still has two. Writing it as it stands drops "c", which is the expected result for a host
    // that brings its own document.
    EXPECT_EQ(now->tracker().getNumDevices(), 2u) << "no merge without the library's document";
}

}  // namespace
