// Saves of a Settings object while another program holds the file's write lock.
#include <tervox/Settings.h>
#include <tervox/TrackerSettings.h>
#include <tervox/UserSettings.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SharingTest.h"
#include "file/WriteLock.h"

namespace {

using tervox::internal::Settings;
using tervox::internal::SettingsBase;
using tervox::internal::SettingsError;
using tervox::internal::TrackerSettings;
using tervox::internal::UserSettings;
using tervox::internal::WriteLock;
using tervox::test::readFile;
using tervox::test::SEP;

class SettingsLockTest : public tervox::test::SharingTest {
protected:
    // The cast is unchecked and relies on getSettings() handing out a UserSettings for TYPE_USER.
    // Callers keep the Settings object alive while they use the reference.
    UserSettings& userOf(Settings& settings) {
        return *static_cast<UserSettings*>(settings.getSettings(SettingsBase::TYPE_USER));
    }
};

TEST_F(SettingsLockTest, ABusyFileFailsTheSaveAfterTheWaitAndStaysAsItWas) {
    Settings settings(path.c_str());
    ASSERT_TRUE(settings.load());
    EXPECT_EQ(settings.getLockWait(), 5000) << "a few seconds by default";
    // Two saves below run into the lock, and at the default each would wait 5 seconds. Nothing
    // writes the file meanwhile, so the wait does not start again.
    settings.setLockWait(100);
    UserSettings& user = userOf(settings);
    user.setIpd(0.07f);
    const std::string before = readFile(path);

    WriteLock other;
    // The lock also excludes other lock objects of the same process, so no child is needed here. A
    // wait of 0 means it is had at once or not at all.
    ASSERT_TRUE(other.acquire(path, 0).ok());
    EXPECT_FALSE(user.save());
    EXPECT_EQ(user.getLastError().getCause(), SettingsError::CAUSE_BUSY) << user.getLastError().getMessage();
    EXPECT_EQ(readFile(path), before);
    // The new IPD has to stay pending, because the save after the release is expected to write it
    // without its being set again.
    EXPECT_TRUE(user.isDirty());
    // The Settings object has a save and a last error of its own, apart from those of its
    // sections, so the busy case is checked on both.
    settings.setVersion("2");
    EXPECT_FALSE(settings.save());
    EXPECT_EQ(settings.getLastError().getCause(), SettingsError::CAUSE_BUSY);

    other.release();
    EXPECT_TRUE(user.save());
    EXPECT_TRUE(settings.save());
    EXPECT_FALSE(user.isDirty());
}

TEST_F(SettingsLockTest, AHolderKilledWhileItHoldsTheLockDoesNotBlockTheNextSave) {
    const std::string marker = root + SEP + "holding";
    auto holder = startChild("hold", marker);
    ASSERT_TRUE(holder->running());
    // The child writes the marker only once it has the lock. Killed any earlier, it might hold
    // nothing, and the test would pass without showing anything.
    ASSERT_TRUE(waitForFile(marker));
    // A killed child runs no destructors, so its WriteLock is not released by code; the system has
    // to drop it.
    holder->kill();

    Settings settings(path.c_str());
    ASSERT_TRUE(settings.load());
    userOf(settings).setIpd(0.07f);
    EXPECT_TRUE(userOf(settings).save()) << userOf(settings).getLastError().getMessage();
}

TEST_F(SettingsLockTest, TheCopyToTheUserLocationWaitsForTheLockToo) {
    putFile(allUsersFile(), readFile(path));
    WriteLock other;
    ASSERT_TRUE(other.acquire(userFile(), 0).ok());
    Settings settings(false);
    settings.setLockWait(50);
    EXPECT_FALSE(settings.load()) << "the copy to the user location waited and gave up";
    EXPECT_EQ(settings.getLastError().getCause(), SettingsError::CAUSE_BUSY);
    EXPECT_FALSE(tervox::test::fileExists(userFile()));
    other.release();
    EXPECT_TRUE(settings.load());
    EXPECT_TRUE(tervox::test::fileExists(userFile()));
}

TEST_F(SettingsLockTest, FourProgramsLoseNothingWhileTheLockFileIsRemovedAgainAndAgain) {
    // On Windows the lock file cannot be removed while a program has it open; the
    // programs then simply share it.
    const std::string marker = root + SEP + "removing";
    auto remover = startChild("unlink", path, marker);
    ASSERT_TRUE(remover->running());
    // The remover writes the marker just before its loop, so the savers start when removals are
    // about to begin.
    ASSERT_TRUE(waitForFile(marker));
    const int rounds = 150;
    // All four are started before the first is waited for, so that their saves overlap. Program 0
    // gets "p0:150" and program 1 gets "p1:150:fresh".
    std::vector<std::unique_ptr<tervox::test::ChildProcess>> savers;
    // Two keep their Settings objects (and lock files) open, two load afresh each round.
    for (int i = 0; i < 4; ++i)
        savers.push_back(startChild("records", path,
                                    "p" + std::to_string(i) + ":" + std::to_string(rounds) + (i % 2 ? ":fresh" : "")));
    int lost = 0, back = 0, doubled = 0;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(savers[i]->wait(), 0) << "program " << i << ": a save failed";
        const std::string tag = "p" + std::to_string(i);
        // Of 150 rounds 100 records stay: rounds 3, 6, ... 150 remove those of 2, 5, ... 149. Only
        // names with this tag are counted, so savers still running do not disturb the result.
        const RecordCount count = compareRecords(path, tag, recordsLeft(tag, rounds));
        EXPECT_EQ(count.lost + count.back + count.doubled, 0) << tag << ":" << count.names;
        lost += count.lost;
        back += count.back;
        doubled += count.doubled;
    }
    // The remover loops without end, so waiting for it would hang.
    remover->kill();
    RecordProperty("lost", lost);
    RecordProperty("back", back);
    RecordProperty("doubled", doubled);
}

// The library's own files beside the settings file that a save leaves only when it is
// killed: "<name>.tmp-<pid>-<n>" and "<name>.old-<pid>-<n>".
std::vector<std::string> leftovers(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& name : tervox::test::listFolder(folder)) {
        const std::string prefix = "Settings.xml.";
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        // Position 4 is just past "tmp-" or "old-". In "tmp-812-3" the dash is at 7, the digits
        // from 4 on stop there, and only digits follow it, so the name counts. "tmp-notes" has no
        // second dash, and "tmp-812-3.bak" has a dot after the number.
        const std::size_t dash = rest.find('-', 4);
        if ((rest.rfind("tmp-", 0) == 0 || rest.rfind("old-", 0) == 0) && dash != std::string::npos &&
            rest.find_first_not_of("0123456789", 4) == dash && rest.find_first_not_of("0123456789", dash + 1) == std::string::npos)
            names.push_back(name);
    }
    return names;
}

TEST_F(SettingsLockTest, ASaveRemovesTheLeftoversOfKilledSaversAndNoOthers) {
    {
        // A file large enough that a saver spends most of its time writing it.
        Settings settings(path.c_str());
        ASSERT_TRUE(settings.load());
        auto* tracker = static_cast<TrackerSettings*>(settings.getSettings(SettingsBase::TYPE_TRACKER));
        for (int i = 0; i < 3000; ++i) {
            TrackerSettings::TrackerDeviceInfo device;
            device.setName(("device-" + std::to_string(i)).c_str());
            tracker->addDevice(device);
        }
        ASSERT_TRUE(tracker->save());
    }
    // Those of a process that ended go; those of a live one (this one) stay, and so do
    // files kept aside and other names.
    auto ended = startChild("ipd", "0.061");
    ASSERT_EQ(ended->wait(), 0);
    const std::string dead = std::to_string(ended->pid());
    const std::vector<std::string> gone = {"Settings.xml.tmp-" + dead + "-3", "Settings.xml.old-" + dead + "-4"};
    const std::string live = "Settings.xml.tmp-" + std::to_string(tervox::test::currentProcessId()) + "-77";
    // Of these only the live one fits the pattern of leftovers(), so the final comparison expects
    // that name alone; the others are checked one by one.
    const std::vector<std::string> kept = {live, "Settings.xml.unreadable-20240101T000000",
                                           "Settings.xml.tmp-notes", "Settings.xml.tmp-" + dead + "-3.bak"};
    // Written after the "ipd" child has ended, so that its save cannot have removed them already.
    for (const std::string& name : gone) tervox::test::writeFile(root + SEP + name, "left");
    for (const std::string& name : kept) tervox::test::writeFile(root + SEP + name, "kept");

    // Savers killed in the middle of their saves, each new one after the last.
    const int kills = 20;
    for (int kill = 0; kill < kills; ++kill) {
        auto saver = startChild("records", path, "k" + std::to_string(kill) + ":1000");
        ASSERT_TRUE(saver->running());
        // The delay runs from 30 to 60 ms in steps of 5 and then starts over (kill 6 gives 60,
        // kill 7 gives 30), so the kills land at different points of a save.
        tervox::internal::platform::sleepMilliseconds(30 + kill % 7 * 5);
        saver->kill();
    }
    // Recorded and not asserted, since how many are left depends on where the kills landed.
    RecordProperty("leftovers", static_cast<int>(leftovers(root).size()) - 1);  // beside the live one

    // One saver that runs to its end undisturbed: its single save has to clear whatever the killed
    // ones left.
    auto saver = startChild("records", path, "last:1");
    EXPECT_EQ(saver->wait(), 0);
    EXPECT_EQ(leftovers(root), std::vector<std::string>{live}) << "after " << kills << " kills";
    for (const std::string& name : kept) EXPECT_TRUE(tervox::test::fileExists(root + SEP + name)) << name;
}

}  // namespace
