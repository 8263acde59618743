/*
 * Checks that a watcher reports real changes to a settings file, made by a child process or by the
 * test itself, and stays quiet otherwise. The state at construction is the baseline, so each test
 * builds its watcher before it makes its own changes. Both wait() and changed() use up what they
 * report, so a following changed() is false until the content differs again. The waits of 60000 ms
 * are upper limits, while wait(0) only looks.
 */
#include <tervox/SettingsWatcher.h>

#include <gtest/gtest.h>

#include "SharingTest.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <poll.h>
#endif

namespace {

using tervox::internal::SettingsWatcher;
using tervox::test::makeFolders;
using tervox::test::removeTree;
using tervox::test::SEP;
using tervox::test::writeFile;

class SettingsWatcherTest : public tervox::test::SharingTest {};

TEST_F(SettingsWatcherTest, ReportsASaveOfAnotherProgramOnce) {
    SettingsWatcher watcher(path.c_str());
    EXPECT_FALSE(watcher.changed()) << "nothing changed since the construction";
    auto saver = startChild("ipd", "0.07");
    ASSERT_TRUE(saver->running());
    // This can return before the child has ended, so its exit is awaited next, and only then is
    // the rest of its save drained.
    EXPECT_TRUE(watcher.wait(60000));
    EXPECT_EQ(saver->wait(), 0);
    // Whatever of that save was still on its way is the same change.
    watcher.wait(0);
    EXPECT_FALSE(watcher.changed());
    EXPECT_FALSE(watcher.wait(0));
}

TEST_F(SettingsWatcherTest, IgnoresTheLibrarysOwnFilesAndSavesOfTheSameContent) {
    SettingsWatcher watcher(path.c_str());
    const std::string content = tervox::test::readFile(path);
    for (const char* name : {".tmp-1-2", ".old-1-3", ".lock", ".unreadable-20240101T000000"}) {
        writeFile(path + name, "bytes");
        tervox::test::os::removeFile(path + name);
    }
    // The same bytes are written again: the file is touched but its content is equal, which must
    // not count, while the line added below must.
    writeFile(path, content);
    EXPECT_FALSE(watcher.changed());
    writeFile(path, content + "<!-- new -->\n");
    EXPECT_TRUE(watcher.wait(60000));
    EXPECT_FALSE(watcher.changed());
}

TEST_F(SettingsWatcherTest, SeesTheFileAndItsFolderAppearAndGo) {
    // Two folder levels are missing at construction, so the watcher cannot rely on the file's own
    // folder being there.
    const std::string folder = root + SEP + "a" + SEP + "b";
    const std::string file = folder + SEP + "Settings.xml";
    SettingsWatcher watcher(file.c_str());
    EXPECT_FALSE(watcher.changed());
    makeFolders(folder);
    EXPECT_FALSE(watcher.changed()) << "a folder alone is no change of the file";
    writeFile(file, "<Settings />");
    EXPECT_TRUE(watcher.wait(60000)) << "the file appeared";
    removeTree(root + SEP + "a");
    EXPECT_TRUE(watcher.wait(60000)) << "the file went with its folder";
    makeFolders(folder);
    writeFile(file, "<Settings />");
    EXPECT_TRUE(watcher.wait(60000)) << "and came back";
}

TEST_F(SettingsWatcherTest, TheNativeHandleBecomesReadyOnAChange) {
    SettingsWatcher watcher(path.c_str());
    const std::intptr_t handle = watcher.getNativeHandle();
    ASSERT_NE(handle, -1);
    writeFile(path, "<Settings version=\"2\" />");
#if defined(_WIN32)
    EXPECT_EQ(::WaitForSingleObject(reinterpret_cast<HANDLE>(handle), 60000), WAIT_OBJECT_0);
#else
    struct pollfd entry = {static_cast<int>(handle), POLLIN, 0};
    // poll() returns the number of ready descriptors: 1 here, 0 when the minute runs out, -1 on an
    // error.
    EXPECT_EQ(::poll(&entry, 1, 60000), 1);
#endif
    EXPECT_TRUE(watcher.changed());
    EXPECT_EQ(watcher.getNativeHandle(), handle) << "the same handle for the watcher's life";
    EXPECT_STREQ(watcher.getFilePath(), path.c_str());
}

}  // namespace
