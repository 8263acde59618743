#include "Listing.h"

#include "Values.h"

namespace tool {

namespace {

std::string vector(const float* values, int count) {
    std::string text = "(";
    for (int i = 0; i < count; ++i) text += (i ? ", " : "") + formatFloat(values[i]);
    return text + ")";
}

// Row by row, rows separated by semicolons.
std::string matrix3(const float* values) {
    std::string text = "(";
    for (int i = 0; i < 9; ++i) text += (i == 0 ? "" : (i % 3 == 0 ? "; " : ", ")) + formatFloat(values[i]);
    return text + ")";
}

class Builder {
public:
    explicit Builder(Group& group) : group_(group) {}
    void value(const std::string& key, const std::string& value) { group_.entries.push_back({key, value, false}); }
    void text(const std::string& key, const std::string& value) { group_.entries.push_back({key, value, true}); }
    void number(const std::string& key, int value) { this->value(key, std::to_string(value)); }
    void number(const std::string& key, float value) { this->value(key, formatFloat(value)); }
    void flag(const std::string& key, bool value) { this->value(key, formatBool(value)); }

private:
    Group& group_;
};

void listRoot(Session& session, Builder out) {
    Settings& settings = session.settings();
    out.text("version", settings.getVersion());
    out.text("log_dir", settings.getLogFileDirectory());
    out.text("calibration_file", settings.getCalibrationFilePath());
}

void listCalibration(CalibrationSettings& calibration, Builder out) {
    out.flag("calibration.auto_recalibrate", calibration.isAuto());
    out.flag("calibration.client_pinging", calibration.isClientPinging());
    out.number("calibration.rate.milli_seconds", calibration.getRate());
    out.text("calibration.stylus.algorithm", calibration.getStylusAlgorithm());
    CalibrationSettings::SensorData stylus{}, glasses{};
    calibration.getStylusSensorData(stylus);
    calibration.getGlassesSensorData(glasses);
    out.number("calibration.stylus.exposure", stylus.exposure);
    out.number("calibration.stylus.illumination", stylus.illumination);
    out.number("calibration.stylus.threshold", stylus.threshold);
    out.number("calibration.glasses.exposure", glasses.exposure);
    out.number("calibration.glasses.illumination", glasses.illumination);
    out.number("calibration.glasses.threshold", glasses.threshold);
}

void listControlPanel(ControlPanelSettings& panel, Builder out) {
    out.number("controlpanel.size.x", panel.getSize().x);
    out.number("controlpanel.size.y", panel.getSize().y);
    out.value("controlpanel.location.mode", locationModeName(panel.getLocationMode()));
    out.number("controlpanel.location.x", panel.getLocation().x);
    out.number("controlpanel.location.y", panel.getLocation().y);
}

void listDisplay(DisplaySettings& display, Builder out) {
    out.number("display.primary_id", display.getPrimaryId());
    for (unsigned int i = 0; i < display.getNumDisplays(); ++i) {
        DisplaySettings::DisplayData data{};
        if (!display.getDisplayByIndex(i, data)) continue;
        const std::string key = "display.display[" + std::to_string(i) + "].";
        out.number(key + "id", data.id);
        out.text(key + "name", data.name);
        out.value(key + "angle", vector(data.angle, 2));
        out.value(key + "offset", vector(data.offset, 3));
        out.number(key + "size.width", data.width);
        out.number(key + "size.height", data.height);
    }
    for (unsigned int i = 0; i < display.getNumDisplayEdids(); ++i) {
        DisplaySettings::DisplayManufacturerModelEdidData edid{};
        if (!display.getDisplayEdidByIndex(i, edid)) continue;
        const std::string key = "display.edid[" + std::to_string(i) + "].";
        out.text(key + "string", edid.manufacturerModel);
        out.text(key + "comment", edid.comment);
    }
}

template <typename Record>
void listPose(const Record& record, const std::string& key, Builder& out) {
    float position[3] = {0, 0, 0};
    float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    record.getPosition(position);
    record.getRotation(rotation);
    out.value(key + "position", vector(position, 3));
    out.value(key + "rotation", matrix3(rotation));
}

void listDevice(const TrackerSettings::TrackerDeviceInfo& device, const std::string& key, Builder& out) {
    out.text(key + "name", device.getName());
    listPose(device, key, out);
    // Both slots, as the file holds them: a slot never filled has no platform.
    for (const TrackerSettings::TrackerPluginPlatform platform :
         {TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN32, TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN64}) {
        const TrackerSettings::TrackerPluginInfo& plugin = device.getTrackerPluginInfo(platform);
        const std::string slot = key + "plugin[" + std::to_string(static_cast<int>(platform)) + "].";
        const char* platformText = platformName(plugin.getPlatform());
        out.value(slot + "platform", *platformText ? platformText : "none");
        out.text(slot + "debug_name", plugin.getDebugName());
        out.text(slot + "release_name", plugin.getReleaseName());
    }
    for (unsigned int t = 0; t < device.getNumTrackerTargetInfos(); ++t) {
        const TrackerSettings::TrackerTargetInfo& target = device.getTrackerTargetInfo(t);
        const std::string targetKey = key + "target[" + std::to_string(t) + "].";
        out.text(targetKey + "name", target.getName());
        out.number(targetKey + "id", target.getId());
        out.value(targetKey + "type", target.getType() == TrackerSettings::TRACKER_TARGET_TYPE_NONE
                                          ? "none" : targetTypeName(target.getType()));
        listPose(target, targetKey, out);
    }
}

void listTracker(TrackerSettings& tracker, Builder out) {
    out.flag("tracker.tracking_server_hidden", tracker.isTrackerServerHidden());
    for (const TrackerSettings::TrackerTargetType type :
         {TrackerSettings::TRACKER_TARGET_TYPE_HEAD, TrackerSettings::TRACKER_TARGET_TYPE_PRIMARY,
          TrackerSettings::TRACKER_TARGET_TYPE_SECONDARY}) {
        const std::string key = "tracker.default." + lowerCase(targetTypeName(type));
        TrackerSettings::TrackerTargetInfo target;
        if (!tracker.getDefaultTrackerTargetInfo(type, target)) {
            out.value(key, "not set");
            continue;
        }
        out.text(key + ".name", target.getName());
        out.text(key + ".device_name", target.getDeviceName());
    }
    for (unsigned int i = 0; i < tracker.getNumDevices(); ++i) {
        TrackerSettings::TrackerDeviceInfo device;
        if (tracker.getDeviceByIndex(i, device))
            listDevice(device, "tracker.device[" + std::to_string(i) + "].", out);
    }
}

void listUser(UserSettings& user, Builder out) {
    out.number("user.ipd", user.getIpd());
    out.number("user.scale", user.getDefaultWorldScale());
    out.value("user.hand", handName(user.getHand()));
    out.flag("user.saw_tlc", user.hasSeenTlc());
    out.flag("user.stylus_led_enabled", user.isStylusLedEnabled());
    out.flag("user.stylus_motor_enabled", user.isStylusMotorEnabled());
    int buttons[3] = {0, 0, 0};
    user.getButtonMap(buttons);
    out.number("user.buttonmap.first", buttons[0]);
    out.number("user.buttonmap.second", buttons[1]);
    out.number("user.buttonmap.third", buttons[2]);
    out.text("user.audio.output_device", user.getAudioOutputDevice());
    out.value("user.audio.listening", listeningName(user.getListeningConfiguration()));
}

}  // namespace

std::vector<Group> listValues(Session& session) {
    std::vector<Group> groups = {
        {"settings", "root element Settings", {}},
        {"calibration", "Hardware/Calibration", {}},
        {"controlpanel", "Software/ControlPanel", {}},
        {"display", "Hardware/Displays, Hardware/DisplayTervoxEdids", {}},
        {"tracker", "Hardware/Tracker", {}},
        {"user", "User", {}},
    };
    listRoot(session, Builder(groups[0]));
    listCalibration(session.calibration(), Builder(groups[1]));
    listControlPanel(session.controlPanel(), Builder(groups[2]));
    listDisplay(session.display(), Builder(groups[3]));
    listTracker(session.tracker(), Builder(groups[4]));
    listUser(session.user(), Builder(groups[5]));
    return groups;
}

const Entry* findEntry(const std::vector<Group>& groups, const std::string& key) {
    for (const Group& group : groups)
        for (const Entry& entry : group.entries)
            if (entry.key == key) return &entry;
    return nullptr;
}

}  // namespace tool
