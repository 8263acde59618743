// The library starts no thread: a load of a 10,000-record file with all five sections, a
// save of one section and a save of each of them run on the caller's thread alone.
#include <tervox/Settings.h>
#include <tervox/UserSettings.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "SettingsFileGenerator.h"
#include "TestUtil.h"
#include "ThreadCount.h"

namespace {

using tervox::internal::Settings;
using tervox::internal::SettingsBase;
using tervox::internal::UserSettings;
using tervox::test::threadsRunning;
using tervox::test::threadsStarted;

class NoThreadsTest : public tervox::test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        if (threadsRunning() < 0) GTEST_SKIP() << "this system cannot tell how many threads run";
    }

    // Runs `work` and expects no thread to have started meanwhile, nor to run after it.
    template <typename Work>
    void expectNoThread(const char* what, Work work) {
        const long started = threadsStarted();
        const long running = threadsRunning();
        work();
        EXPECT_EQ(threadsStarted(), started) << what;
        EXPECT_EQ(threadsRunning(), running) << what;
    }
};

// The instruments see a thread: one started, and running until it is joined. (On
// Windows the system tells of a thread from the thread itself, before it runs its own
// code: the count is looked at once the thread runs. Wine may run a thread of its own
// beside it.)
TEST_F(NoThreadsTest, TheCountsSeeAThreadOfTheTest) {
    const long started = threadsStarted();
    const long running = threadsRunning();
    std::atomic<bool> runs{false};
    std::atomic<bool> counted{false};
    std::thread thread([&runs, &counted] {
        runs = true;
        while (!counted) std::this_thread::yield();
    });
    while (!runs) std::this_thread::yield();
    EXPECT_EQ(threadsStarted(), started + 1);
    EXPECT_GE(threadsRunning(), running + 1);
    counted = true;
    thread.join();
}

TEST_F(NoThreadsTest, LoadAndSavesOfALargeFileStartNone) {
    const std::string path = root + tervox::test::SEP + "Settings.xml";
    ASSERT_TRUE(tervox::bench::writeSettingsFile(tervox::bench::shapeFor(10000), path));
    Settings settings(path.c_str());
    const SettingsBase::Type types[] = {SettingsBase::TYPE_CALIBRATION, SettingsBase::TYPE_CONTROL_PANEL,
                                        SettingsBase::TYPE_DISPLAY, SettingsBase::TYPE_TRACKER,
                                        SettingsBase::TYPE_USER};
    expectNoThread("a load with every section", [&] {
        ASSERT_TRUE(settings.load());
        for (SettingsBase::Type type : types) ASSERT_NE(settings.getSettings(type), nullptr);
    });
    expectNoThread("a section's save", [&] {
        static_cast<UserSettings*>(settings.getSettings(SettingsBase::TYPE_USER))->setIpd(0.07f);
        ASSERT_TRUE(settings.getSettings(SettingsBase::TYPE_USER)->save());
    });
    expectNoThread("a save of every section and of the root values", [&] {
        for (SettingsBase::Type type : types) ASSERT_TRUE(settings.getSettings(type)->save()) << type;
        ASSERT_TRUE(settings.save());
    });
    expectNoThread("a reload after another program's save", [&] {
        Settings other(path.c_str());
        ASSERT_TRUE(other.load());
        other.setVersion("written by another program");
        ASSERT_TRUE(other.save());
        ASSERT_TRUE(settings.reload());
    });
    EXPECT_STREQ(settings.getVersion(), "written by another program");
}

}  // namespace
