// A host that forks after it has saved: parent and child each hold a copy of the same
// Settings object, and their saves must exclude each other as those of two programs do.
#include <tervox/Settings.h>
#include <tervox/SettingsWatcher.h>
#include <tervox/TrackerSettings.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "SharingTest.h"

namespace {

using tervox::internal::Settings;
using tervox::internal::SettingsBase;
using tervox::internal::SettingsWatcher;
using tervox::internal::TrackerSettings;
using tervox::test::writeFile;

constexpr int ROUNDS = 300;

// Adds the devices "<tag>-1" to "<tag>-<ROUNDS>", saving the tracker section after each;
// the number of saves that failed.
int addRecords(Settings& settings, const std::string& tag) {
    auto* tracker = static_cast<TrackerSettings*>(settings.getSettings(SettingsBase::TYPE_TRACKER));
    int failed = 0;
    for (int round = 1; round <= ROUNDS; ++round) {
        TrackerSettings::TrackerDeviceInfo device;
        device.setName((tag + "-" + std::to_string(round)).c_str());
        tracker->addDevice(device);
        if (!tracker->save()) ++failed;
    }
    return failed;
}

class SettingsForkTest : public tervox::test::SharingTest {};

TEST_F(SettingsForkTest, ParentAndChildSavingAtOnceLoseNothing) {
    Settings settings(path.c_str());
    ASSERT_TRUE(settings.load());
    settings.setVersion("before the fork");
    ASSERT_TRUE(settings.save()) << "the lock file is open when the process forks";
    ASSERT_TRUE(settings.getSettings(SettingsBase::TYPE_TRACKER)->save());

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(addRecords(settings, "child") == 0 ? 0 : 3);
    const int parentFailed = addRecords(settings, "parent");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's saves failed";
    EXPECT_EQ(parentFailed, 0);

    const RecordCount parent = compareRecords(path, "parent", recordsLeft("parent", ROUNDS, false));
    const RecordCount children = compareRecords(path, "child", recordsLeft("child", ROUNDS, false));
    EXPECT_EQ(parent.lost + parent.doubled, 0) << "the parent's records:" << parent.names;
    EXPECT_EQ(children.lost + children.doubled, 0) << "the child's records:" << children.names;
    RecordProperty("lost", parent.lost + children.lost);
}

TEST_F(SettingsForkTest, AChildsWatcherHasNotificationsOfItsOwn) {
    // Parent and child would otherwise read one queue of notifications, each taking
    // some of the other's.
    SettingsWatcher watcher(path.c_str());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (watcher.changed()) ::_exit(4);
        std::FILE* ready = std::fopen((root + "/child-ready").c_str(), "w");
        if (ready) std::fclose(ready);
        const bool seen = watcher.wait(20000);
        ::_exit(seen ? 0 : 3);
    }
    ASSERT_TRUE(waitForFile(root + "/child-ready"));
    writeFile(path, "<Settings version=\"2\" />");
    EXPECT_TRUE(watcher.wait(60000)) << "the parent saw the change";
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child saw it too";
}

}  // namespace
