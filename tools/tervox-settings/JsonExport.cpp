/*
 * Reads the live settings of a session through the sections' getters and builds nested JSON from
 * them; it calls no setter and saves nothing. One helper per section builds that section's object,
 * exportPart picks the helper, and exportJson joins the parts under "Hardware", "Software" and
 * "User". Import also calls exportPart alone, before and after applying a document, to see which
 * parts changed. The JSON type keeps keys in the order they are added, so the order of the
 * statements is the order of the output.
 */
#include "Json.h"

#include <charconv>

#include "Values.h"

namespace tool {

namespace {

// Floats go out as the double nearest their shortest exact form, so that 0.06 is printed
// "0.06" (not 0.059999998658895493) and comes back as the same float.
Json number(float value) {
    const std::string text = formatFloat(value);
    // Starts as the plain widened float, because from_chars leaves its output untouched when it
    // cannot read the text.
    double nearest = value;
    std::from_chars(text.data(), text.data() + text.size(), nearest);
    return Json(nearest);
}

// Pairs names with values by index, so both arrays need at least count entries. A smaller count
// uses only the first names, as a display's Angle does with two of VECTOR_NAMES.
Json vector(const float* values, const char* const* names, int count) {
    Json out = Json::object();
    for (int i = 0; i < count; ++i) out[names[i]] = number(values[i]);
    return out;
}


// Serves both devices and targets, as it needs only getPosition and getRotation. It adds to out
// instead of returning an object, so the pose follows the keys already there. The arrays start as
// the zero position and the identity rotation.
template <typename Record>
void pose(const Record& record, Json& out) {
    float position[3] = {0, 0, 0};
    float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    record.getPosition(position);
    record.getRotation(rotation);
    out["Position"] = vector(position, VECTOR_NAMES, 3);
    out["Rotation"] = vector(rotation, ROTATION_NAMES, 9);
}

// The values shared by stylus and glasses: the glasses use this object as it is, the stylus merges
// it into its own.
Json sensor(const CalibrationSettings::SensorData& data) {
    return {{"exposure", data.exposure}, {"illumination", data.illumination}, {"threshold", data.threshold}};
}

Json calibration(CalibrationSettings& section) {
    CalibrationSettings::SensorData stylus{}, glasses{};
    section.getStylusSensorData(stylus);
    section.getGlassesSensorData(glasses);
    Json stylusJson = {{"algorithm", section.getStylusAlgorithm()}};
    // Merges the sensor values in beside "algorithm", so all four keys are on one level under
    // "Stylus".
    stylusJson.update(sensor(stylus));
    return {{"auto_recalibrate", section.isAuto()},
            {"client_pinging", section.isClientPinging()},
            {"Rate", {{"milli_seconds", section.getRate()}}},
            {"Stylus", stylusJson},
            {"Glasses", sensor(glasses)}};
}

// The location mode goes out as a name, not as the enumerator's number.
Json controlPanel(ControlPanelSettings& section) {
    return {{"Size", {{"x", section.getSize().x}, {"y", section.getSize().y}}},
            {"Location", {{"mode", locationModeName(section.getLocationMode())},
                          {"x", section.getLocation().x},
                          {"y", section.getLocation().y}}}};
}

// "Displays" and "DisplayTervoxEdids", the two elements of the display section.
Json display(DisplaySettings& section) {
    // Created as an array, so a section without displays gives [] and not null.
    Json displays = Json::array();
    for (unsigned int i = 0; i < section.getNumDisplays(); ++i) {
        DisplaySettings::DisplayData data{};
        // A record that cannot be read is left out, so a position in the array can be lower than
        // the section's index.
        if (!section.getDisplayByIndex(i, data)) continue;
        displays.push_back({{"id", data.id},
                            {"name", data.name},
                            {"Angle", vector(data.angle, VECTOR_NAMES, 2)},
                            {"Offset", vector(data.offset, VECTOR_NAMES, 3)},
                            {"Size", {{"width", number(data.width)}, {"height", number(data.height)}}}});
    }
    Json edids = Json::array();
    for (unsigned int i = 0; i < section.getNumDisplayEdids(); ++i) {
        DisplaySettings::DisplayManufacturerModelEdidData edid{};
        if (section.getDisplayEdidByIndex(i, edid))
            edids.push_back({{"string", edid.manufacturerModel}, {"comment", edid.comment}});
    }
    // Both elements belong to one part, so a change in either makes import save the display
    // section.
    return {{"Displays", {{"primary_id", section.getPrimaryId()}, {"Display", displays}}},
            {"DisplayTervoxEdids", {{"DisplayTervoxEdid", edids}}}};
}

// Exports one device with its pose, plug-ins and targets. Both plug-in platforms are listed in a
// fixed order, Win32 then Win64, even when their names are empty.
Json device(const TrackerSettings::TrackerDeviceInfo& record) {
    Json out = {{"name", record.getName()}};
    pose(record, out);
    Json plugins = Json::array();
    for (const TrackerSettings::TrackerPluginPlatform platform :
         {TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN32, TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN64}) {
        const TrackerSettings::TrackerPluginInfo& plugin = record.getTrackerPluginInfo(platform);
        plugins.push_back({{"platform", platformName(plugin.getPlatform())},
                           {"debug_name", plugin.getDebugName()},
                           {"release_name", plugin.getReleaseName()}});
    }
    out["Plugin"] = plugins;
    Json targets = Json::array();
    // t stays below the device's own count, and the getter returns a reference, so there is no
    // result to test as there is for displays.
    for (unsigned int t = 0; t < record.getNumTrackerTargetInfos(); ++t) {
        const TrackerSettings::TrackerTargetInfo& target = record.getTrackerTargetInfo(t);
        Json targetJson = {{"name", target.getName()}, {"id", target.getId()}, {"type", targetTypeName(target.getType())}};
        pose(target, targetJson);
        targets.push_back(targetJson);
    }
    out["Target"] = targets;
    return out;
}

// Lists the default targets in the fixed order head, primary, secondary. A type without a default
// is left out, so the array has from zero to three entries.
Json tracker(TrackerSettings& section) {
    Json defaults = Json::array();
    for (const TrackerSettings::TrackerTargetType type :
         {TrackerSettings::TRACKER_TARGET_TYPE_HEAD, TrackerSettings::TRACKER_TARGET_TYPE_PRIMARY,
          TrackerSettings::TRACKER_TARGET_TYPE_SECONDARY}) {
        TrackerSettings::TrackerTargetInfo target;
        if (section.getDefaultTrackerTargetInfo(type, target))
            defaults.push_back({{"type", targetTypeName(type)},
                                {"name", target.getName()},
                                {"device_name", target.getDeviceName()}});
    }
    Json devices = Json::array();
    for (unsigned int i = 0; i < section.getNumDevices(); ++i) {
        // Declared inside the loop, so each device is read into a fresh record.
        TrackerSettings::TrackerDeviceInfo record;
        if (section.getDeviceByIndex(i, record)) devices.push_back(device(record));
    }
    return {{"tracking_server_hidden", section.isTrackerServerHidden()},
            {"Default", {{"Target", defaults}}},
            {"Devices", {{"Device", devices}}}};
}

// Floats pass through number to keep their short form, and enumerated values go out as names. The
// three buttons are written by position: buttons[0] is "first" and buttons[2] is "third".
Json user(UserSettings& section) {
    int buttons[3] = {0, 0, 0};
    section.getButtonMap(buttons);
    return {{"ipd", number(section.getIpd())},
            {"scale", number(section.getDefaultWorldScale())},
            {"hand", handName(section.getHand())},
            {"saw_tlc", section.hasSeenTlc()},
            {"stylus_led_enabled", section.isStylusLedEnabled()},
            {"stylus_motor_enabled", section.isStylusMotorEnabled()},
            {"ButtonMap", {{"first", buttons[0]}, {"second", buttons[1]}, {"third", buttons[2]}}},
            {"Audio", {{"output_device", section.getAudioOutputDevice()},
                       {"listening", listeningName(section.getListeningConfiguration())}}}};
}

}  // namespace

// Returns the content of one part without the key it has in the whole document; exportJson adds
// that. A value outside the enumeration gives null.
Json exportPart(Session& session, Part part) {
    switch (part) {
        case Part::ROOT:
            return {{"version", session.settings().getVersion()},
                    {"log_dir", session.settings().getLogFileDirectory()},
                    {"calibration_file", session.settings().getCalibrationFilePath()}};
        case Part::CALIBRATION: return calibration(session.calibration());
        case Part::CONTROL_PANEL: return controlPanel(session.controlPanel());
        case Part::DISPLAY: return display(session.display());
        case Part::TRACKER: return tracker(session.tracker());
        case Part::USER: return user(session.user());
    }
    return Json();
}

Json exportJson(Session& session) {
    // The root values are the base object, so they stand at the top level, ahead of the sections.
    Json out = exportPart(session, Part::ROOT);
    Json hardware = {{"Calibration", exportPart(session, Part::CALIBRATION)}};
    // The display part already carries its two element names, so it is merged in beside
    // "Calibration", while the tracker's content needs a key of its own.
    hardware.update(exportPart(session, Part::DISPLAY));
    hardware["Tracker"] = exportPart(session, Part::TRACKER);
    out["Hardware"] = hardware;
    out["Software"] = {{"ControlPanel", exportPart(session, Part::CONTROL_PANEL)}};
    out["User"] = exportPart(session, Part::USER);
    return out;
}

}  // namespace tool
