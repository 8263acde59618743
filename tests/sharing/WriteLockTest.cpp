#include "file/WriteLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "SharingTest.h"

namespace {

using tervox::internal::WriteLock;
using tervox::internal::platform::sleepMilliseconds;
using tervox::test::fileExists;
using tervox::test::makeFolders;
using tervox::test::SEP;
using tervox::test::writeFile;

class WriteLockTest : public tervox::test::SharingTest {};

TEST_F(WriteLockTest, TwoLocksOfOneFileExcludeEachOther) {
    WriteLock first;
    WriteLock second;
    ASSERT_EQ(first.acquire(path, 0), WriteLock::Result::LOCKED);
    EXPECT_TRUE(fileExists(path + ".lock")) << "the lock file is beside the settings file";
    EXPECT_EQ(second.acquire(path, 50), WriteLock::Result::BUSY) << "also within one process";
    first.release();
    EXPECT_EQ(second.acquire(path, 0), WriteLock::Result::LOCKED);
    second.release();
    EXPECT_TRUE(fileExists(path + ".lock")) << "the lock file stays";
}

TEST_F(WriteLockTest, AHolderThatIsKilledLeavesNoLockBehind) {
    const std::string marker = root + SEP + "holding";
    auto holder = startChild("hold", marker);
    ASSERT_TRUE(holder->running());
    ASSERT_TRUE(waitForFile(marker)) << "the other program took the lock";
    WriteLock lock;
    EXPECT_EQ(lock.acquire(path, 50), WriteLock::Result::BUSY);
    holder->kill();
    EXPECT_EQ(lock.acquire(path, 30000), WriteLock::Result::LOCKED)
        << "the system dropped the lock with the process";
}

TEST_F(WriteLockTest, TheWaitStartsAgainWhileSavesComeThrough) {
    // The holder keeps the lock three times as long as the waiter waits, but the file
    // changes all the while: a queue moving, not a holder that hangs.
    WriteLock holder;
    ASSERT_EQ(holder.acquire(path, 0), WriteLock::Result::LOCKED);
    std::atomic<bool> done{false};
    std::thread saves([&] {
        for (int i = 0; i < 150; ++i) {
            writeFile(path, "<Settings version=\"" + std::to_string(i) + "\" />");
            sleepMilliseconds(10);
        }
        holder.release();
        done = true;
    });
    WriteLock waiter;
    const WriteLock::Result result = waiter.acquire(path, 500);
    saves.join();
    EXPECT_EQ(result, WriteLock::Result::LOCKED);
    EXPECT_TRUE(done);
}

TEST_F(WriteLockTest, MakesTheFolderOfAFileNotYetThere) {
    const std::string file = root + SEP + "new" + SEP + "folder" + SEP + "Settings.xml";
    WriteLock lock;
    EXPECT_EQ(lock.acquire(file, 0), WriteLock::Result::LOCKED);
    EXPECT_TRUE(fileExists(file + ".lock"));
}

TEST_F(WriteLockTest, ALockPathThatIsNoFileFails) {
    makeFolders(path + ".lock");
    WriteLock lock;
    EXPECT_EQ(lock.acquire(path, 1000), WriteLock::Result::FAILED) << "a folder under the name";
}

}  // namespace
