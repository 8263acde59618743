// `tervox-settings watch`: another program's changes, one line per changed key, as they
// happen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <tervox/Settings.h>
#include <tervox/TrackerSettings.h>
#include <tervox/UserSettings.h>

#include "SharingTest.h"

namespace {

using tervox::internal::Settings;
using tervox::internal::SettingsBase;
using tervox::internal::TrackerSettings;
using tervox::internal::UserSettings;
using tervox::test::readFile;
using tervox::test::SEP;

class WatchCommandTest : public tervox::test::SharingTest {
protected:
    // Starts the watch, and waits until it watches.
    std::unique_ptr<tervox::test::ChildProcess> watch(const std::vector<std::string>& options) {
        std::vector<std::string> args = {"--file", path, "watch"};
        args.insert(args.end(), options.begin(), options.end());
        // Both streams go to files, which the waits below can read while the child is still
        // running.
        std::unique_ptr<tervox::test::ChildProcess> child(new tervox::test::ChildProcess(TERVOX_TOOL_PATH, args, out, err));
        EXPECT_TRUE(child->running());
        // A change made before the watch has its first reading would not be told as a change, so
        // the caller gets the child only after this message on standard error.
        EXPECT_TRUE(waitForText(err, "watching")) << readFile(err);
        return child;
    }

    // The text the watch wrote to `file`, with the CR LF line ends of Windows as LF.
    static std::string textOf(const std::string& file) {
        std::string text = readFile(file);
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    }

    // Waits (up to a minute) until `file` holds `text`.
    static bool waitForText(const std::string& file, const std::string& text) {
        // 6000 rounds of 10 ms make the minute. The whole file is searched each time, so text
        // printed before the call counts as well.
        for (int i = 0; i < 6000; ++i) {
            if (textOf(file).find(text) != std::string::npos) return true;
            tervox::internal::platform::sleepMilliseconds(10);
        }
        return false;
    }

    // Another program sets the IPD.
    void setIpd(float ipd) {
        // Each call loads the file afresh. A failed ASSERT in here leaves only this helper, and
        // the calling test goes on.
        Settings settings(path.c_str());
        ASSERT_TRUE(settings.load());
        auto* user = static_cast<UserSettings*>(settings.getSettings(SettingsBase::TYPE_USER));
        user->setIpd(ipd);
        ASSERT_TRUE(user->save());
    }

    void SetUp() override {
        // The paths below are built from root, so the base class has to set up first.
        SharingTest::SetUp();
        out = root + SEP + "watch.out";
        err = root + SEP + "watch.err";
    }

    std::string out, err;  // the watch's standard output and error
};

TEST_F(WatchCommandTest, PrintsEachChangedKeyAsItHappens) {
    auto child = watch({});
    setIpd(0.07f);
    // The file starts with 0.060000, which the watch prints as 0.06.
    EXPECT_TRUE(waitForText(out, "user.ipd: 0.06 -> 0.07\n")) << readFile(out);
    {
        Settings settings(path.c_str());
        ASSERT_TRUE(settings.load());
        auto* tracker = static_cast<TrackerSettings*>(settings.getSettings(SettingsBase::TYPE_TRACKER));
        TrackerSettings::TrackerDeviceInfo device;
        device.setName("Desk");
        tracker->addDevice(device);
        ASSERT_TRUE(tracker->save());
    }
    EXPECT_TRUE(waitForText(out, "tracker.device[name=\"Desk\"].name: (none) -> \"Desk\"\n")) << readFile(out);

    // The loss of the file is told on standard error and does not end the watch, which keeps 0.07
    // as the last value read.
    tervox::test::os::removeFile(path);
    EXPECT_TRUE(waitForText(err, "no such file")) << readFile(err);
    tervox::test::writeFile(path, "<Settings><User ipd=\"0.08\" /></Settings>");
    EXPECT_TRUE(waitForText(out, "user.ipd: 0.07 -> 0.08\n")) << "told against what was last read: " << readFile(out);
    ASSERT_TRUE(child->interrupt());
    // On Windows interrupt() ends the process by force, so its exit status says nothing there.
    if (!tervox::test::ON_WINDOWS) {
        EXPECT_EQ(child->wait(), 0) << "interrupted, it ends well";
    }
}

TEST_F(WatchCommandTest, PrintsOneJsonObjectPerChangedKey) {
    // Nothing ends this watch explicitly: the destructor of child kills it when the test returns.
    auto child = watch({"--json"});
    setIpd(0.07f);
    EXPECT_TRUE(waitForText(out, "{\"key\":\"user.ipd\",\"old\":0.06,\"new\":0.07}\n")) << readFile(out);
}

}  // namespace
