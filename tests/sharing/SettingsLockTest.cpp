// Saves of a Settings object while another program holds the file's write lock.
#include <tervox/Settings.h>
#include <tervox/UserSettings.h>

#include <gtest/gtest.h>

#include "SharingTest.h"
#include "file/WriteLock.h"

namespace {

using tervox::internal::Settings;
using tervox::internal::SettingsBase;
using tervox::internal::SettingsError;
using tervox::internal::UserSettings;
using tervox::internal::WriteLock;
using tervox::test::readFile;
using tervox::test::SEP;

class SettingsLockTest : public tervox::test::SharingTest {
protected:
    UserSettings& userOf(Settings& settings) {
        return *static_cast<UserSettings*>(settings.getSettings(SettingsBase::TYPE_USER));
    }
};

TEST_F(SettingsLockTest, ABusyFileFailsTheSaveAfterTheWaitAndStaysAsItWas) {
    Settings settings(path.c_str());
    ASSERT_TRUE(settings.load());
    EXPECT_EQ(settings.getLockWait(), 5000) << "a few seconds by default";
    // The saves below are meant to fail, and each waits this long first, so 100 ms instead of the
    // default 5000 keeps the test short.
    settings.setLockWait(100);
    UserSettings& user = userOf(settings);
    user.setIpd(0.07f);
    const std::string before = readFile(path);

    // A second lock object in this same process can play the other program, since the lock
    // excludes objects as well as processes.
    WriteLock other;
    ASSERT_TRUE(other.acquire(path, 0).ok());
    EXPECT_FALSE(user.save());
    EXPECT_EQ(user.getLastError().getCause(), SettingsError::CAUSE_BUSY) << user.getLastError().getMessage();
    EXPECT_EQ(readFile(path), before);
    EXPECT_TRUE(user.isDirty());
    // The version is an attribute of the root, not of the user section, so this goes through the
    // save of the whole object, which has a last error of its own.
    settings.setVersion("2");
    EXPECT_FALSE(settings.save());
    EXPECT_EQ(settings.getLastError().getCause(), SettingsError::CAUSE_BUSY);

    other.release();
    // The failed saves kept the changes, so repeating them without setting anything again must
    // succeed.
    EXPECT_TRUE(user.save());
    EXPECT_TRUE(settings.save());
    EXPECT_FALSE(user.isDirty());
}

TEST_F(SettingsLockTest, AHolderKilledWhileItHoldsTheLockDoesNotBlockTheNextSave) {
    const std::string marker = root + SEP + "holding";
    auto holder = startChild("hold", marker);
    ASSERT_TRUE(holder->running());
    // The child writes the marker only once it has the lock; killed any earlier, it might never
    // have held it.
    ASSERT_TRUE(waitForFile(marker));
    holder->kill();

    Settings settings(path.c_str());
    ASSERT_TRUE(settings.load());
    userOf(settings).setIpd(0.07f);
    EXPECT_TRUE(userOf(settings).save()) << userOf(settings).getLastError().getMessage();
}

TEST_F(SettingsLockTest, TheCopyToTheUserLocationWaitsForTheLockToo) {
    putFile(allUsersFile(), readFile(path));
    WriteLock other;
    // The user file does not exist yet: load() finds only the all-users file and has to make its
    // copy under this lock.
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

}  // namespace
