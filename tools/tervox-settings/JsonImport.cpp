#include "Json.h"

#include "JsonReader.h"

namespace tool {

namespace {

using SensorData = CalibrationSettings::SensorData;
using TargetInfo = TrackerSettings::TrackerTargetInfo;
using DeviceInfo = TrackerSettings::TrackerDeviceInfo;
using PluginInfo = TrackerSettings::TrackerPluginInfo;

const char* const XYZ[] = {"x", "y", "z"};
const char* const MATRIX[] = {"m00", "m01", "m02", "m10", "m11", "m12", "m20", "m21", "m22"};

void importRoot(Session& session, const Json& root, Reader& in) {
    std::string text;
    if (in.text(root, "", "version", text)) session.settings().setVersion(text.c_str());
    if (in.text(root, "", "log_dir", text)) session.settings().setLogFileDirectory(text.c_str());
    if (in.text(root, "", "calibration_file", text)) session.settings().setCalibrationFilePath(text.c_str());
}

// The three sensor values of the stylus or the glasses, through the record's setter. A
// refused record is reported at each value that the setter refuses on its own.
void importSensor(CalibrationSettings& section, const Json& object, const std::string& path, bool stylus,
                  Reader& in) {
    SensorData data{};
    if (stylus) section.getStylusSensorData(data);
    else section.getGlassesSensorData(data);
    const std::size_t before = in.errorCount();
    bool present = in.integer(object, path, "exposure", data.exposure);
    present = in.integer(object, path, "illumination", data.illumination) || present;
    present = in.integer(object, path, "threshold", data.threshold) || present;
    if (!present || in.errorCount() != before) return;
    if (stylus ? section.setStylusSensorData(data) : section.setGlassesSensorData(data)) return;
    struct Field {
        const char* name;
        int SensorData::*member;
    };
    bool reported = false;
    for (const Field field : {Field{"exposure", &SensorData::exposure}, Field{"illumination", &SensorData::illumination},
                              Field{"threshold", &SensorData::threshold}}) {
        CalibrationSettings probe(nullptr);  // its defaults are accepted values
        SensorData alone{};
        probe.getStylusSensorData(alone);
        alone.*(field.member) = data.*(field.member);
        if (!probe.setStylusSensorData(alone)) {
            in.error(path + "/" + field.name, std::to_string(data.*(field.member)) + " is outside the allowed range");
            reported = true;
        }
    }
    if (!reported) in.error(path, "the values are outside the allowed ranges");
}

void importCalibration(CalibrationSettings& section, const Json& object, const std::string& path, Reader& in) {
    if (!in.object(object, path, {"auto_recalibrate", "client_pinging", "Rate", "Stylus", "Glasses"})) return;
    bool flag = false;
    if (in.flag(object, path, "auto_recalibrate", flag)) section.setAuto(flag);
    if (in.flag(object, path, "client_pinging", flag)) section.setClientPinging(flag);
    if (const Json* rate = Reader::member(object, "Rate")) {
        int value = 0;
        if (in.object(*rate, path + "/Rate", {"milli_seconds"}) && in.integer(*rate, path + "/Rate", "milli_seconds", value))
            section.setRate(value);
    }
    if (const Json* stylus = Reader::member(object, "Stylus")) {
        const std::string here = path + "/Stylus";
        if (in.object(*stylus, here, {"algorithm", "exposure", "illumination", "threshold"})) {
            std::string algorithm;
            if (in.text(*stylus, here, "algorithm", algorithm)) {
                CalibrationSettings probe(nullptr);  // every accepted name changes a new section
                probe.setStylusAlgorithm(algorithm.c_str());
                if (probe.isDirty()) section.setStylusAlgorithm(algorithm.c_str());
                else in.error(here + "/algorithm", quote(algorithm) + " is not KALMAN or HEURISTIC");
            }
            importSensor(section, *stylus, here, true, in);
        }
    }
    if (const Json* glasses = Reader::member(object, "Glasses")) {
        const std::string here = path + "/Glasses";
        if (in.object(*glasses, here, {"exposure", "illumination", "threshold"}))
            importSensor(section, *glasses, here, false, in);
    }
}

void importPoint(const Json& object, const std::string& path, ControlPanelSettings::IntegerPoint& point,
                 Reader& in) {
    in.integer(object, path, "x", point.x);
    in.integer(object, path, "y", point.y);
}

void importControlPanel(ControlPanelSettings& section, const Json& object, const std::string& path, Reader& in) {
    if (!in.object(object, path, {"Size", "Location"})) return;
    if (const Json* size = Reader::member(object, "Size")) {
        ControlPanelSettings::IntegerPoint point = section.getSize();
        if (in.object(*size, path + "/Size", {"x", "y"})) {
            importPoint(*size, path + "/Size", point, in);
            section.setSize(point);
        }
    }
    if (const Json* location = Reader::member(object, "Location")) {
        const std::string here = path + "/Location";
        ControlPanelSettings::IntegerPoint point = section.getLocation();
        if (in.object(*location, here, {"mode", "x", "y"})) {
            ControlPanelSettings::LocationMode mode = section.getLocationMode();
            if (in.choice(*location, here, "mode", locationModeFromName, "center, point, none", mode))
                section.setLocationMode(mode);
            importPoint(*location, here, point, in);
            section.setLocation(point);
        }
    }
}

void importDisplays(DisplaySettings& section, const Json& object, const std::string& path, Reader& in) {
    if (!in.object(object, path, {"primary_id", "Display"})) return;
    int primary = 0;
    if (in.integer(object, path, "primary_id", primary)) section.setPrimaryId(primary);
    const Json* list = in.list(object, path, "Display");
    if (!list) return;
    const std::size_t before = in.errorCount();
    std::vector<DisplaySettings::DisplayData> displays;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& item = (*list)[i];
        const std::string here = path + "/Display/" + std::to_string(i);
        DisplaySettings::DisplayData data{};  // id 0, empty name, zero angle, offset and size
        if (!in.object(item, here, {"id", "name", "Angle", "Offset", "Size"})) continue;
        in.integer(item, here, "id", data.id);
        in.field(item, here, "name", data.name);
        in.floats(item, here, "Angle", XYZ, 2, data.angle);
        in.floats(item, here, "Offset", XYZ, 3, data.offset);
        if (const Json* size = Reader::member(item, "Size")) {
            if (in.object(*size, here + "/Size", {"width", "height"})) {
                in.real(*size, here + "/Size", "width", data.width);
                in.real(*size, here + "/Size", "height", data.height);
            }
        }
        displays.push_back(data);
    }
    if (in.errorCount() != before) return;
    while (section.getNumDisplays() > 0 && section.removeDisplayByIndex(0)) {
    }
    for (std::size_t i = 0; i < displays.size(); ++i) {
        if (!section.addDisplay(displays[i]))
            in.error(path + "/Display/" + std::to_string(i) + "/id",
                     "id " + std::to_string(displays[i].id) + " is already used by an earlier display");
    }
}

// The identity list is only ever read by the library: a different one cannot be applied.
void importEdids(Session& session, const Json& object, const std::string& path, Reader& in) {
    if (!in.object(object, path, {"DisplayTervoxEdid"})) return;
    const Json* list = in.list(object, path, "DisplayTervoxEdid");
    if (!list) return;
    const Json current = exportPart(session, Part::DISPLAY)["DisplayTervoxEdids"]["DisplayTervoxEdid"];
    if (*list != current)
        in.warning(path, "the accepted display identities are never written by the library; left as they are");
}

template <typename Record>
void importPose(const Json& object, const std::string& path, Record& record, Reader& in) {
    float position[3] = {0, 0, 0};
    float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    in.floats(object, path, "Position", XYZ, 3, position);
    in.floats(object, path, "Rotation", MATRIX, 9, rotation);
    record.setPosition(position);
    record.setRotation(rotation);
}

void importPlugins(const Json& list, const std::string& path, DeviceInfo& device, Reader& in) {
    bool seen[2] = {false, false};
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& item = list[i];
        const std::string here = path + "/" + std::to_string(i);
        if (!in.object(item, here, {"platform", "debug_name", "release_name"})) continue;
        TrackerSettings::TrackerPluginPlatform platform = TrackerSettings::TRACKER_PLUGIN_PLATFORM_NONE;
        std::string debugName, releaseName;
        in.choice(item, here, "platform", platformFromName, "Win32, Win64", platform);
        in.text(item, here, "debug_name", debugName);
        in.text(item, here, "release_name", releaseName);
        if (platform == TrackerSettings::TRACKER_PLUGIN_PLATFORM_NONE) {
            // A slot that was never filled, as show writes it; names without a platform
            // would be lost.
            if (!debugName.empty() || !releaseName.empty())
                in.error(here + "/platform", "a plug-in with names needs the platform Win32 or Win64");
            continue;
        }
        if (seen[platform]) {
            in.error(here + "/platform", std::string("a second plug-in for ") + platformName(platform));
            continue;
        }
        seen[platform] = true;
        PluginInfo plugin;
        plugin.setPlatform(platform);
        plugin.setDebugName(debugName.c_str());
        plugin.setReleaseName(releaseName.c_str());
        device.setTrackerPluginInfo(plugin);
    }
}

void importDevice(const Json& item, const std::string& path, DeviceInfo& device, Reader& in) {
    if (!in.object(item, path, {"name", "Position", "Rotation", "Plugin", "Target"})) return;
    std::string name;
    if (in.text(item, path, "name", name)) device.setName(name.c_str());
    importPose(item, path, device, in);
    if (const Json* plugins = in.list(item, path, "Plugin")) importPlugins(*plugins, path + "/Plugin", device, in);
    if (const Json* targets = in.list(item, path, "Target")) {
        for (std::size_t t = 0; t < targets->size(); ++t) {
            const Json& entry = (*targets)[t];
            const std::string here = path + "/Target/" + std::to_string(t);
            if (!in.object(entry, here, {"name", "id", "type", "Position", "Rotation"})) continue;
            TargetInfo target;
            std::string text;
            int id = 0;
            TrackerSettings::TrackerTargetType type = TrackerSettings::TRACKER_TARGET_TYPE_NONE;
            if (in.text(entry, here, "name", text)) target.setName(text.c_str());
            if (in.integer(entry, here, "id", id)) target.setId(id);
            if (in.choice(entry, here, "type", targetTypeFromName, "HEAD, PRIMARY, SECONDARY or \"\"", type))
                target.setType(type);
            importPose(entry, here, target, in);
            device.addTrackerTargetInfo(target);
        }
    }
}

void importDefaults(TrackerSettings& section, const Json& object, const std::string& path, Reader& in) {
    if (!in.object(object, path, {"Target"})) return;
    const Json* list = in.list(object, path, "Target");
    if (!list) return;
    const std::size_t before = in.errorCount();
    TargetInfo slots[3];
    bool seen[3] = {false, false, false};
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& item = (*list)[i];
        const std::string here = path + "/Target/" + std::to_string(i);
        if (!in.object(item, here, {"type", "name", "device_name"})) continue;
        std::string typeText;
        TrackerSettings::TrackerTargetType type = TrackerSettings::TRACKER_TARGET_TYPE_NONE;
        if (!in.text(item, here, "type", typeText)) {
            if (!Reader::member(item, "type")) in.error(here, "a default target needs a type");
            continue;
        }
        if (!targetTypeFromName(typeText, type) || type == TrackerSettings::TRACKER_TARGET_TYPE_NONE) {
            in.error(here + "/type", quote(typeText) + " is not one of HEAD, PRIMARY, SECONDARY");
            continue;
        }
        if (seen[type]) {
            in.error(here + "/type", std::string("a second default target of type ") + targetTypeName(type));
            continue;
        }
        seen[type] = true;
        std::string text;
        slots[type].setType(type);
        if (in.text(item, here, "name", text)) slots[type].setName(text.c_str());
        if (in.text(item, here, "device_name", text)) slots[type].setDeviceName(text.c_str());
    }
    if (in.errorCount() != before) return;
    // Types the list leaves out are cleared: a new record is a slot that is not set.
    for (int type = 0; type < 3; ++type)
        section.setDefaultTargetInfo(static_cast<TrackerSettings::TrackerTargetType>(type), slots[type]);
}

void importTracker(TrackerSettings& section, const Json& object, const std::string& path, Reader& in) {
    if (!in.object(object, path, {"tracking_server_hidden", "Default", "Devices"})) return;
    bool hidden = false;
    if (in.flag(object, path, "tracking_server_hidden", hidden)) section.setTrackerServerHidden(hidden);
    if (const Json* defaults = Reader::member(object, "Default")) importDefaults(section, *defaults, path + "/Default", in);
    const Json* devicesObject = Reader::member(object, "Devices");
    if (!devicesObject || !in.object(*devicesObject, path + "/Devices", {"Device"})) return;
    const Json* list = in.list(*devicesObject, path + "/Devices", "Device");
    if (!list) return;
    const std::size_t before = in.errorCount();
    std::vector<DeviceInfo> devices(list->size());
    for (std::size_t i = 0; i < list->size(); ++i)
        importDevice((*list)[i], path + "/Devices/Device/" + std::to_string(i), devices[i], in);
    if (in.errorCount() != before) return;
    while (section.getNumDevices() > 0 && section.removeDeviceByIndex(0)) {
    }
    for (const DeviceInfo& device : devices) section.addDevice(device);
}

void importUser(UserSettings& section, const Json& object, const std::string& path, Reader& in) {
    if (!in.object(object, path, {"ipd", "scale", "hand", "saw_tlc", "stylus_led_enabled", "stylus_motor_enabled",
                                  "ButtonMap", "Audio"}))
        return;
    float real = 0;
    bool flag = false;
    if (in.real(object, path, "ipd", real)) section.setIpd(real);
    if (in.real(object, path, "scale", real)) section.setDefaultWorldScale(real);
    UserSettings::Hand hand = UserSettings::HAND_RIGHT;
    if (in.choice(object, path, "hand", handFromName, "left, right", hand)) section.setHand(hand);
    if (in.flag(object, path, "saw_tlc", flag)) section.setSeenTlc(flag);
    if (in.flag(object, path, "stylus_led_enabled", flag)) section.setStylusLedEnabled(flag);
    if (in.flag(object, path, "stylus_motor_enabled", flag)) section.setStylusMotorEnabled(flag);
    if (const Json* map = Reader::member(object, "ButtonMap")) {
        int buttons[3] = {0, 0, 0};
        section.getButtonMap(buttons);
        const std::string here = path + "/ButtonMap";
        if (in.object(*map, here, {"first", "second", "third"})) {
            bool present = in.integer(*map, here, "first", buttons[0]);
            present = in.integer(*map, here, "second", buttons[1]) || present;
            present = in.integer(*map, here, "third", buttons[2]) || present;
            if (present) section.setButtonMap(buttons);
        }
    }
    if (const Json* audio = Reader::member(object, "Audio")) {
        const std::string here = path + "/Audio";
        if (in.object(*audio, here, {"output_device", "listening"})) {
            std::string device;
            if (in.text(*audio, here, "output_device", device)) section.setAudioOutputDevice(device.c_str());
            UserSettings::ListeningConfiguration listening = UserSettings::LISTENING_CONFIGURATION_NONE;
            if (in.choice(*audio, here, "listening", listeningFromName, "none, headphones, speakers", listening))
                section.setListeningConfiguration(listening);
        }
    }
}

}  // namespace

void importJson(Session& session, const Json& document, std::vector<JsonProblem>& errors,
                std::vector<JsonProblem>& warnings) {
    Reader in(errors, warnings);
    if (!in.object(document, "", {"version", "log_dir", "calibration_file", "Hardware", "Software", "User"})) return;
    importRoot(session, document, in);
    if (const Json* hardware = Reader::member(document, "Hardware")) {
        if (in.object(*hardware, "/Hardware", {"Calibration", "Displays", "DisplayTervoxEdids", "Tracker"})) {
            if (const Json* part = Reader::member(*hardware, "Calibration"))
                importCalibration(session.calibration(), *part, "/Hardware/Calibration", in);
            if (const Json* part = Reader::member(*hardware, "Displays"))
                importDisplays(session.display(), *part, "/Hardware/Displays", in);
            if (const Json* part = Reader::member(*hardware, "DisplayTervoxEdids"))
                importEdids(session, *part, "/Hardware/DisplayTervoxEdids", in);
            if (const Json* part = Reader::member(*hardware, "Tracker"))
                importTracker(session.tracker(), *part, "/Hardware/Tracker", in);
        }
    }
    if (const Json* software = Reader::member(document, "Software")) {
        if (in.object(*software, "/Software", {"ControlPanel"})) {
            if (const Json* part = Reader::member(*software, "ControlPanel"))
                importControlPanel(session.controlPanel(), *part, "/Software/ControlPanel", in);
        }
    }
    if (const Json* user = Reader::member(document, "User")) importUser(session.user(), *user, "/User", in);
}

}  // namespace tool
