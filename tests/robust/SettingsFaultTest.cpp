// Saves of the document and of each section, and the copy of load(), with one
// file-system call made to fail: every call of the replacement in turn, with each of the
// errors a full, broken or locked disk gives.
#include <tervox/CalibrationSettings.h>
#include <tervox/ControlPanelSettings.h>
#include <tervox/DisplaySettings.h>
#include <tervox/Settings.h>
#include <tervox/TrackerSettings.h>
#include <tervox/UserSettings.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "TestUtil.h"
#include "platform/FaultInjection.h"

using tervox::internal::CalibrationSettings;
using tervox::internal::ControlPanelSettings;
using tervox::internal::DisplaySettings;
using tervox::internal::Settings;
using tervox::internal::SettingsBase;
using tervox::internal::SettingsError;
using tervox::internal::TrackerSettings;
using tervox::internal::UserSettings;
using tervox::test::fileExists;
using tervox::test::listFolderBesideLocks;
using tervox::test::readFile;
namespace fault = tervox::internal::platform::fault;

namespace {

const char* callName(fault::Call call) {
    switch (call) {
        case fault::Call::MAKE_FOLDER: return "mkdir";
        case fault::Call::FOLDER_OPEN: return "folder open";
        case fault::Call::OPEN: return "open";
        case fault::Call::WRITE: return "write";
        case fault::Call::FCHOWN: return "fchown";
        case fault::Call::FCHMOD: return "fchmod";
        case fault::Call::FSYNC: return "fsync";
        case fault::Call::CLOSE: return "close";
        case fault::Call::LINK: return "link";
        case fault::Call::RENAME: return "rename";
        case fault::Call::FOLDER_FSYNC: return "folder fsync";
        case fault::Call::WATCH: return "watch";
        case fault::Call::READ: return "read";
    }
    return "?";
}

// Records every call the platform layer reports and fails the one numbered `failAt`
// (counting from 0) with `error`; `failWhen` fails every call of one kind instead. Writes
// are cut to `writeLimit` bytes, so that a document takes many of them.
struct Injector {
    static std::vector<fault::Call> calls;
    static long failAt;
    static int error;
    static bool failKind;
    static fault::Call kind;
    static std::size_t writeLimit;

    static int hook(fault::Call call, std::size_t& size) {
        if (call == fault::Call::WATCH || call == fault::Call::READ) return 0;  // not a call of a save
        const long index = static_cast<long>(calls.size());
        calls.push_back(call);
        if (call == fault::Call::WRITE && writeLimit && size > writeLimit) size = writeLimit;
        return (failKind ? call == kind : index == failAt) ? error : 0;
    }
};
std::vector<fault::Call> Injector::calls;
long Injector::failAt = -1;
int Injector::error = 0;
bool Injector::failKind = false;
fault::Call Injector::kind = fault::Call::OPEN;
std::size_t Injector::writeLimit = 0;

// Installs the injector for its lifetime: fail call `failAt` (-1: none) with `error`.
class ScopedFault {
public:
    ScopedFault(long failAt, int error) {
        Injector::calls.clear();
        Injector::failAt = failAt;
        Injector::error = error;
        Injector::failKind = false;
        Injector::writeLimit = 32;
        fault::setHook(&Injector::hook);
    }
    // Fails every call of one kind.
    ScopedFault(fault::Call kind, int error) : ScopedFault(-1, error) {
        Injector::failKind = true;
        Injector::kind = kind;
    }
    ~ScopedFault() { fault::setHook(nullptr); }
    ScopedFault(const ScopedFault&) = delete;
    ScopedFault& operator=(const ScopedFault&) = delete;
};

const int ERRORS[] = {ENOSPC, EIO, EACCES};

// A settings file with content of its own beyond the root, large enough for many writes.
std::string oldFile() {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                       "<Settings version=\"old\" log_dir=\"/logs\" calibration_file=\"/cal\">\n"
                       "    <Foreign>\n";
    for (int i = 0; i < 40; ++i)
        text += "        <Item index=\"" + std::to_string(i) + "\" text=\"kept as it was\" />\n";
    text += "    </Foreign>\n</Settings>\n";
    return text;
}

bool contains(const std::vector<fault::Call>& calls, fault::Call call) {
    for (fault::Call c : calls)
        if (c == call) return true;
    return false;
}

class SettingsFaultTest : public tervox::test::TempDirTest {
protected:
    // A fresh folder per attempt, holding the old file (or nothing when `oldBytes` is
    // empty, and then not even the folder).
    std::string freshFolder(const std::string& oldBytes) {
        const std::string folder = root + "/case" + std::to_string(cases++) + "/Tervox";
        if (oldBytes.empty()) return folder;
        putFile(folder + "/Settings.xml", oldBytes);
        // A mode no usual umask gives a new file, so that every save must set it.
        ::chmod((folder + "/Settings.xml").c_str(), 0604);
        return folder;
    }

    // What the folder holds: the file when there is one, and nothing else.
    static std::vector<std::string> expectedNames(bool fileThere) {
        return fileThere ? std::vector<std::string>{"Settings.xml"} : std::vector<std::string>{};
    }

    int cases = 0;
};

// One way of changing the settings, and the object (the document or a section) whose
// save() writes them.
struct SaveCase {
    const char* name;
    std::string oldBytes;  // empty: no file yet
    std::function<void(Settings&)> change;
    std::function<SettingsBase&(Settings&)> object;

    bool save(Settings& settings) const { return object(settings).save(); }
    bool isDirty(Settings& settings) const { return object(settings).isDirty(); }
};

// The section of that type of a loaded document.
template <typename Section>
Section& sectionOf(Settings& settings, SettingsBase::Type type) {
    return *static_cast<Section*>(settings.getSettings(type));
}

template <SettingsBase::Type type>
SettingsBase& section(Settings& settings) {
    return *settings.getSettings(type);
}

std::vector<SaveCase> saveCases() {
    auto changeRoot = [](Settings& s) { s.setVersion("new"); };
    auto root = [](Settings& s) -> SettingsBase& { return s; };
    return {
        {"root values over an old file", oldFile(), changeRoot, root},
        {"root values into a new folder", "", changeRoot, root},
        {"calibration section", oldFile(),
         [](Settings& s) {
             sectionOf<CalibrationSettings>(s, SettingsBase::TYPE_CALIBRATION).setRate(7);
         },
         section<SettingsBase::TYPE_CALIBRATION>},
        {"control panel section", oldFile(),
         [](Settings& s) {
             ControlPanelSettings::IntegerPoint size;
             size.x = 640;
             size.y = 480;
             sectionOf<ControlPanelSettings>(s, SettingsBase::TYPE_CONTROL_PANEL).setSize(size);
         },
         section<SettingsBase::TYPE_CONTROL_PANEL>},
        {"display section (rebuilt)", oldFile(),
         [](Settings& s) {
             DisplaySettings::DisplayData display{};
             display.id = 3;
             std::strcpy(display.name, "Added");
             sectionOf<DisplaySettings>(s, SettingsBase::TYPE_DISPLAY).addDisplay(display);
         },
         section<SettingsBase::TYPE_DISPLAY>},
        {"tracker section (rebuilt)", oldFile(),
         [](Settings& s) {
             TrackerSettings::TrackerDeviceInfo device;
             device.setName("Added");
             sectionOf<TrackerSettings>(s, SettingsBase::TYPE_TRACKER).addDevice(device);
         },
         section<SettingsBase::TYPE_TRACKER>},
        {"user section", oldFile(),
         [](Settings& s) { sectionOf<UserSettings>(s, SettingsBase::TYPE_USER).setIpd(0.07f); },
         section<SettingsBase::TYPE_USER>},
    };
}

// The cause a failed save reports for the errno a call failed with.
SettingsError::Cause causeOf(int error) {
    switch (error) {
        case ENOSPC: return SettingsError::CAUSE_DISK_FULL;
        case EIO: return SettingsError::CAUSE_IO;
        case EACCES: return SettingsError::CAUSE_PERMISSION;
        default: return SettingsError::CAUSE_OTHER;
    }
}

// Loads (when there is a file) and changes the settings at `path` as `row` says.
void prepare(Settings& settings, const SaveCase& row) {
    if (!row.oldBytes.empty()) {
        ASSERT_TRUE(settings.load()) << row.name;
    }
    row.change(settings);
    ASSERT_TRUE(row.isDirty(settings)) << row.name;
}

// Over an old file the save gives the old file a second name (a hard link) and renames the
// new one over it; over none it renames the new one into place.
TEST_F(SettingsFaultTest, EveryFailedCallOfASaveKeepsTheOldFile) {
    for (const SaveCase& row : saveCases()) {
        // The calls of an undisturbed save, and the bytes it writes.
        std::vector<fault::Call> calls;
        std::string newBytes;
        {
            const std::string folder = freshFolder(row.oldBytes);
            Settings settings((folder + "/Settings.xml").c_str());
            prepare(settings, row);
            ScopedFault none(-1, 0);
            ASSERT_TRUE(row.save(settings)) << row.name;
            calls = Injector::calls;
            newBytes = readFile(folder + "/Settings.xml");
        }
        for (fault::Call call : {fault::Call::FOLDER_OPEN, fault::Call::OPEN, fault::Call::FSYNC,
                                 fault::Call::RENAME, fault::Call::FOLDER_FSYNC})
            EXPECT_TRUE(contains(calls, call)) << row.name << ": " << callName(call);
        // The new file stays open: it is the version the next save merges against (its
        // fsync is the check that every byte is on the disk).
        EXPECT_FALSE(contains(calls, fault::Call::CLOSE)) << row.name;
        EXPECT_GT(std::count(calls.begin(), calls.end(), fault::Call::WRITE), 3) << row.name;
        const bool fileThere = !row.oldBytes.empty();
        EXPECT_EQ(contains(calls, fault::Call::FCHMOD), fileThere) << row.name;
        EXPECT_EQ(contains(calls, fault::Call::LINK), fileThere) << row.name;
        EXPECT_EQ(contains(calls, fault::Call::MAKE_FOLDER), !fileThere) << row.name;

        for (std::size_t k = 0; k < calls.size(); ++k) {
            for (int error : ERRORS) {
                const std::string folder = freshFolder(row.oldBytes);
                const std::string path = folder + "/Settings.xml";
                Settings settings(path.c_str());
                prepare(settings, row);
                const std::string what = std::string(row.name) + ": call " + std::to_string(k) +
                                         " (" + callName(calls[k]) + ") fails with " +
                                         std::strerror(error);
                {
                    ScopedFault failing(static_cast<long>(k), error);
                    EXPECT_FALSE(row.save(settings)) << what;
                }
                const SettingsError& why = row.object(settings).getLastError();
                EXPECT_EQ(why.getCause(), causeOf(error)) << what << ": " << why.getMessage();
                EXPECT_EQ(why.getPath(), path) << what;
                EXPECT_EQ(readFile(path), row.oldBytes) << what;
                EXPECT_EQ(fileExists(path), fileThere) << what;
                EXPECT_EQ(listFolderBesideLocks(folder), expectedNames(fileThere)) << what;
                EXPECT_TRUE(row.isDirty(settings)) << what;

                EXPECT_TRUE(row.save(settings)) << what << ", then the next save";
                EXPECT_FALSE(row.object(settings).getLastError().isError()) << what;
                EXPECT_EQ(readFile(path), newBytes) << what << ", then the next save";
                EXPECT_FALSE(row.isDirty(settings)) << what << ", then the next save";
                EXPECT_EQ(listFolderBesideLocks(folder), expectedNames(true)) << what;
            }
        }
    }
}

// Every other write is interrupted before it starts, and the others are short.
int interruptEveryOtherWrite(fault::Call call, std::size_t& size) {
    static int writes = 0;
    if (call != fault::Call::WRITE) return 0;
    if (size > 100) size = 100;
    return (writes++ % 2) ? EINTR : 0;
}

TEST_F(SettingsFaultTest, InterruptedAndShortWritesAreResumed) {
    const std::string folder = freshFolder(oldFile());
    Settings settings((folder + "/Settings.xml").c_str());
    ASSERT_TRUE(settings.load());
    settings.setVersion("new");
    fault::setHook(&interruptEveryOtherWrite);
    const bool saved = settings.save();
    fault::setHook(nullptr);
    ASSERT_TRUE(saved);
    const std::string text = readFile(folder + "/Settings.xml");
    EXPECT_NE(text.find("version=\"new\""), std::string::npos);
    EXPECT_NE(text.find("<Item index=\"39\" text=\"kept as it was\" />\n    </Foreign>"),
              std::string::npos);
    EXPECT_EQ(listFolderBesideLocks(folder), expectedNames(true));
}

// A file of over 5 MiB, written in many pieces: a failed write anywhere in it (the first,
// one in the middle, the last ones) keeps the old file and reports its cause, and nothing
// is written after it; short and interrupted writes are resumed.
TEST_F(SettingsFaultTest, WritesOfALargeFileFailOrResumeAnywhere) {
    std::string big = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Settings version=\"old\">\n"
                      "    <Foreign>\n";
    for (int i = 0; i < 100000; ++i)
        big += "        <Item index=\"" + std::to_string(i) + "\" text=\"kept as it was\" />\n";
    big += "    </Foreign>\n</Settings>\n";
    ASSERT_GT(big.size(), std::size_t(5) << 20);
    auto change = [](Settings& settings) {
        ASSERT_TRUE(settings.load());
        sectionOf<UserSettings>(settings, SettingsBase::TYPE_USER).setIpd(0.07f);
    };

    std::vector<fault::Call> calls;
    std::string newBytes;
    {
        const std::string folder = freshFolder(big);
        Settings settings((folder + "/Settings.xml").c_str());
        change(settings);
        ScopedFault none(-1, 0);
        Injector::writeLimit = 0;  // the writes as they come
        ASSERT_TRUE(settings.getSettings(SettingsBase::TYPE_USER)->save());
        calls = Injector::calls;
        newBytes = readFile(folder + "/Settings.xml");
    }
    ASSERT_NE(newBytes.find("<Item index=\"99999\" text=\"kept as it was\" />"), std::string::npos);
    // The printer's pieces of 64 KiB. Failed: the first write, one in the middle and the
    // last three.
    std::vector<std::size_t> writes;
    for (std::size_t k = 0; k < calls.size(); ++k)
        if (calls[k] == fault::Call::WRITE) writes.push_back(k);
    ASSERT_GE(writes.size(), std::size_t(66));
    const std::vector<std::size_t> failed = {writes.front(), writes[writes.size() / 2], writes[writes.size() - 3],
                                             writes[writes.size() - 2], writes.back()};

    for (const std::size_t k : failed) {
        for (int error : {ENOSPC, EIO}) {
            const std::string folder = freshFolder(big);
            const std::string path = folder + "/Settings.xml";
            Settings settings(path.c_str());
            change(settings);
            SettingsBase& user = *settings.getSettings(SettingsBase::TYPE_USER);
            const std::string what = "write call " + std::to_string(k) + " fails with " + std::strerror(error);
            {
                ScopedFault failing(static_cast<long>(k), error);
                Injector::writeLimit = 0;
                EXPECT_FALSE(user.save()) << what;
                // Nothing is written after the failed write.
                EXPECT_EQ(Injector::calls.size(), k + 1) << what;
            }
            EXPECT_EQ(user.getLastError().getCause(), causeOf(error)) << what;
            EXPECT_EQ(readFile(path), big) << what;
            EXPECT_EQ(listFolderBesideLocks(folder), expectedNames(true)) << what;
            EXPECT_TRUE(user.save()) << what << ", then the next save";
            EXPECT_EQ(readFile(path), newBytes) << what << ", then the next save";
        }
    }

    const std::string folder = freshFolder(big);
    Settings settings((folder + "/Settings.xml").c_str());
    change(settings);
    fault::setHook(&interruptEveryOtherWrite);
    const bool saved = settings.getSettings(SettingsBase::TYPE_USER)->save();
    fault::setHook(nullptr);
    ASSERT_TRUE(saved);
    EXPECT_EQ(readFile(folder + "/Settings.xml"), newBytes);
}

// Where the file system makes no hard links, the old file has no second name while the
// new one is synced; the save still goes through.
TEST_F(SettingsFaultTest, FileSystemsWithoutHardLinksStillSave) {
    for (int error : {EPERM, EOPNOTSUPP, EMLINK}) {
        const std::string folder = freshFolder(oldFile());
        Settings settings((folder + "/Settings.xml").c_str());
        ASSERT_TRUE(settings.load());
        settings.setVersion("new");
        {
            ScopedFault noLinks(fault::Call::LINK, error);
            EXPECT_TRUE(settings.save()) << std::strerror(error);
        }
        EXPECT_NE(readFile(folder + "/Settings.xml").find("version=\"new\""), std::string::npos);
        EXPECT_EQ(listFolderBesideLocks(folder), expectedNames(true)) << std::strerror(error);
        EXPECT_FALSE(settings.isDirty());
    }
}

// Before the copy of load() replaces an unreadable user file, the file is kept aside; on
// a file system without hard links as well. Where it cannot be kept at all, the copy
// does not replace it.
TEST_F(SettingsFaultTest, UnreadableUserFileIsNeverReplacedUnkept) {
    const std::string typo = "<Settings version=\"typo\"";
    struct Row {
        int linkError;
        bool kept;
    };
    for (const Row& row : {Row{EPERM, true}, Row{EOPNOTSUPP, true}, Row{EIO, false}, Row{EACCES, false}}) {
        tervox::test::removeTree(userDir + "/Tervox");
        putFile(allUsersFile(), oldFile());
        putFile(userFile(), typo);
        Settings settings(false);
        bool loaded = false;
        {
            ScopedFault links(fault::Call::LINK, row.linkError);
            loaded = settings.load();
        }
        const std::vector<std::string> names = listFolderBesideLocks(userDir + "/Tervox");
        if (row.kept) {
            EXPECT_TRUE(loaded) << std::strerror(row.linkError);
            ASSERT_EQ(names.size(), 2u) << std::strerror(row.linkError);
            EXPECT_EQ(readFile(userFile()), oldFile()) << std::strerror(row.linkError);
            EXPECT_EQ(names[1].rfind("Settings.xml.unreadable-", 0), 0u) << names[1];
            EXPECT_EQ(readFile(userDir + "/Tervox/" + names[1]), typo) << std::strerror(row.linkError);
        } else {
            EXPECT_FALSE(loaded) << std::strerror(row.linkError);
            EXPECT_EQ(names, expectedNames(true)) << std::strerror(row.linkError);
            EXPECT_EQ(readFile(userFile()), typo) << std::strerror(row.linkError);
        }
    }
}

// After a walk that loaded nothing, the save that would overwrite the unreadable
// all-users file keeps it aside first; where it cannot, nothing is written.
TEST_F(SettingsFaultTest, UnreadableFallbackFileIsNeverOverwrittenUnkept) {
    const std::string typo = "<Settings version=\"typo\"";
    for (int error : {EIO, EACCES}) {
        tervox::test::removeTree(allUsersDir + "/Tervox");
        putFile(allUsersFile(), typo);
        Settings settings(true);
        settings.setVersion("new");
        bool saved = true;
        {
            ScopedFault links(fault::Call::LINK, error);
            saved = settings.save();
        }
        EXPECT_FALSE(saved) << std::strerror(error);
        EXPECT_EQ(settings.getLastError().getCause(), causeOf(error)) << settings.getLastError().getMessage();
        EXPECT_EQ(listFolderBesideLocks(allUsersDir + "/Tervox"), expectedNames(true)) << std::strerror(error);
        EXPECT_EQ(readFile(allUsersFile()), typo) << std::strerror(error);
        EXPECT_TRUE(settings.isDirty());
        ASSERT_TRUE(settings.save()) << "kept aside on the next try";
        EXPECT_EQ(listFolderBesideLocks(allUsersDir + "/Tervox").size(), 2u);
    }
}

// load() finds the file only at the all-users location and copies it to the user
// location; every failed call of that copy fails the load and leaves both places as
// they were (an unreadable user file kept aside under its telling name, or in its place).
TEST_F(SettingsFaultTest, EveryFailedCallOfTheCopyToTheUserLocationFailsTheLoad) {
    struct CopyCase {
        const char* name;
        std::string userBytes;  // empty: no user file
    };
    const std::vector<CopyCase> rows = {
        {"no user file", ""},
        {"an unreadable user file", "<Settings version=\"typo\""},
    };
    const std::string allUsersBytes = oldFile();
    for (const CopyCase& row : rows) {
        std::vector<fault::Call> calls;
        {
            putFile(allUsersFile(), allUsersBytes);
            if (!row.userBytes.empty()) putFile(userFile(), row.userBytes);
            Settings settings(false);
            ScopedFault none(-1, 0);
            ASSERT_TRUE(settings.load()) << row.name;
            calls = Injector::calls;
            ASSERT_EQ(readFile(userFile()), allUsersBytes) << row.name;
        }
        ASSERT_TRUE(contains(calls, fault::Call::RENAME)) << row.name;
        for (std::size_t k = 0; k < calls.size(); ++k) {
            for (int error : ERRORS) {
                tervox::test::removeTree(userDir + "/Tervox");
                putFile(allUsersFile(), allUsersBytes);
                if (!row.userBytes.empty()) putFile(userFile(), row.userBytes);
                const std::string what = std::string(row.name) + ": call " + std::to_string(k) +
                                         " (" + callName(calls[k]) + ") fails with " +
                                         std::strerror(error);
                Settings settings(false);
                settings.setVersion("unsaved");
                {
                    ScopedFault failing(static_cast<long>(k), error);
                    EXPECT_FALSE(settings.load()) << what;
                }
                EXPECT_EQ(readFile(allUsersFile()), allUsersBytes) << what;
                EXPECT_TRUE(settings.isDirty()) << what;
                EXPECT_STREQ(settings.getVersion(), "unsaved") << what;
                const std::vector<std::string> names = listFolderBesideLocks(userDir + "/Tervox");
                if (row.userBytes.empty()) {
                    EXPECT_TRUE(names.empty()) << what;
                } else {
                    // Kept aside, or (when that failed) still in its place.
                    ASSERT_EQ(names.size(), 1u) << what;
                    EXPECT_TRUE(names[0] == "Settings.xml" ||
                                names[0].rfind("Settings.xml.unreadable-", 0) == 0)
                        << what << ": " << names[0];
                    EXPECT_EQ(readFile(userDir + "/Tervox/" + names[0]), row.userBytes) << what;
                }

                EXPECT_TRUE(settings.load()) << what << ", then the next load";
                EXPECT_EQ(readFile(userFile()), allUsersBytes) << what << ", then the next load";
                EXPECT_STREQ(settings.getVersion(), "old") << what;
                EXPECT_FALSE(settings.isDirty()) << what;
            }
        }
    }
}

}  // namespace
