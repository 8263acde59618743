// The child process of the sharing tests: a host that changes one thing per round and
// saves, for a number of rounds, while another host does the same on the same file.
//
//   tervox_robust_sharer <file> <change> <tag> <rounds> <keep|fresh>
//
// <change>: "ipd" (user IPD = round / 1000), "scale" (user world scale = round),
// "button" (user button map's first entry = round), "panel" (control panel width =
// round), "device" (adds the tracker device "<tag>-<round>"); rounds count from 1.
// "keep" keeps one Settings object for all rounds; "fresh" loads a new one each round.
// Prints the number of saves that returned false; exit status 0 when none did, 3 when
// some did, 2 when the file did not load, 1 for wrong arguments.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <tervox/ControlPanelSettings.h>
#include <tervox/Settings.h>
#include <tervox/TrackerSettings.h>
#include <tervox/UserSettings.h>

using namespace tervox::internal;

namespace {

bool change(Settings& settings, const std::string& what, const std::string& tag, int round) {
    auto* user = what == "ipd" || what == "scale" || what == "button"
                     ? static_cast<UserSettings*>(settings.getSettings(SettingsBase::TYPE_USER))
                     : nullptr;
    if (what == "ipd") {
        user->setIpd(static_cast<float>(round) / 1000.0f);
        return user->save();
    }
    if (what == "scale") {
        user->setDefaultWorldScale(static_cast<float>(round));
        return user->save();
    }
    if (what == "button") {
        int map[UserSettings::MAX_NUM_BUTTONS];
        user->getButtonMap(map);
        map[0] = round;
        user->setButtonMap(map);
        return user->save();
    }
    if (what == "panel") {
        auto* panel = static_cast<ControlPanelSettings*>(settings.getSettings(SettingsBase::TYPE_CONTROL_PANEL));
        ControlPanelSettings::IntegerPoint size = panel->getSize();
        size.x = round;
        panel->setSize(size);
        return panel->save();
    }
    auto* tracker = static_cast<TrackerSettings*>(settings.getSettings(SettingsBase::TYPE_TRACKER));
    TrackerSettings::TrackerDeviceInfo device;
    device.setName((tag + "-" + std::to_string(round)).c_str());
    tracker->addDevice(device);
    return tracker->save();
}

// The failure of the save that `change` made.
const SettingsError& lastError(Settings& settings, const std::string& what) {
    SettingsBase::Type type = SettingsBase::TYPE_USER;
    if (what == "panel") type = SettingsBase::TYPE_CONTROL_PANEL;
    if (what == "device") type = SettingsBase::TYPE_TRACKER;
    return settings.getSettings(type)->getLastError();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) return 1;
    const std::string what = argv[2];
    const std::string tag = argv[3];
    const int rounds = std::atoi(argv[4]);
    const bool keep = std::string(argv[5]) == "keep";
    if (what != "ipd" && what != "scale" && what != "button" && what != "panel" && what != "device")
        return 1;

    std::unique_ptr<Settings> settings;
    int failed = 0;
    for (int round = 1; round <= rounds; ++round) {
        if (!settings || !keep) {
            settings.reset(new Settings(argv[1]));
            if (!settings->load()) return 2;
        }
        if (!change(*settings, what, tag, round)) {
            ++failed;
            std::fprintf(stderr, "round %d: %s\n", round, lastError(*settings, what).getMessage().c_str());
        }
    }
    std::printf("%d\n", failed);
    return failed ? 3 : 0;
}
