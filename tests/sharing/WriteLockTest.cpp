// The write lock of a settings file: "<file>.lock" beside it, exclusive between objects
// and between processes, dropped with a process that ends however it ends, and waited for
// only while its holder writes nothing.
#include "file/WriteLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "SharingTest.h"

namespace {

using tervox::internal::WriteLock;
using tervox::internal::platform::sleepMilliseconds;
using tervox::internal::platform::Status;
using tervox::internal::platform::StatusCode;
using tervox::test::fileExists;
using tervox::test::makeFolders;
using tervox::test::SEP;
using tervox::test::writeFile;

bool isBusy(const Status& status) { return status.code() == StatusCode::BUSY; }

class WriteLockTest : public tervox::test::SharingTest {};

TEST_F(WriteLockTest, TwoLocksOfOneFileExcludeEachOther) {
    WriteLock first;
    WriteLock second;
    ASSERT_TRUE(first.acquire(path, 0).ok());
    EXPECT_TRUE(fileExists(path + ".lock")) << "the lock file is beside the settings file";
    EXPECT_TRUE(isBusy(second.acquire(path, 50))) << "also within one process";
    first.release();
    EXPECT_TRUE(second.acquire(path, 0).ok());
    second.release();
    EXPECT_TRUE(fileExists(path + ".lock")) << "the lock file stays";

    // A lock file kept open between writes locks and unlocks the same way.
    WriteLock::Kept kept;
    {
        WriteLock saving;
        ASSERT_TRUE(saving.acquire(path, 0, &kept).ok());
        EXPECT_TRUE(isBusy(first.acquire(path, 0)));
    }
    EXPECT_TRUE(first.acquire(path, 0).ok()) << "released, the file still open";
    WriteLock again;
    EXPECT_TRUE(isBusy(again.acquire(path, 0, &kept)));
    first.release();
    EXPECT_TRUE(again.acquire(path, 0, &kept).ok());
}

TEST_F(WriteLockTest, AnotherProcessHoldsItUntilItIsKilled) {
    const std::string marker = root + SEP + "holding";
    auto holder = startChild("hold", marker);
    ASSERT_TRUE(holder->running());
    ASSERT_TRUE(waitForFile(marker)) << "the other program took the lock";
    WriteLock lock;
    EXPECT_TRUE(isBusy(lock.acquire(path, 50)));
    holder->kill();
    EXPECT_TRUE(lock.acquire(path, 30000).ok()) << "the system dropped the lock with the process";
}

TEST_F(WriteLockTest, TheWaitStartsAgainWhileSavesComeThrough) {
    // The holder keeps the lock three times as long as the waiter waits, but the file
    // changes all the while: a queue moving, not a holder that hangs.
    WriteLock holder;
    ASSERT_TRUE(holder.acquire(path, 0).ok());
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
    const Status result = waiter.acquire(path, 500);
    saves.join();
    EXPECT_TRUE(result.ok()) << result.describe();
    EXPECT_TRUE(done);
}

TEST_F(WriteLockTest, ALockFileRemovedOrReplacedIsLockedAnew) {
    const std::string lock = path + ".lock";
    WriteLock::Kept kept;
    WriteLock first;
    ASSERT_TRUE(first.acquire(path, 0, &kept).ok());
    tervox::test::os::removeFile(lock);
    WriteLock second;
    // Where the system lets it be removed while open, the other program makes a new one,
    // and the two still exclude each other.
    EXPECT_TRUE(isBusy(second.acquire(path, 50))) << "while the first holds the lock it took";
    first.release();
    ASSERT_TRUE(second.acquire(path, 0).ok());
    EXPECT_TRUE(isBusy(first.acquire(path, 50, &kept))) << "the first now locks the file there";
    second.release();
    EXPECT_TRUE(first.acquire(path, 0, &kept).ok());
    first.release();

    writeFile(lock + ".new", "");
    tervox::test::os::removeFile(lock);
    std::rename((lock + ".new").c_str(), lock.c_str());  // replaced (refused while open on Windows)
    ASSERT_TRUE(first.acquire(path, 0, &kept).ok());
    EXPECT_TRUE(isBusy(second.acquire(path, 50)));
}

TEST_F(WriteLockTest, ASaverThatWaitedLongGoesBeforeOneThatComesBack) {
    WriteLock holder;
    ASSERT_TRUE(holder.acquire(path, 0).ok());
    std::atomic<bool> waited{false};
    std::thread waiter([&] {
        WriteLock lock;
        waited = lock.acquire(path, 30000).ok();
        sleepMilliseconds(100);  // holds it a while
    });
    sleepMilliseconds(tervox::internal::PATIENCE_MICROSECONDS / 1000 * 5);
    holder.release();
    // Without a queue the holder coming straight back would take it again, as often as it
    // likes; now the saver that waited is first.
    EXPECT_TRUE(isBusy(holder.acquire(path, 0))) << "the one that waited goes first";
    waiter.join();
    EXPECT_TRUE(waited);
    EXPECT_TRUE(holder.acquire(path, 0).ok());
}

TEST_F(WriteLockTest, ATicketHoldsSaversBackUntilItIsStale) {
    // A saver that waits, and one that stopped while it waited (its ticket stays).
    WriteLock first;
    ASSERT_TRUE(first.acquire(path, 0).ok());
    first.release();
    tervox::internal::platform::LockFile waiting;
    ASSERT_TRUE(waiting.open(WriteLock::lockPath(path)).ok());
    const std::int64_t now = tervox::internal::platform::steadyMicroseconds();
    if (!waiting.joinQueue(now - 3 * tervox::internal::PATIENCE_MICROSECONDS).ok())
        GTEST_SKIP() << "no queue on this file system";
    WriteLock newcomer;
    EXPECT_TRUE(isBusy(newcomer.acquire(path, 0))) << "it waited longer than the patience: it goes first";
    ASSERT_TRUE(waiting.joinQueue(now - 2000000).ok());
    EXPECT_TRUE(newcomer.acquire(path, 0).ok()) << "two seconds: no longer held back";
}

TEST_F(WriteLockTest, MakesTheFolderOfAFileNotYetThere) {
    const std::string file = root + SEP + "new" + SEP + "folder" + SEP + "Settings.xml";
    WriteLock lock;
    EXPECT_TRUE(lock.acquire(file, 0).ok());
    EXPECT_TRUE(fileExists(file + ".lock"));
}

TEST_F(WriteLockTest, ALockPathThatIsNoFileFailsAtOnce) {
    makeFolders(path + ".lock");
    WriteLock lock;
    const Status status = lock.acquire(path, 1000);
    EXPECT_FALSE(status.ok()) << "a folder under the name";
    EXPECT_FALSE(isBusy(status)) << "a failure of its own, not a busy file";
}

}  // namespace
