// The other program of the sharing tests.
//
//   tervox_sharing_child hold <settings file> <marker file>
//       takes the write lock of the settings file, then writes the marker file and waits
//       (a minute at most) to be killed;
//   tervox_sharing_child ipd <settings file> <value>
//       loads the file, sets the user's IPD and saves the user section;
//   tervox_sharing_child records <settings file> <tag>:<rounds>[:fresh]
//       one Settings object for all rounds (with "fresh", a new one loaded each round):
//       round i adds the tracker device "<tag>-<i>" and, every third round, removes the
//       one of the round before (recordsLeft() in SharingTest.h says which stay), saving
//       the tracker section each time;
//   tervox_sharing_child unlink <settings file> <marker file>
//       removes the lock file beside the settings file every few milliseconds, until it
//       is killed (the marker once it has started).
// Exit status 0 on success, 2 when the lock or the file could not be had, 3 when a save
// failed (each failure said on stderr), 1 for wrong arguments.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <tervox/Settings.h>
#include <tervox/TrackerSettings.h>
#include <tervox/UserSettings.h>

#include "file/WriteLock.h"
#include "platform/Platform.h"

using namespace tervox::internal;

namespace {

int addAndRemoveRecords(const char* path, const std::string& argument) {
    const std::size_t colon = argument.find(':');
    if (colon == std::string::npos) return 1;
    const std::string tag = argument.substr(0, colon);
    const int rounds = std::atoi(argument.c_str() + colon + 1);
    const bool fresh = argument.find(":fresh") != std::string::npos;
    std::unique_ptr<Settings> settings;
    int failed = 0;
    for (int round = 1; round <= rounds; ++round) {
        if (!settings || fresh) {
            settings.reset(new Settings(path));
            if (!settings->load()) return 2;
        }
        auto* tracker = static_cast<TrackerSettings*>(settings->getSettings(SettingsBase::TYPE_TRACKER));
        TrackerSettings::TrackerDeviceInfo device;
        device.setName((tag + "-" + std::to_string(round)).c_str());
        tracker->addDevice(device);
        if (round % 3 == 0 && !tracker->removeDevice((tag + "-" + std::to_string(round - 1)).c_str())) {
            ++failed;
            std::fprintf(stderr, "%s round %d: the record of the round before is not there\n", tag.c_str(), round);
        }
        if (!tracker->save()) {
            ++failed;
            std::fprintf(stderr, "%s round %d: %s\n", tag.c_str(), round,
                         tracker->getLastError().getMessage().c_str());
        }
    }
    return failed ? 3 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 1;
    const std::string mode = argv[1];
    if (mode == "hold") {
        WriteLock lock;
        if (!lock.acquire(argv[2], DEFAULT_LOCK_WAIT).ok()) return 2;
        std::ofstream(argv[3]) << "locked\n";
        platform::sleepMilliseconds(60000);
        return 0;
    }
    if (mode == "ipd") {
        Settings settings(argv[2]);
        if (!settings.load()) return 2;
        auto* user = static_cast<UserSettings*>(settings.getSettings(SettingsBase::TYPE_USER));
        user->setIpd(static_cast<float>(std::atof(argv[3])));
        return user->save() ? 0 : 3;
    }
    if (mode == "records") return addAndRemoveRecords(argv[2], argv[3]);
    if (mode == "unlink") {
        const std::string lock = WriteLock::lockPath(argv[2]);
        std::ofstream(argv[3]) << "removing\n";
        for (;;) {
            std::remove(lock.c_str());
            platform::sleepMilliseconds(3);
        }
    }
    return 1;
}
