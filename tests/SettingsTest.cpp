/*
 * Exercises Settings against real XML files that the fixture lays out in temporary user and
 * all-users folders. A load() walks from the explicit path, if one was given, to the user file and
 * then to the all-users file; one found after the user location is copied there, and later saves
 * follow. Setters mark the object dirty, and a successful load or save clears that mark. Sections
 * handed out by getSettings() work on the document of their Settings object, so several tests hold
 * a section pointer across a reload, an assignment or a save to check that it stays usable.
 */
#include <tervox/Settings.h>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include <sys/stat.h>

#include <tervox/UserSettings.h>

#include "TestUtil.h"

using tervox::internal::Settings;
using tervox::internal::SettingsBase;
using tervox::test::fileExists;
using tervox::test::listFolder;
using tervox::test::readFile;
using tervox::test::SEP;

namespace {

// Expected files are compared byte for byte, so this text, with its final newline, must match what
// save() prints for a new document.
const char* const DECLARATION = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";

// Serves both as input for putFile and as expected output of save(), so the spacing matters:
// version="1" becomes the declaration line followed by <Settings version="1" /> and a newline.
std::string rootFile(const std::string& attributes) {
    return std::string(DECLARATION) + "<Settings " + attributes + " />\n";
}

// GoogleTest builds a new fixture object for each test, so members of the base are not carried
// from one test to the next.
class SettingsTest : public tervox::test::TempDirTest {};

// Passing false constructs without reading anything, so the getters show the built-in defaults and
// there is no document to take a section from.
TEST_F(SettingsTest, ConstructionSetsDefaultsAndPaths) {
    Settings settings(false);
    EXPECT_STREQ(settings.getVersion(), "Unknown");
    EXPECT_STREQ(settings.getLogFileDirectory(), "c:\\Tervox\\logs\\");
    EXPECT_STREQ(settings.getCalibrationFilePath(), "c:\\Tervox\\calibration");
    EXPECT_EQ(settings.getSource(), Settings::SOURCE_USER_PROFILE);
    EXPECT_FALSE(settings.isDirty());
    EXPECT_EQ(settings.getFilePath(Settings::SOURCE_EXPLICIT_PATH), nullptr);
    EXPECT_EQ(std::string(settings.getFilePath(Settings::SOURCE_USER_PROFILE)), userFile());
    EXPECT_EQ(std::string(settings.getFilePath(Settings::SOURCE_ALL_USERS_PROFILE)), allUsersFile());
    // The fallback resolves to the same file as the all-users source. This is why a walk that
    // found nothing ends with saves going to the all-users file.
    EXPECT_EQ(std::string(settings.getFilePath(Settings::SOURCE_FALLBACK)), allUsersFile());
    EXPECT_EQ(settings.getFilePath(static_cast<Settings::Source>(4)), nullptr);
    EXPECT_EQ(settings.getSettings(SettingsBase::TYPE_USER), nullptr) << "no document yet";

    Settings explicitPath((root + "/mine.xml").c_str());
    EXPECT_EQ(explicitPath.getSource(), Settings::SOURCE_EXPLICIT_PATH);
    EXPECT_EQ(std::string(explicitPath.getFilePath(Settings::SOURCE_EXPLICIT_PATH)), root + "/mine.xml");
    // The cast selects the const char* constructor, as there is also one taking bool. A null path
    // is accepted and simply leaves the explicit location without a path.
    Settings nullPath(static_cast<const char*>(nullptr));
    EXPECT_EQ(nullPath.getFilePath(Settings::SOURCE_EXPLICIT_PATH), nullptr);
}

// With no earlier load, save() has to create the document itself. It goes to the user file, begins
// with the declaration and holds the attributes in the order version, log_dir, calibration_file,
// with backslashes written as they are.
TEST_F(SettingsTest, SaveWithoutDocumentWritesANewFileWithDeclaration) {
    Settings settings(false);
    ASSERT_TRUE(settings.save());
    EXPECT_FALSE(settings.isDirty());
    EXPECT_EQ(readFile(userFile()),
              rootFile("version=\"Unknown\" log_dir=\"c:\\Tervox\\logs\\\" "
                       "calibration_file=\"c:\\Tervox\\calibration\""));
}

TEST_F(SettingsTest, NoFileAnywhereLeavesAnEmptyDocumentNamedAfterTheFallback) {
    // Passing true already walks the locations during construction, so the load() below is a
    // second walk over the same empty folders.
    Settings settings(true);
    EXPECT_FALSE(settings.load());
    EXPECT_NE(settings.getSettings(SettingsBase::TYPE_USER), nullptr);
    settings.setVersion("2.0");
    ASSERT_TRUE(settings.save());
    const std::string saved = readFile(allUsersFile());
    // rfind with position 0 can match only at the very start, so a result of 0 is a prefix test.
    // The document left by a failed walk starts directly with its root, unlike one that save()
    // creates itself.
    EXPECT_EQ(saved.rfind("<Settings version=\"2.0\"", 0), 0u) << "no declaration: " << saved;
    EXPECT_FALSE(fileExists(userFile()));
}

TEST_F(SettingsTest, LoadReadsTheRootValuesAndKeepsMissingOnes) {
    // The file has no log_dir and an empty calibration_file, which separates the two cases: an
    // absent attribute leaves the value in memory alone, while an empty one replaces it.
    putFile(userFile(), rootFile("version=\"3.1\" calibration_file=\"\""));
    Settings settings(false);
    settings.setLogFileDirectory("/var/log/kept");
    ASSERT_TRUE(settings.isDirty());
    ASSERT_TRUE(settings.load());
    EXPECT_STREQ(settings.getVersion(), "3.1");
    EXPECT_STREQ(settings.getLogFileDirectory(), "/var/log/kept");
    EXPECT_STREQ(settings.getCalibrationFilePath(), "") << "present texts are taken, also empty";
    // The load clears the mark even though the kept log directory was set in memory and does not
    // appear in the file.
    EXPECT_FALSE(settings.isDirty());
    EXPECT_EQ(settings.getSource(), Settings::SOURCE_USER_PROFILE);
}

TEST_F(SettingsTest, FileAtTheFirstLocationIsNotWrittenAgain) {
    const std::string explicitFile = root + "/explicit/Settings.xml";
    putFile(explicitFile, rootFile("version=\"1\""));
    struct stat before;
    ASSERT_EQ(::stat(explicitFile.c_str(), &before), 0);
    Settings settings(explicitFile.c_str());
    ASSERT_TRUE(settings.load());
    EXPECT_EQ(settings.getSource(), Settings::SOURCE_EXPLICIT_PATH);
    struct stat after;
    ASSERT_EQ(::stat(explicitFile.c_str(), &after), 0);
    // A file replaced by way of a temporary file and a rename would have another inode number, so
    // equal numbers show that load() left this one in place.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(listFolder(userDir), std::vector<std::string>{}) << "nothing made at the user location";
    const Settings::FileActions actions = settings.getFileActions();
    // Joining the texts lets one comparison prove that each of them is empty: no copy was made and
    // nothing was kept aside.
    EXPECT_EQ(actions.copiedFrom + actions.copiedTo + actions.keptAside + actions.keptAsideAs, "");
}

// The explicit file and the user file are both absent, so the walk gets as far as the all-users
// file and copies it. The source reported afterwards is the user profile, where the copy lies, and
// not the place the text came from.
TEST_F(SettingsTest, FileFoundFurtherOnIsCopiedToTheUserLocation) {
    putFile(allUsersFile(), rootFile("version=\"from-all\""));
    Settings settings((root + "/missing.xml").c_str());
    ASSERT_TRUE(settings.load());
    EXPECT_EQ(settings.getSource(), Settings::SOURCE_USER_PROFILE);
    EXPECT_STREQ(settings.getVersion(), "from-all");
    EXPECT_EQ(readFile(userFile()), readFile(allUsersFile()));
    const Settings::FileActions actions = settings.getFileActions();
    EXPECT_EQ(actions.copiedFrom, allUsersFile());
    EXPECT_EQ(actions.copiedTo, userFile());
    EXPECT_EQ(actions.keptAside + actions.keptAsideAs + actions.keptAsideReason, "");

    // Later saves go to the user file; the file that was read stays as it was.
    const std::string allUsersBefore = readFile(allUsersFile());
    settings.setVersion("changed");
    ASSERT_TRUE(settings.save());
    EXPECT_NE(readFile(userFile()).find("changed"), std::string::npos);
    EXPECT_EQ(readFile(allUsersFile()), allUsersBefore);
}

TEST_F(SettingsTest, UnreadableUserFileIsKeptAsideBeforeTheCopy) {
    putFile(userFile(), "<Settings version=\"typo\" <oops");
    putFile(allUsersFile(), rootFile("version=\"good\""));
    Settings settings(false);
    ASSERT_TRUE(settings.load());
    EXPECT_STREQ(settings.getVersion(), "good");
    std::string aside;
    // The end of the name is not fixed, so the file is searched for by its prefix in the folder
    // listing.
    for (const std::string& name : listFolder(userDir + "/Tervox"))
        if (name.rfind("Settings.xml.unreadable-", 0) == 0) aside = name;
    ASSERT_FALSE(aside.empty()) << "the broken file was not kept";
    EXPECT_EQ(readFile(userDir + "/Tervox/" + aside), "<Settings version=\"typo\" <oops");
    const Settings::FileActions actions = settings.getFileActions();
    EXPECT_EQ(actions.keptAside, userFile());
    // Cutting the 12 characters of "Settings.xml" from the name leaves the suffix that starts with
    // ".unreadable-". Adding it to the full user path gives the path that the actions should
    // report.
    EXPECT_EQ(actions.keptAsideAs, userFile() + aside.substr(std::string("Settings.xml").size()));
    EXPECT_NE(actions.keptAsideReason.find("line 1"), std::string::npos) << actions.keptAsideReason;
    EXPECT_EQ(actions.copiedFrom, allUsersFile());
    EXPECT_EQ(actions.copiedTo, userFile());
}

// Without these three variables there is no usable user location, so the all-users file can be
// read but not copied. The load then counts as failed and stops halfway: the document is there,
// but its attributes have not been taken over and the earlier change still counts as unsaved.
TEST_F(SettingsTest, CopyToAnUnusableUserLocationFailsTheLoad) {
    tervox::test::ScopedEnv noUser("UserProfile", std::nullopt);
    tervox::test::ScopedEnv noXdg("XDG_CONFIG_HOME", std::nullopt);
    tervox::test::ScopedEnv noHome("HOME", std::nullopt);
    putFile(allUsersFile(), rootFile("version=\"v\""));
    Settings settings(false);
    settings.setVersion("mine");
    EXPECT_FALSE(settings.load());
    EXPECT_STREQ(settings.getVersion(), "mine") << "root values are not read";
    EXPECT_TRUE(settings.isDirty());
    EXPECT_NE(settings.getSettings(SettingsBase::TYPE_USER), nullptr) << "the document was read";
}

// Each case puts unusable bytes in the user file and a good file behind it. The load must reject
// the first, carry on to the second and succeed, whatever kind of damage it met.
TEST_F(SettingsTest, BadFilesCountAsFailedLocations) {
    std::string deep;
    // Builds 100000 nested elements, a depth that could exhaust the stack of a parser that
    // recurses once per level. It has to end as an ordinary failed location.
    for (int i = 0; i < 100000; ++i) deep += "<Settings>";
    std::string wide = "<Settings";
    // The names run from a0 to a4999 and never repeat, so a duplicate attribute cannot be the
    // reason for the refusal.
    for (int i = 0; i < 5000; ++i) wide += " a" + std::to_string(i) + "=\"1\"";
    wide += " />";
    // Besides broken syntax, the list has well-formed text with another root name and a file with
    // two roots, since exactly one Settings root is accepted. The last entry gives its length of
    // 10 because it contains zero bytes, at the first of which a plain C string would end.
    const std::string cases[] = {"",     "not xml at all", "<Settings", "<a><b></a>", deep, wide,
                                 "<Config version=\"foreign\" />", "<Settings /><Settings />",
                                 std::string("\xFF\xFE<\0S\0/\0>\0", 10)};
    for (const std::string& bytes : cases) {
        putFile(userFile(), bytes);
        putFile(allUsersFile(), rootFile("version=\"fallback\""));
        Settings settings(false);
        settings.setSource(Settings::SOURCE_USER_PROFILE);
        // The message is cut to 40 characters because the deep case alone is 100000 times 10
        // characters long.
        EXPECT_TRUE(settings.load()) << bytes.substr(0, 40);
        EXPECT_STREQ(settings.getVersion(), "fallback") << bytes.substr(0, 40);
        // A round leaves the copied file in this folder, so it is removed to let the next case
        // start clean.
        tervox::test::removeTree(userDir + "/Tervox");
    }
}

// The error of a failed walk follows a precedence: a missing file is reported when no location
// holds one, otherwise the first file that did not load is named.
TEST_F(SettingsTest, AFailedWalkNamesTheFirstFileThatDoesNotLoad) {
    using tervox::internal::SettingsError;
    Settings nothing(false);
    EXPECT_FALSE(nothing.load());
    EXPECT_EQ(nothing.getLastError().getCause(), SettingsError::CAUSE_MISSING)
        << nothing.getLastError().getMessage();

    putFile(allUsersFile(), "<Settings");
    // The two files fail for different reasons, so the cause tells which was reported: empty for
    // the user file, which comes first, rather than the malformed all-users file.
    putFile(userFile(), "");
    Settings broken(false);
    EXPECT_FALSE(broken.load());
    EXPECT_EQ(broken.getLastError().getCause(), SettingsError::CAUSE_EMPTY);
    EXPECT_EQ(broken.getLastError().getPath(), userFile()) << "the first location that holds a file";

    putFile(userFile(), rootFile("version=\"mine\""));
    // The all-users location still offers nothing loadable, so this success shows that a repeated
    // load on the same object tries the user location again.
    EXPECT_TRUE(broken.load());
    EXPECT_FALSE(broken.getLastError().isError()) << "a load that succeeds clears it";
}

TEST_F(SettingsTest, SettersMarkDirtyOnEveryCallAndSetSourceChecksItsRange) {
    Settings settings(false);
    EXPECT_TRUE(settings.setVersion("Unknown"));
    EXPECT_TRUE(settings.isDirty()) << "the same text still marks dirty";
    ASSERT_TRUE(settings.save());
    // The argument is the pointer the getter has just returned, so the setter must cope with being
    // given its own current text.
    settings.setLogFileDirectory(settings.getLogFileDirectory());
    EXPECT_TRUE(settings.isDirty());
    ASSERT_TRUE(settings.save());
    settings.setCalibrationFilePath("x");
    EXPECT_TRUE(settings.isDirty());

    // A null text is refused and the old value stays.
    EXPECT_FALSE(settings.setVersion(nullptr));
    settings.setLogFileDirectory(nullptr);
    EXPECT_STREQ(settings.getVersion(), "Unknown");

    // Saving first gives a clean object, without which the final check could not show that
    // setSource() leaves the mark alone.
    ASSERT_TRUE(settings.save());
    EXPECT_FALSE(settings.setSource(static_cast<Settings::Source>(4)));
    EXPECT_EQ(settings.getSource(), Settings::SOURCE_USER_PROFILE);
    EXPECT_TRUE(settings.setSource(Settings::SOURCE_FALLBACK));
    EXPECT_EQ(settings.getSource(), Settings::SOURCE_FALLBACK);
    EXPECT_FALSE(settings.isDirty()) << "setSource never marks dirty";
}

// Saving edits the loaded tree instead of printing a new one. log_dir changes where it stands, the
// unknown extra attribute and the Foreign child stay, and the missing version and calibration_file
// are added at the end with their default values.
TEST_F(SettingsTest, SaveIntoAnExistingRootKeepsAttributeOrderAndForeignContent) {
    putFile(userFile(), std::string(DECLARATION) +
                            "<Settings log_dir=\"old\" extra=\"1\">\n    <Foreign a=\"b\" />\n</Settings>\n");
    Settings settings(false);
    ASSERT_TRUE(settings.load());
    settings.setLogFileDirectory("new");
    ASSERT_TRUE(settings.save());
    EXPECT_EQ(readFile(userFile()),
              std::string(DECLARATION) +
                  "<Settings log_dir=\"new\" extra=\"1\" version=\"Unknown\" "
                  "calibration_file=\"c:\\Tervox\\calibration\">\n    <Foreign a=\"b\" />\n</Settings>\n");
}

TEST_F(SettingsTest, FailedSaveKeepsDirtyAndTheOldFile) {
    Settings settings((root + "/folder-in-the-way").c_str());
    // A folder at the path of the settings file makes writing impossible. The change must then
    // stay marked as unsaved, so that a caller can still tell that it has not reached the disk.
    tervox::test::makeFolders(root + "/folder-in-the-way");
    settings.setVersion("v");
    EXPECT_FALSE(settings.save());
    EXPECT_TRUE(settings.isDirty());
}

// A section is created on the first request and the same pointer is returned afterwards, so
// callers may hold on to it. Type values outside the range, on either side, give null.
TEST_F(SettingsTest, SectionsAreCreatedOnceAndSurviveAReload) {
    putFile(userFile(), rootFile("version=\"1\""));
    Settings settings(false);
    ASSERT_TRUE(settings.load());
    SettingsBase* user = settings.getSettings(SettingsBase::TYPE_USER);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(settings.getSettings(SettingsBase::TYPE_USER), user);
    EXPECT_EQ(settings.getSettings(static_cast<SettingsBase::Type>(5)), nullptr);
    EXPECT_EQ(settings.getSettings(static_cast<SettingsBase::Type>(-1)), nullptr);

    // The reload replaces the document; the section must keep working on the new one.
    putFile(userFile(), rootFile("version=\"2\""));
    ASSERT_TRUE(settings.load());
    EXPECT_EQ(settings.getSettings(SettingsBase::TYPE_USER), user);
    EXPECT_TRUE(user->save());
    // Saving a section writes the whole document. Had it still held the old one, version="1" would
    // have come back here.
    EXPECT_NE(readFile(userFile()).find("version=\"2\""), std::string::npos);
}

// A copy has its own document and its own sections, so neither object depends on the lifetime of
// the other.
TEST_F(SettingsTest, CopiesAreDeep) {
    putFile(userFile(), rootFile("version=\"1\""));
    Settings original(false);
    ASSERT_TRUE(original.load());
    ASSERT_NE(original.getSettings(SettingsBase::TYPE_USER), nullptr);

    Settings copy(original);
    EXPECT_STREQ(copy.getVersion(), "1");
    EXPECT_NE(copy.getDocument(), original.getDocument());
    SettingsBase* copiedSection = copy.getSettings(SettingsBase::TYPE_USER);
    ASSERT_NE(copiedSection, nullptr);
    EXPECT_NE(copiedSection, original.getSettings(SettingsBase::TYPE_USER));

    Settings assigned(false);
    assigned = original;
    assigned.setVersion("assigned");
    EXPECT_STREQ(original.getVersion(), "1");
    Settings& alias = assigned;
    // Self-assignment must keep the text. An assignment that released its own data before copying
    // would lose it here.
    assigned = alias;
    EXPECT_STREQ(assigned.getVersion(), "assigned");
}

// "settings = Settings(true)" is the obvious reload: the sections the host holds must
// live on and read the new document (under AddressSanitizer a freed section shows).
TEST_F(SettingsTest, AssignmentKeepsTheSectionsAndHasThemReadTheNewDocument) {
    using tervox::internal::UserSettings;
    putFile(userFile(), rootFile("version=\"1\""));
    Settings settings(true);
    auto* user = static_cast<UserSettings*>(settings.getSettings(SettingsBase::TYPE_USER));
    ASSERT_NE(user, nullptr);
    // This change is never saved. The assignment below must drop it in favour of the 0.05 in the
    // new file and leave the section clean.
    user->setIpd(0.07f);

    putFile(userFile(), std::string(DECLARATION) +
                            "<Settings version=\"2\">\n    <User ipd=\"0.050000\" />\n</Settings>\n");
    // The temporary is destroyed at the end of this statement, so neither the section nor the
    // target may keep a pointer into it.
    settings = Settings(true);
    EXPECT_STREQ(settings.getVersion(), "2");
    EXPECT_EQ(settings.getSettings(SettingsBase::TYPE_USER), user) << "the same section object";
    EXPECT_FLOAT_EQ(user->getIpd(), 0.05f) << "read from the new document";
    EXPECT_FALSE(user->isDirty());
    user->setIpd(0.06f);
    ASSERT_TRUE(user->save());
    EXPECT_NE(readFile(userFile()).find("version=\"2\""), std::string::npos);

    // From an object that never loaded: the sections stay, and the next save of the
    // document hands them the document it creates.
    settings = Settings(false);
    // Here the order of calls matters. The section cannot save until settings.save() has created a
    // document; after that it writes the 0.06 it still holds from before the assignment, printed
    // with six decimals.
    EXPECT_EQ(settings.getSettings(SettingsBase::TYPE_USER), user);
    EXPECT_FALSE(user->save()) << "no document yet";
    ASSERT_TRUE(settings.save());
    EXPECT_TRUE(user->save());
    EXPECT_NE(readFile(userFile()).find("<User ipd=\"0.060000\""), std::string::npos)
        << readFile(userFile());
}

// After a walk that loaded nothing, saves write the all-users (fallback) file: one there
// that does not load is kept aside first, never overwritten by a partial re-print.
TEST_F(SettingsTest, ASaveAfterAFailedWalkKeepsAnUnreadableFallbackFileAside) {
    using tervox::internal::UserSettings;
    // The User element is opened but never closed, so the closing Settings tag does not match and
    // the file cannot be loaded.
    const std::string broken = "<Settings version=\"hand edited\">\n    <User ipd=\"0.07\">\n</Settings>\n";
    putFile(allUsersFile(), broken);
    Settings settings(true);
    EXPECT_FALSE(settings.load());
    auto* user = static_cast<UserSettings*>(settings.getSettings(SettingsBase::TYPE_USER));
    ASSERT_NE(user, nullptr);
    user->setIpd(0.065f);
    // This is the first write to the fallback location, so the broken file has to be moved aside
    // now, although the save comes from a section and not from the Settings object.
    ASSERT_TRUE(user->save()) << user->getLastError().getMessage();
    settings.setVersion("2");
    // By now the file loads, so a second save must not put another one aside. The listing below
    // therefore has two names, and the recorded actions still describe the first move.
    ASSERT_TRUE(settings.save());

    const std::vector<std::string> names = tervox::test::listFolderBesideLocks(allUsersDir + SEP + "Tervox");
    ASSERT_EQ(names.size(), 2u) << "the file and the one kept aside, once";
    EXPECT_EQ(names[0], "Settings.xml");
    EXPECT_EQ(names[1].rfind("Settings.xml.unreadable-", 0), 0u) << names[1];
    EXPECT_EQ(readFile(allUsersDir + SEP + "Tervox" + SEP + names[1]), broken);
    EXPECT_EQ(settings.getFileActions().keptAside, allUsersFile());
    EXPECT_EQ(settings.getFileActions().keptAsideAs, allUsersDir + SEP + "Tervox" + SEP + names[1]);
    EXPECT_TRUE(Settings::isLoadableFile(allUsersFile().c_str()));
}

// Unlike load(), loadAtSource() does not walk on. The user and all-users files carry versions of
// their own, so a fall-through to either would show in getVersion().
TEST_F(SettingsTest, LoadAtSourceReadsThatLocationOnlyAndWritesNothing) {
    using tervox::internal::SettingsError;
    putFile(userFile(), rootFile("version=\"user\""));
    putFile(allUsersFile(), rootFile("version=\"all\""));
    const std::string userBefore = readFile(userFile());
    struct Row {
        std::string bytes;  // of the explicit file; "-" for none
        bool loads;
        SettingsError::Cause cause;
    };
    // The marker "-" keeps an absent file apart from an empty one, as the two must report
    // different causes.
    const std::vector<Row> rows = {
        {rootFile("version=\"mine\""), true, SettingsError::CAUSE_NONE},
        {"-", false, SettingsError::CAUSE_MISSING},
        {"", false, SettingsError::CAUSE_EMPTY},
        {"<Settings>\n  <Open>\n</Settings>\n", false, SettingsError::CAUSE_MALFORMED},
    };
    const std::string file = root + "/explicit/Settings.xml";
    for (const Row& row : rows) {
        // Removes the file of the previous row; otherwise the row without a file would find the
        // good one left by the row before it.
        tervox::test::removeTree(root + "/explicit");
        if (row.bytes != "-") putFile(file, row.bytes);
        Settings settings(file.c_str());
        settings.setVersion("kept");
        EXPECT_EQ(settings.loadAtSource(), row.loads) << row.bytes;
        EXPECT_EQ(settings.getLastError().getCause(), row.cause) << settings.getLastError().getMessage();
        EXPECT_EQ(settings.getSource(), Settings::SOURCE_EXPLICIT_PATH) << row.bytes;
        EXPECT_STREQ(settings.getVersion(), row.loads ? "mine" : "kept") << "never the user file's";
        // setVersion() made the object dirty, and only a successful read clears that. After a
        // failure both the text and the mark stay as they were.
        EXPECT_EQ(settings.isDirty(), !row.loads);
        if (!row.loads) {
            EXPECT_EQ(std::string(settings.getLastError().getPath()), file);
            std::string reason;
            EXPECT_FALSE(Settings::isLoadableFile(file.c_str(), &reason));
            EXPECT_EQ(reason, settings.getLastError().getText()) << "the reason isLoadableFile gives";
        }
    }
    EXPECT_EQ(readFile(userFile()), userBefore) << "the user file is neither read into it nor written";

    // A later location is read where it is: nothing is copied to the user location.
    tervox::test::removeTree(userDir + "/Tervox");
    Settings allUsers(false);
    ASSERT_TRUE(allUsers.setSource(Settings::SOURCE_ALL_USERS_PROFILE));
    ASSERT_TRUE(allUsers.loadAtSource()) << allUsers.getLastError().getMessage();
    EXPECT_STREQ(allUsers.getVersion(), "all");
    EXPECT_EQ(allUsers.getSource(), Settings::SOURCE_ALL_USERS_PROFILE);
    EXPECT_EQ(listFolder(userDir), std::vector<std::string>{}) << "nothing made at the user location";
}

// The check tells apart a missing file, a path that is a folder and text that does not parse,
// where the reason includes the line. A root without attributes is enough to pass, and the reason
// argument may be omitted.
TEST_F(SettingsTest, IsLoadableFileExplainsWithoutWriting) {
    putFile(root + "/bad.xml", "<Settings>\n  <Open>\n</Settings>\n");
    putFile(root + "/good.xml", rootFile(""));
    std::string reason;
    EXPECT_TRUE(Settings::isLoadableFile((root + "/good.xml").c_str(), &reason));
    EXPECT_FALSE(Settings::isLoadableFile((root + "/bad.xml").c_str(), &reason));
    EXPECT_NE(reason.find("line"), std::string::npos) << reason;
    EXPECT_FALSE(Settings::isLoadableFile((root + "/none.xml").c_str(), &reason));
    EXPECT_EQ(reason, "no such file");
    EXPECT_FALSE(Settings::isLoadableFile(root.c_str(), &reason));
    EXPECT_EQ(reason, "not a regular file");
    EXPECT_FALSE(Settings::isLoadableFile(nullptr));
}

}  // namespace
