/*
 * Compares a settings file with what the settings library made of it and lists the differences.
 * The check functions walk the parsed document and the session's sections side by side: an XML
 * element gives the text and its place, the section's getter gives the value in use. What they
 * find goes through FileTexts into the one list that findProblems returns, so they return nothing
 * themselves. Displays, EDID entries, devices and their targets are paired by position, the n-th
 * element with the n-th entry of the library, so those loops move the index together with the
 * element.
 */
#include "Problems.h"

#include <map>

#include "Accepted.h"
#include "FileTexts.h"
#include "KeyTable.h"
#include "Values.h"

namespace tool {

namespace {

using SensorData = CalibrationSettings::SensorData;
using Element = TiXmlElement;


std::string indexed(const std::string& key, unsigned int index) { return key + "[" + std::to_string(index) + "]"; }

// The sensor values that the record's setter refuses.
void checkSensor(const Element* element, const std::string& key, const SensorData& data, FileTexts& out) {
    // field.member is a pointer to member, so one loop serves the different fields. A field with
    // no entry in the key table is still reported, with a general wording for its range.
    for (const SensorField& field : refusedSensorFields(data)) {
        const std::string fieldKey = key + "." + field.name;
        const Key* known = findKey(fieldKey);
        out.report(element, field.name, fieldKey,
                   std::to_string(data.*(field.member)) + " is outside " + (known ? known->allowed : "the allowed range") +
                       "; the library keeps it, but refuses to set it");
    }
}

void checkCalibration(Session& session, const TiXmlDocument& document, FileTexts& out) {
    CalibrationSettings& section = session.calibration();
    const Element* calibration = FileTexts::path(&document, {"Settings", "Hardware", "Calibration"});
    if (!calibration) return;
    out.checkBool(calibration, "auto_recalibrate", "calibration.auto_recalibrate", section.isAuto());
    out.checkBool(calibration, "client_pinging", "calibration.client_pinging", section.isClientPinging());
    out.checkInt(FileTexts::child(calibration, "Rate"), "milli_seconds", "calibration.rate.milli_seconds",
                 section.getRate());
    const Element* stylus = FileTexts::child(calibration, "Stylus");
    if (const char* algorithm = FileTexts::text(stylus, "algorithm")) {
        // The text itself is tested, since the library keeps an unknown name as it is and its
        // value would show no difference.
        if (!isAcceptedAlgorithm(algorithm))
            out.report(stylus, "algorithm", "calibration.stylus.algorithm",
                       quote(algorithm) + " names no algorithm (KALMAN, HEURISTIC); the library keeps the text as it is");
    }
    // One data object serves both devices. The Glasses getter overwrites it, so the Stylus checks
    // must all be done before that call.
    SensorData data{};
    section.getStylusSensorData(data);
    out.checkInt(stylus, "exposure", "calibration.stylus.exposure", data.exposure);
    out.checkInt(stylus, "illumination", "calibration.stylus.illumination", data.illumination);
    out.checkInt(stylus, "threshold", "calibration.stylus.threshold", data.threshold);
    // Without the element there is no place in the file for a refused value, so the ranges are
    // tested only when it exists.
    if (stylus) checkSensor(stylus, "calibration.stylus", data, out);
    const Element* glasses = FileTexts::child(calibration, "Glasses");
    section.getGlassesSensorData(data);
    out.checkInt(glasses, "exposure", "calibration.glasses.exposure", data.exposure);
    out.checkInt(glasses, "illumination", "calibration.glasses.illumination", data.illumination);
    out.checkInt(glasses, "threshold", "calibration.glasses.threshold", data.threshold);
    if (glasses) checkSensor(glasses, "calibration.glasses", data, out);
}

void checkControlPanel(Session& session, const TiXmlDocument& document, FileTexts& out) {
    ControlPanelSettings& section = session.controlPanel();
    const Element* panel = FileTexts::path(&document, {"Settings", "Software", "ControlPanel"});
    if (!panel) return;
    const Element* size = FileTexts::child(panel, "Size");
    out.checkInt(size, "x", "controlpanel.size.x", section.getSize().x);
    out.checkInt(size, "y", "controlpanel.size.y", section.getSize().y);
    const Element* location = FileTexts::child(panel, "Location");
    if (const char* mode = FileTexts::text(location, "mode")) {
        ControlPanelSettings::LocationMode value;
        // value has no initial value, so it may be compared only after the call has succeeded. A
        // name that stands for NONE is reported as well.
        if (!locationModeFromName(mode, value) || value == ControlPanelSettings::LOCATION_MODE_NONE)
            out.report(location, "mode", "controlpanel.location.mode",
                       quote(mode) + " names no mode (center, point, in small letters); the library reads it as " +
                           locationModeName(section.getLocationMode()) + " and saves center");
    }
    out.checkInt(location, "x", "controlpanel.location.x", section.getLocation().x);
    out.checkInt(location, "y", "controlpanel.location.y", section.getLocation().y);
}

void checkDisplays(Session& session, const TiXmlDocument& document, FileTexts& out) {
    DisplaySettings& section = session.display();
    // There is no early return when Displays is absent: the EDID list below sits under a different
    // element and still has to be checked.
    const Element* displays = FileTexts::path(&document, {"Settings", "Hardware", "Displays"});
    out.checkInt(displays, "primary_id", "display.primary_id", section.getPrimaryId());
    // Maps an id to the first index that used it. emplace keeps the entry it finds, so with ids 4,
    // 7, 4, 4 the displays 2 and 3 are both said to repeat display 0.
    std::map<int, unsigned int> firstWithId;
    unsigned int index = 0;
    for (const Element* element = FileTexts::child(displays, "Display"); element;
         element = element->NextSiblingElement("Display"), ++index) {
        DisplaySettings::DisplayData data{};
        // Stops when the library holds fewer displays than the file has elements, as there is then
        // no value left to compare.
        if (!section.getDisplayByIndex(index, data)) break;
        const std::string key = indexed("display.display", index);
        out.checkInt(element, "id", key + ".id", data.id);
        out.checkText(element, "name", key + ".name", data.name);
        out.checkFloats(FileTexts::child(element, "Angle"), VECTOR_NAMES, 2, key + ".angle", data.angle);
        out.checkFloats(FileTexts::child(element, "Offset"), VECTOR_NAMES, 3, key + ".offset", data.offset);
        const Element* size = FileTexts::child(element, "Size");
        out.checkFloat(size, "width", key + ".size.width", data.width);
        out.checkFloat(size, "height", key + ".size.height", data.height);
        const auto first = firstWithId.emplace(data.id, index);
        if (!first.second)
            out.report(element, "id", key + ".id",
                       "id " + std::to_string(data.id) + " repeats that of " + indexed("display.display", first.first->second) +
                           "; lookups by id never reach this display");
    }
    const Element* edids = FileTexts::path(&document, {"Settings", "Hardware", "DisplayTervoxEdids"});
    index = 0;
    for (const Element* element = FileTexts::child(edids, "DisplayTervoxEdid"); element;
         element = element->NextSiblingElement("DisplayTervoxEdid"), ++index) {
        DisplaySettings::DisplayManufacturerModelEdidData edid{};
        if (!section.getDisplayEdidByIndex(index, edid)) break;
        const std::string key = indexed("display.edid", index);
        out.checkText(element, "string", key + ".string", edid.manufacturerModel);
        out.checkText(element, "comment", key + ".comment", edid.comment);
        // Counts bytes up to the terminating zero. An empty string has length 0 and is reported
        // too; "ABC12" is reported with 5.
        const std::size_t length = std::string(edid.manufacturerModel).size();
        if (length != 7)
            out.report(element, "string", key + ".string",
                       quote(edid.manufacturerModel) + " has " + std::to_string(length) +
                           " characters, not 7 (manufacturer code and model number); it can never match");
    }
}

// Works in two passes. The first reads the file's elements, reports types that are unknown or
// repeated, and remembers the last element of each type. The second asks the library for the
// resulting target and reports one whose name or device name is empty. It has to wait for the
// first pass to end, because a later element of the same type can change the values of an earlier
// one.
void checkDefaultTargets(Session& session, const Element* tracker, FileTexts& out) {
    // Indexed by target type, which needs HEAD, PRIMARY and SECONDARY to have the values 0 to 2.
    // NONE is turned away before the array is used.
    const Element* lastOfType[3] = {nullptr, nullptr, nullptr};
    for (const Element* element = FileTexts::child(FileTexts::child(tracker, "Default"), "Target"); element;
         element = element->NextSiblingElement("Target")) {
        const char* typeText = FileTexts::text(element, "type");
        TrackerSettings::TrackerTargetType type = TrackerSettings::TRACKER_TARGET_TYPE_NONE;
        // The null test comes first, so a Target with no type is reported here too and never
        // reaches the lookup.
        if (!typeText || !targetTypeFromName(typeText, type) || type == TrackerSettings::TRACKER_TARGET_TYPE_NONE) {
            out.report(element, "type", "tracker.default",
                       std::string("a default target with ") + (typeText ? "type " + quote(typeText) : "no type") +
                           " is ignored (types are HEAD, PRIMARY, SECONDARY, in capitals)");
            continue;
        }
        std::string key = std::string("tracker.default.") + lowerCase(targetTypeName(type));
        if (lastOfType[type])
            out.report(element, "type", key,
                       std::string("a second default target of type ") + targetTypeName(type) +
                           "; its values override the earlier one's");
        // Set for a repeat as well, so that the second pass points at the element whose values
        // win.
        lastOfType[type] = element;
    }
    for (int type = 0; type < 3; ++type) {
        TrackerSettings::TrackerTargetInfo target;
        const auto typed = static_cast<TrackerSettings::TrackerTargetType>(type);
        // Types with no usable element in the file are passed over, so a target that does not come
        // from the file is not reported.
        if (!lastOfType[type] || !session.tracker().getDefaultTrackerTargetInfo(typed, target)) continue;
        if (*target.getName() && *target.getDeviceName()) continue;
        // No attribute name is passed, since what is reported is an attribute that is absent or
        // empty. When both names are empty, only "name" is mentioned.
        out.report(lastOfType[type], nullptr, std::string("tracker.default.") + lowerCase(targetTypeName(typed)),
                   std::string("the default ") + targetTypeName(typed) + " target has no " +
                       (*target.getName() ? "device_name" : "name") + "; the next save of the tracker drops it");
    }
}

void checkPlugins(const Element* device, const std::string& key, FileTexts& out) {
    // Indexed by platform; an element whose platform is NONE is skipped before this is used.
    bool seen[2] = {false, false};
    for (const Element* element = FileTexts::child(device, "Plugin"); element;
         element = element->NextSiblingElement("Plugin")) {
        const char* platformText = FileTexts::text(element, "platform");
        TrackerSettings::TrackerPluginPlatform platform = TrackerSettings::TRACKER_PLUGIN_PLATFORM_NONE;
        // The return value is not needed: platform starts as NONE and is tested next. An absent
        // attribute is looked up as an empty text, so the function is not given a null pointer.
        platformFromName(platformText ? platformText : "", platform);
        if (platform == TrackerSettings::TRACKER_PLUGIN_PLATFORM_NONE) {
            const char* debugName = FileTexts::text(element, "debug_name");
            const char* releaseName = FileTexts::text(element, "release_name");
            // Absent and empty count alike. A plug-in with an empty platform and a filled
            // debug_name is reported, one with all three empty is not.
            const bool unfilled = (!platformText || !*platformText) && (!debugName || !*debugName) &&
                                  (!releaseName || !*releaseName);
            if (!unfilled)  // an empty plug-in is how a slot never filled is written
                out.report(element, "platform", key + ".plugin",
                           std::string("a plug-in with ") + (platformText ? "platform " + quote(platformText) : "no platform") +
                               " is ignored (platforms are Win32, Win64)");
            continue;
        }
        if (seen[platform])
            out.report(element, "platform", key + ".plugin",
                       std::string("a second ") + platformName(platform) + " plug-in; it replaces the earlier one");
        seen[platform] = true;
    }
}

void checkDevice(const Element* element, const TrackerSettings::TrackerDeviceInfo& device, const std::string& key,
                 FileTexts& out) {
    // Shared by all the poses here: a position uses the first three numbers, a rotation all nine.
    // Each getter overwrites it, so it must stand right before the check that reads its result.
    float pose[9];
    device.getPosition(pose);
    out.checkFloats(FileTexts::child(element, "Position"), VECTOR_NAMES, 3, key + ".position", pose);
    device.getRotation(pose);
    out.checkFloats(FileTexts::child(element, "Rotation"), ROTATION_NAMES, 9, key + ".rotation", pose);
    checkPlugins(element, key, out);
    unsigned int index = 0;
    // Ends with the shorter of the two lists, so getTrackerTargetInfo is asked only for an index
    // below the library's count.
    for (const Element* target = FileTexts::child(element, "Target"); target && index < device.getNumTrackerTargetInfos();
         target = target->NextSiblingElement("Target"), ++index) {
        const TrackerSettings::TrackerTargetInfo& info = device.getTrackerTargetInfo(index);
        const std::string targetKey = indexed(key + ".target", index);
        out.checkInt(target, "id", targetKey + ".id", info.getId());
        const char* typeText = FileTexts::text(target, "type");
        TrackerSettings::TrackerTargetType type;
        // An empty or absent type passes without a report; only a text that names no type is a
        // problem. The variable type just receives the result and is not read.
        if (typeText && *typeText && !targetTypeFromName(typeText, type))
            out.report(target, "type", targetKey + ".type",
                       quote(typeText) + " names no type (HEAD, PRIMARY, SECONDARY, in capitals); the target reads "
                                         "with no type");
        info.getPosition(pose);
        out.checkFloats(FileTexts::child(target, "Position"), VECTOR_NAMES, 3, targetKey + ".position", pose);
        info.getRotation(pose);
        out.checkFloats(FileTexts::child(target, "Rotation"), ROTATION_NAMES, 9, targetKey + ".rotation", pose);
    }
}

void checkTracker(Session& session, const TiXmlDocument& document, FileTexts& out) {
    TrackerSettings& section = session.tracker();
    const Element* tracker = FileTexts::path(&document, {"Settings", "Hardware", "Tracker"});
    if (!tracker) return;
    out.checkBool(tracker, "tracking_server_hidden", "tracker.tracking_server_hidden", section.isTrackerServerHidden());
    checkDefaultTargets(session, tracker, out);
    std::map<std::string, unsigned int> firstWithName;
    unsigned int index = 0;
    for (const Element* element = FileTexts::child(FileTexts::child(tracker, "Devices"), "Device"); element;
         element = element->NextSiblingElement("Device"), ++index) {
        TrackerSettings::TrackerDeviceInfo device;
        if (!section.getDeviceByIndex(index, device)) break;
        const std::string key = indexed("tracker.device", index);
        checkDevice(element, device, key, out);
        // The map's key is a std::string, so names are compared by their characters. Two devices
        // with empty names count as a repeat.
        const auto first = firstWithName.emplace(device.getName(), index);
        if (!first.second)
            out.report(element, "name", key + ".name",
                       "name " + quote(device.getName()) + " repeats that of " + indexed("tracker.device", first.first->second) +
                           "; lookups by name never reach this device");
    }
}

void checkUser(Session& session, const TiXmlDocument& document, FileTexts& out) {
    UserSettings& section = session.user();
    const Element* user = FileTexts::path(&document, {"Settings", "User"});
    if (!user) return;
    out.checkFloat(user, "ipd", "user.ipd", section.getIpd());
    out.checkFloat(user, "scale", "user.scale", section.getDefaultWorldScale());
    if (const char* hand = FileTexts::text(user, "hand")) {
        UserSettings::Hand value;
        // Lower-cased first, so "Left" passes as "left". The control panel mode and the target
        // types are looked up as written.
        if (!handFromName(lowerCase(hand), value))
            out.report(user, "hand", "user.hand",
                       quote(hand) + " names no hand (left, right); the library reads it as " + handName(section.getHand()));
    }
    out.checkBool(user, "saw_tlc", "user.saw_tlc", section.hasSeenTlc());
    out.checkBool(user, "stylus_led_enabled", "user.stylus_led_enabled", section.isStylusLedEnabled());
    out.checkBool(user, "stylus_motor_enabled", "user.stylus_motor_enabled", section.isStylusMotorEnabled());
    int buttons[3] = {0, 0, 0};
    section.getButtonMap(buttons);
    const Element* map = FileTexts::child(user, "ButtonMap");
    out.checkInt(map, "first", "user.buttonmap.first", buttons[0]);
    out.checkInt(map, "second", "user.buttonmap.second", buttons[1]);
    out.checkInt(map, "third", "user.buttonmap.third", buttons[2]);
    const Element* audio = FileTexts::child(user, "Audio");
    if (const char* listening = FileTexts::text(audio, "listening")) {
        UserSettings::ListeningConfiguration value;
        // Letter case is ignored here too, but the message quotes the file's own spelling so that
        // it can be found there.
        if (!listeningFromName(lowerCase(listening), value))
            out.report(audio, "listening", "user.audio.listening",
                       quote(listening) + " names no listening configuration (none, headphones, speakers); the library "
                                          "reads it as " + listeningName(section.getListeningConfiguration()));
    }
}

}  // namespace

std::vector<Problem> findProblems(Session& session) {
    std::vector<Problem> problems;
    // A session without a parsed document has nothing to compare and gives an empty list.
    const TiXmlDocument* document = session.document();
    if (!document) return problems;
    FileTexts out(session.path(), problems);
    // The order of these calls is the order of the sections in the returned list.
    checkCalibration(session, *document, out);
    checkControlPanel(session, *document, out);
    checkDisplays(session, *document, out);
    checkTracker(session, *document, out);
    checkUser(session, *document, out);
    return problems;
}

}  // namespace tool
