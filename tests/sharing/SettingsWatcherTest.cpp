/*
 * Checks when a SettingsWatcher reports that the content of a settings file has changed, whether
 * the test, a child program or a turned symbolic link changed it. Each watcher is built before the
 * change under test, because it compares with what it found then. A report from changed() or
 * wait() uses the change up, which is why many checks ask again at once and expect false. The
 * 60000 ms waits are upper limits that end with the change. The last test makes the notifications
 * fail, so that the watcher has to go by the file's status.
 */
#include <tervox/SettingsWatcher.h>

#include <gtest/gtest.h>

#include "SharingTest.h"
#include "platform/FaultInjection.h"

#include <cerrno>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace {

using tervox::internal::SettingsWatcher;
using tervox::test::makeFolders;
using tervox::test::removeTree;
using tervox::test::SEP;
using tervox::test::writeFile;

namespace fault = tervox::internal::platform::fault;

class SettingsWatcherTest : public tervox::test::SharingTest {
protected:
    // Puts a symbolic link to `target` at `link`, replacing what is there in one step (as
    // `ln -sf` does through a new name). False where links cannot be made.
    bool linkOver(const std::string& target, const std::string& link) {
        // The new link is made beside the old one, so the rename stays within one folder and there
        // is no moment at which `link` is missing.
        const std::string made = link + ".new-link";
#if defined(_WIN32)
        if (!::CreateSymbolicLinkA(made.c_str(), target.c_str(), 0x2 /* unprivileged */)) return false;
        return ::MoveFileExA(made.c_str(), link.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
        // rename() replaces an existing name and acts on the link itself, not on the file it leads
        // to.
        return ::symlink(target.c_str(), made.c_str()) == 0 && ::rename(made.c_str(), link.c_str()) == 0;
#endif
    }

    // Has the other program save the file (through the link, where it is one) with a new
    // IPD; true when the watcher then saw it.
    bool savedAndSeen(SettingsWatcher& watcher, const char* ipd) {
        auto saver = startChild("ipd", ipd);
        // The child has ended before the watcher is asked, so the whole save is behind it: one
        // wait() must take it all in, and changed() must find nothing more. The IPD has to differ
        // from the one in the file, since the same content is no change.
        const bool saved = saver->wait() == 0;
        return saved && watcher.wait(60000) && !watcher.changed();
    }
};

TEST_F(SettingsWatcherTest, ReportsASaveOfAnotherProgramOnce) {
    SettingsWatcher watcher(path.c_str());
    EXPECT_FALSE(watcher.changed()) << "nothing changed since the construction";
    auto saver = startChild("ipd", "0.07");
    ASSERT_TRUE(saver->running());
    // Waits while the child may still be saving, so the report can come before the last
    // notifications of that save.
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
    // Writes the very same bytes: the file is touched, but its content is what the watcher already
    // knows.
    writeFile(path, content);
    EXPECT_FALSE(watcher.changed());
    // The counterpart: an added XML comment alters no setting, yet it is a change, because the
    // text of the file differs.
    writeFile(path, content + "<!-- new -->\n");
    EXPECT_TRUE(watcher.wait(60000));
    EXPECT_FALSE(watcher.changed());
}

TEST_F(SettingsWatcherTest, SeesTheFileAndItsFolderAppearAndGo) {
    // Neither "a" nor "b" exists when the watcher starts, so it has to notice two levels of
    // folders being made before the file can appear.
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
    // These are new folders under the old names, so a watch tied to the removed ones would miss
    // the file.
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
    // poll() returns the number of ready entries: 1 here, 0 if the time ran out. It reads nothing
    // from the handle, so the change is still there for changed() below.
    EXPECT_EQ(::poll(&entry, 1, 60000), 1);
#endif
    EXPECT_TRUE(watcher.changed());
    EXPECT_EQ(watcher.getNativeHandle(), handle) << "the same handle for the watcher's life";
    EXPECT_STREQ(watcher.getFilePath(), path.c_str());
}

TEST_F(SettingsWatcherTest, FollowsTheFileWhereASymbolicLinkLeads) {
    // Started on a plain file, which is then replaced by a link to a file in another
    // folder, whose saves land there; then the link is turned to a third folder.
    SettingsWatcher watcher(path.c_str());
    const std::string first = root + SEP + "first" + SEP + "Settings.xml";
    const std::string second = root + SEP + "second" + SEP + "Settings.xml";
    // The added comments make both files differ from the plain one and from each other, so turning
    // the link is in itself a change of content.
    putFile(first, tervox::test::readFile(path) + "<!-- first -->\n");
    putFile(second, tervox::test::readFile(path) + "<!-- second -->\n");
    if (!linkOver(first, path)) GTEST_SKIP() << "no symbolic links here";
    EXPECT_TRUE(watcher.wait(60000)) << "the file became a link to other content";
    EXPECT_FALSE(watcher.changed());
    EXPECT_TRUE(savedAndSeen(watcher, "0.061")) << "a save through the link";
    EXPECT_TRUE(savedAndSeen(watcher, "0.062")) << "a second one";
    EXPECT_TRUE(savedAndSeen(watcher, "0.063")) << "a third one";

    ASSERT_TRUE(linkOver(second, path));
    EXPECT_TRUE(watcher.wait(60000)) << "the link leads elsewhere";
    EXPECT_FALSE(watcher.changed());
    writeFile(first, "<Settings version=\"no longer the file\" />");
    // Nothing should come, so a passing run spends the full 200 ms here.
    EXPECT_FALSE(watcher.wait(200)) << "the folder the link left";
    EXPECT_TRUE(savedAndSeen(watcher, "0.064")) << "a save where it leads now";
}

TEST_F(SettingsWatcherTest, WithoutNotificationsReadsOnlyWhatTheStatusSaysChanged) {
    // Static, so that the hook can count in it without a capture; set to 0 because a static keeps
    // its value when the test is repeated in one process.
    static int reads;
    reads = 0;
    fault::setHook([](fault::Call call, std::size_t&) {
        if (call == fault::Call::READ) ++reads;
        return call == fault::Call::WATCH ? EMFILE : 0;
    });
    // Clears the hook however the test ends, so that later tests run without it. Declared before
    // the watcher, it is destroyed after it, and the hook stays in place for the watcher's whole
    // life.
    struct Unhook {
        ~Unhook() { fault::setHook(nullptr); }
    } unhook;
    SettingsWatcher watcher(path.c_str());
    EXPECT_EQ(watcher.getNativeHandle(), -1) << "no notifications";
    // Leaves out whatever the constructor read; only the reads of changed() count from here.
    reads = 0;
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(watcher.changed());
    EXPECT_EQ(reads, 0) << "a file whose status is as it was is not read";
    // The new text differs in length from the fixture's, so the size of the file changes along
    // with its time.
    writeFile(path, "<Settings version=\"a longer text than before\" />");
    EXPECT_TRUE(watcher.changed());
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(watcher.changed());
    tervox::test::os::removeFile(path);
    EXPECT_TRUE(watcher.changed()) << "removed";
}

}  // namespace
