// The other program of the sharing tests.
//
//   tervox_sharing_child hold <settings file> <marker file>
//       takes the write lock of the settings file, then writes the marker file and waits
//       (a minute at most) to be killed;
//   tervox_sharing_child ipd <settings file> <value>
//       loads the file, sets the user's IPD and saves the user section.
// Exit status 0 on success, 2 when the lock or the file could not be had, 3 when the save
// failed, 1 for wrong arguments.
#include <cstdlib>
#include <fstream>
#include <string>

#include <tervox/Settings.h>
#include <tervox/UserSettings.h>

#include "file/WriteLock.h"
#include "platform/Platform.h"

using namespace tervox::internal;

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
    return 1;
}
