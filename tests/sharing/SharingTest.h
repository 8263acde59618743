// What the sharing tests have in common: a settings file in a temporary folder and the
// other program (SharingChild.cpp) that works on it.
#ifndef TERVOX_TESTS_SHARING_SHARINGTEST_H
#define TERVOX_TESTS_SHARING_SHARINGTEST_H

#include <memory>
#include <set>
#include <string>

#include <tervox/Settings.h>
#include <tervox/TrackerSettings.h>

#include "ChildProcess.h"
#include "TestUtil.h"
#include "platform/Platform.h"

namespace tervox {
namespace test {

// The id of this process, as the library's file names carry it.
inline long currentProcessId() {
#if defined(_WIN32)
    return static_cast<long>(::_getpid());
#else
    return static_cast<long>(::getpid());
#endif
}

class SharingTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        path = root + SEP + "Settings.xml";
        writeFile(path, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                        "<Settings version=\"1\">\n    <User ipd=\"0.060000\" />\n</Settings>\n");
    }

    // The other program, on the settings file.
    std::unique_ptr<ChildProcess> startChild(const std::string& mode, const std::string& argument) {
        return std::unique_ptr<ChildProcess>(new ChildProcess(TERVOX_SHARING_CHILD, {mode, path, argument}));
    }

    // The other program, with a settings file and an argument of the caller's.
    static std::unique_ptr<ChildProcess> startChild(const std::string& mode, const std::string& file,
                                                    const std::string& argument) {
        return std::unique_ptr<ChildProcess>(new ChildProcess(TERVOX_SHARING_CHILD, {mode, file, argument}));
    }

    // The devices named "<tag>-<round>" that the file at `file` holds, each as often as
    // the file holds it.
    static std::multiset<std::string> recordsIn(const std::string& file, const std::string& tag) {
        std::multiset<std::string> names;
        internal::Settings settings(file.c_str());
        EXPECT_TRUE(settings.load()) << settings.getLastError().getMessage();
        auto* tracker = static_cast<internal::TrackerSettings*>(
            settings.getSettings(internal::SettingsBase::TYPE_TRACKER));
        for (unsigned int i = 0; tracker && i < tracker->getNumDevices(); ++i) {
            internal::TrackerSettings::TrackerDeviceInfo device;
            tracker->getDeviceByIndex(i, device);
            const std::string name = device.getName();
            if (name.rfind(tag + "-", 0) == 0) names.insert(name);
        }
        return names;
    }

    // How the records of `tag` in the file differ from `expected`: those missing (lost),
    // those there that should not be (back), those there more than once (doubled), with
    // a few names of each.
    struct RecordCount {
        int lost = 0, back = 0, doubled = 0;
        std::string names;
    };
    static RecordCount compareRecords(const std::string& file, const std::string& tag,
                                      const std::set<std::string>& expected) {
        RecordCount count;
        const std::multiset<std::string> found = recordsIn(file, tag);
        const auto note = [&count](int& counter, const std::string& what, const std::string& name) {
            if (++counter <= 3) count.names += " " + what + " " + name;
        };
        for (const std::string& name : expected)
            if (!found.count(name)) note(count.lost, "lost", name);
        for (auto it = found.begin(); it != found.end(); it = found.upper_bound(*it)) {
            if (!expected.count(*it)) note(count.back, "back", *it);
            if (found.count(*it) > 1) note(count.doubled, "doubled", *it);
        }
        return count;
    }

    // The devices that the child's "records" mode leaves after `rounds` rounds: each
    // round adds one, every third removes the one of the round before; with `removals`
    // false, the devices it adds.
    static std::set<std::string> recordsLeft(const std::string& tag, int rounds, bool removals = true) {
        std::set<std::string> names;
        for (int round = 1; round <= rounds; ++round)
            if (!removals || round == rounds || (round + 1) % 3 != 0)
                names.insert(tag + "-" + std::to_string(round));
        return names;
    }

    // Waits (up to a minute) until `file` exists; false when it never did.
    static bool waitForFile(const std::string& file) {
        for (int i = 0; i < 6000; ++i) {
            if (fileExists(file)) return true;
            internal::platform::sleepMilliseconds(10);
        }
        return false;
    }

    std::string path;
};

}  // namespace test
}  // namespace tervox

#endif
