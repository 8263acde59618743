/*
 * Reads the display, display identity and tracker parts of a JSON document into their settings
 * sections. A list in the document replaces the section's list as a whole, while one that is left
 * out changes nothing. Each list is first built in local records, and the section is touched only
 * if the reader's error count has not risen meanwhile, so reading can go on past a bad entry and
 * report the others too. Single values such as the primary id do not wait for the lists and are
 * set as soon as they are read.
 */
#include "JsonLists.h"

#include "Values.h"

namespace tool {

namespace {

using TargetInfo = TrackerSettings::TrackerTargetInfo;
using DeviceInfo = TrackerSettings::TrackerDeviceInfo;
using PluginInfo = TrackerSettings::TrackerPluginInfo;


// Both setters are called whatever the reader finds, so the arrays start as a usable pose: the
// origin and the identity matrix.
template <typename Record>
void importPose(const Json& object, const std::string& path, Record& record, Reader& in) {
    float position[3] = {0, 0, 0};
    float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    in.floats(object, path, "Position", VECTOR_NAMES, 3, position);
    in.floats(object, path, "Rotation", ROTATION_NAMES, 9, rotation);
    record.setPosition(position);
    record.setRotation(rotation);
}

// Entries are told apart by platform, not by position. The platform's enum value is the index into
// seen, so every platform except NONE must have the value 0 or 1.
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
        // NONE has left the loop by now, so the platform can serve as an index. A repeated
        // platform is an error and does not overwrite the first entry.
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

// Fills a device that the caller owns and has not yet added to the section. Errors go to the
// reader and do not stop the work here; importTracker compares the error count afterwards and
// drops all the devices if it rose.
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
            // A new target for each entry, so a field left out keeps the value a new record has
            // and not that of the entry before.
            TargetInfo target;
            std::string text;
            int id = 0;
            TrackerSettings::TrackerTargetType type = TrackerSettings::TRACKER_TARGET_TYPE_NONE;
            if (in.text(entry, here, "name", text)) target.setName(text.c_str());
            if (in.integer(entry, here, "id", id)) target.setId(id);
            if (in.choice(entry, here, "type", targetTypeFromName, "HEAD, PRIMARY, SECONDARY or \"\"", type))
                target.setType(type);
            importPose(entry, here, target, in);
            // This runs even if a field above raised an error; the whole device is then discarded
            // by importTracker.
            device.addTrackerTargetInfo(target);
        }
    }
}

// The type picks one of three slots, so the order of the list does not matter. Without a "Target"
// list the defaults stay as they are; an empty list clears all three.
void importDefaults(TrackerSettings& section, const Json& object, const std::string& path, Reader& in) {
    if (!in.object(object, path, {"Target"})) return;
    const Json* list = in.list(object, path, "Target");
    if (!list) return;
    // Counted from here, so that errors found earlier elsewhere in the document do not hold back
    // this list.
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
            // The reader returns false for a missing member as well as for one it refuses; only
            // the missing one is reported here.
            if (!Reader::member(item, "type")) in.error(here, "a default target needs a type");
            continue;
        }
        // NONE is refused here, though a device's target may have it: the type is the index into
        // seen and slots, and NONE has no slot.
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
    // Nothing has been written to the section so far, so after an error all three defaults keep
    // their old values.
    if (in.errorCount() != before) return;
    // Types the list leaves out are cleared: a new record is a slot that is not set.
    for (int type = 0; type < 3; ++type)
        section.setDefaultTargetInfo(static_cast<TrackerSettings::TrackerTargetType>(type), slots[type]);
}

}  // namespace

// The primary id is set independently of the list: an error among the displays does not undo it,
// and it is not compared with the ids listed.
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
        in.floats(item, here, "Angle", VECTOR_NAMES, 2, data.angle);
        in.floats(item, here, "Offset", VECTOR_NAMES, 3, data.offset);
        if (const Json* size = Reader::member(item, "Size")) {
            if (in.object(*size, here + "/Size", {"width", "height"})) {
                in.real(*size, here + "/Size", "width", data.width);
                in.real(*size, here + "/Size", "height", data.height);
            }
        }
        // Added even if a field raised an error, since the count check below then returns before
        // the section changes.
        displays.push_back(data);
    }
    if (in.errorCount() != before) return;
    // Removing index 0 moves the next display into its place. The loop also ends when a removal is
    // refused, which would otherwise make it run forever.
    while (section.getNumDisplays() > 0 && section.removeDisplayByIndex(0)) {
    }
    // The loop goes on after a refusal, so each repeated id is reported: with the ids 1, 2, 1 the
    // error is at Display/2/id.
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
    // The session's own list in its exported form, so that a document exported from the same
    // settings compares equal and passes without a warning. The comparison includes the order of
    // the entries.
    const Json current = exportPart(session, Part::DISPLAY)["DisplayTervoxEdids"]["DisplayTervoxEdid"];
    if (*list != current)
        in.warning(path, "the accepted display identities are never written by the library; left as they are");
}

// The flag, the defaults and the devices are applied one after the other, each on its own: an
// error among the defaults does not keep the devices from being replaced, nor the reverse.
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
    // Sized beforehand, so each entry fills the device at its own index.
    std::vector<DeviceInfo> devices(list->size());
    for (std::size_t i = 0; i < list->size(); ++i)
        importDevice((*list)[i], path + "/Devices/Device/" + std::to_string(i), devices[i], in);
    if (in.errorCount() != before) return;
    // Old devices are not matched with new ones by name: all are removed first, and an empty list
    // in the document leaves none.
    while (section.getNumDevices() > 0 && section.removeDeviceByIndex(0)) {
    }
    for (const DeviceInfo& device : devices) section.addDevice(device);
}

}  // namespace tool
