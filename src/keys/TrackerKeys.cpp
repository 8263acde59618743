// The tracker section: "Settings"/"Hardware"/"Tracker" with its flag, the three default
// targets of "Default" and the devices of "Devices", each with its pose, two plug-in
// slots and its targets. Positions are in metres, as the files of the system hold them.
#include <cctype>

#include "file/RecordKeys.h"
#include "keys/KeyTable.h"
#include "keys/Problems.h"

namespace tervox {
namespace internal {
namespace keys {

namespace {

using Tracker = TrackerSettings;
using Device = TrackerSettings::TrackerDeviceInfo;
using Target = TrackerSettings::TrackerTargetInfo;
using Platform = TrackerSettings::TrackerPluginPlatform;
using TargetType = TrackerSettings::TrackerTargetType;

// What an empty plug-in slot and a target without a type are called.
const char* const NONE = "none";

// Plausible poses: within ten metres of the origin; a rotation matrix's elements lie
// between -1 and 1.
const double MAX_POSITION = 10;
// Row by row, so the name of row r and column c stands at index 3r + c, the order of the nine
// floats in the rotation array: m12 is at 3 * 1 + 2 = 5.
const char* const ROTATION_NAMES = "m00 m01 m02 m10 m11 m12 m20 m21 m22";

// The types that have a name of their own, without the type for "none". The position in this array
// is the SLOT argument of addDefaultName, so reordering the entries changes which default target
// each instantiation there describes.
const TargetType TARGET_TYPES[] = {TrackerSettings::TRACKER_TARGET_TYPE_HEAD,
                                   TrackerSettings::TRACKER_TARGET_TYPE_PRIMARY,
                                   TrackerSettings::TRACKER_TARGET_TYPE_SECONDARY};
// The plug-in list takes its length, its path filter and its platform choices from this array. The
// list's description gives slot 0 to Win32 and slot 1 to Win64, so the order has to stay as it is.
const Platform PLATFORMS[] = {TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN32,
                              TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN64};

// Takes its text by value and changes that copy, so the caller's string keeps its case. The
// default targets' keys and the problems reported about them both go through here, which keeps
// their spelling the same.
std::string lowerCase(std::string text) {
    // std::tolower is undefined for negative arguments other than EOF, and a plain char may be
    // negative for bytes from 128 up, hence the cast to unsigned char first.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The text that a target's type is shown as. Where the converter yields an empty text the result
// is "none", so a key's value never reads as blank. typeOfName goes the other way.
std::string typeName(TargetType type) {
    const char* text = Tracker::convertTargetTypeToString(type);
    return *text ? text : NONE;
}

// The word "none" belongs to this table, so it is matched here and turned into the type directly;
// other names go to the library's converter.
TargetType typeOfName(const std::string& name) {
    return name == NONE ? TrackerSettings::TRACKER_TARGET_TYPE_NONE : Tracker::convertStringToTargetType(name.c_str());
}

// A pose: the position and the rotation of a device or a target.
template <typename Record>
void addPoseKeys(Builder& keys, const std::string& owner) {
    // Record is a device or a target; both offer the same pose getters and setters, so one
    // template serves both. The owner's name only goes into the descriptions, while the key names
    // are relative to the list that is open when this is called.
    keys.add<Record>(vectorKey("position", 3, "The " + owner + "'s position (x, y, z)")
                         .unitIs("m").plausible(-MAX_POSITION, MAX_POSITION).in("Position", "x y z"),
                     [](const Record& r, Value& v) {
                         // The getter fills an array of the caller's, which must have room for x,
                         // y and z; the value is then made from those three floats.
                         float position[3];
                         r.getPosition(position);
                         v = Value::ofFloats(position, 3);
                     },
                     [](Record& r, const Value& v, std::string&) {
                         r.setPosition(v.floats);
                         return true;
                     });
    // The elements are each held to the range -1 to 1 only; whether the nine together form a
    // rotation is not looked at here.
    keys.add<Record>(matrixKey("rotation", "The " + owner + "'s orientation, a 3x3 rotation matrix row by row")
                         .plausible(-1, 1).in("Rotation", ROTATION_NAMES),
                     [](const Record& r, Value& v) {
                         // Nine floats, row by row, in the order that ROTATION_NAMES gives to the
                         // attributes.
                         float rotation[9];
                         r.getRotation(rotation);
                         v = Value::ofFloats(rotation, 9);
                     },
                     [](Record& r, const Value& v, std::string&) {
                         r.setRotation(v.floats);
                         return true;
                     });
}

// DEBUG is a template parameter and not an argument because the lambdas below capture nothing: a
// compile-time constant can be used inside them, a function argument could not.
template <bool DEBUG>
void addPluginName(Builder& keys) {
    keys.add<PluginSlot>(
        textKey(DEBUG ? "debug_name" : "release_name",
                std::string("The name of the plug-in's ") + (DEBUG ? "debug" : "release") + " build")
            .in("", DEBUG ? "debug_name" : "release_name"),
        [](const PluginSlot& p, Value& v) {
            v = Value::ofText(DEBUG ? p.plugin.getDebugName() : p.plugin.getReleaseName());
        },
        [](PluginSlot& p, const Value& v, std::string&) {
            // The platform key reads "none" until the record's platform equals the slot's. Without
            // this line, a name set on an empty slot would be stored while the slot still read as
            // empty.
            p.plugin.setPlatform(p.slot);  // a name fills the slot
            if (DEBUG) p.plugin.setDebugName(v.text.c_str());
            else p.plugin.setReleaseName(v.text.c_str());
            return true;
        });
}

// Adds a list nested in the device list, so it must be called between the beginList and endList of
// the devices. The keys added before its own endList belong to a plug-in slot.
void addPluginKeys(Builder& keys) {
    ListDefinition plugins = listDefinition("plugin",
                                std::string("Plugin[platform=") + Tracker::convertPluginPlatformToString(PLATFORMS[0]) +
                                    "|" + Tracker::convertPluginPlatformToString(PLATFORMS[1]) + "]",
                                recordKeyAttribute("Device", "Plugin"), "plug-in",
                                "The device's two plug-in slots: 0 for Win32, 1 for Win64");
    // Each device has one slot per entry of PLATFORMS, filled or not. That is why the access below
    // only counts and has no add or remove: a slot is emptied by setting its platform to "none".
    plugins.fixedSize = true;
    ListAccess access;
    // Two, from the size of PLATFORMS, whichever device is asked about; neither the parts nor the
    // indices are needed.
    access.count = [](Parts&, const Indices&) { return static_cast<unsigned int>(sizeof PLATFORMS / sizeof PLATFORMS[0]); };
    keys.beginList(plugins, access);
    std::vector<std::string> names;
    for (const Platform platform : PLATFORMS) names.push_back(Tracker::convertPluginPlatformToString(platform));
    // "none" comes after the real platforms as an additional choice, the one that stands for an
    // empty slot.
    names.push_back(NONE);
    keys.add<PluginSlot>(
        choiceKey("platform", "The platform of the plug-in in the slot; none while the slot is empty", names)
            .in("", "platform"),
        [](const PluginSlot& p, Value& v) {
            // A slot counts as filled only when the record carries the slot's own platform; with
            // anything else there it reads "none".
            v = Value::ofChoice(p.plugin.getPlatform() == p.slot ? Tracker::convertPluginPlatformToString(p.slot) : NONE);
        },
        [](PluginSlot& p, const Value& v, std::string& why) {
            if (v.text == NONE) {
                // Emptying a slot replaces the whole record with a default-constructed one, so the
                // release and debug names go along with the platform.
                p.plugin = TrackerSettings::TrackerPluginInfo();
                return true;
            }
            // The slot decides the platform, so the only other text taken is the slot's own. The
            // Win64 text given to the Win32 slot, for instance, is refused with a reason in `why`,
            // and the record stays as it was.
            if (v.text != Tracker::convertPluginPlatformToString(p.slot)) {
                why = std::string("slot ") + std::to_string(static_cast<int>(p.slot)) + " holds the " +
                      Tracker::convertPluginPlatformToString(p.slot) + " plug-in (or none)";
                return false;
            }
            p.plugin.setPlatform(p.slot);
            return true;
        });
    addPluginName<true>(keys);
    addPluginName<false>(keys);
    keys.endList();
}

// How the targets of a device are counted, added to and removed from.
ListAccess targetListAccess() {
    ListAccess access;
    access.count = [](Parts& p, const Indices& parent) {
        // Starts at 0, which is also the answer if the read does not get to run the lambda.
        unsigned int count = 0;
        Records<Device>::read(p, parent, [&](const Device& d) { count = d.getNumTrackerTargetInfos(); });
        return count;
    };
    // The key that a new target is added with is its type, not its name: the text goes through
    // typeOfName, so "none" adds a target without a type.
    access.add = [](Parts& p, const Indices& parent, const Value& key, unsigned int& index, std::string& why) {
        return Records<Device>::modify(p, parent, [&](Device& d, std::string&) {
            Target target = newDeviceTarget();
            target.setType(typeOfName(key.text));
            d.addTrackerTargetInfo(target);
            // Taken after the add, with the new target as the last one: a device that had two
            // targets now counts three, and the index is 2.
            index = d.getNumTrackerTargetInfos() - 1;
            return true;
        }, why);
    };
    access.remove = [](Parts& p, const Indices& record, std::string& why) {
        return Records<Device>::modify(p, record, [&](Device& d, std::string&) {
            // The indices run from the outer list to the inner one: at(0) is the device, as in
            // deviceListAccess, and at(1) the target within it. The result of the removal is
            // passed on as the result of the change.
            return d.removeTrackerTargetInfo(record.at(1));
        }, why);
    };
    return access;
}

// Like the plug-in slots, a list inside the device list, to be added while that one is open.
// Unlike them it can grow and shrink, through targetListAccess.
void addTargetKeys(Builder& keys) {
    ListDefinition targets = listDefinition("target", "Target[N]", recordKeyAttribute("Device", "Target"), "target",
                                "The device's targets, in file order");
    keys.beginList(targets, targetListAccess());
    keys.add<Target>(textKey("name", "The target's name").in("", "name"),
                     [](const Target& t, Value& v) { v = Value::ofText(t.getName()); },
                     [](Target& t, const Value& v, std::string&) { t.setName(v.text.c_str()); return true; });
    keys.add<Target>(intKey("id", "The target's id").in("", "id"),
                     [](const Target& t, Value& v) { v = Value::ofInt(t.getId()); },
                     [](Target& t, const Value& v, std::string&) { t.setId(v.integer); return true; });
    std::vector<std::string> types;
    for (const TargetType type : TARGET_TYPES) types.push_back(Tracker::convertTargetTypeToString(type));
    KeyDefinition type = choiceKey("type", "The target's type", types).in("", "type");
    // fileTexts and choices are kept in step, entry by entry: first the three named types, then
    // one last entry for a target without a type, which the file and the key spell differently. A
    // type added to one list needs its partner at the same place in the other.
    type.fileTexts = types;
    type.fileTexts.push_back("");  // how a target without a type is written
    type.choices.push_back(NONE);
    // Both directions use the helpers that know "none", not the bare converters, so the additional
    // choice can be read and set like the named types.
    keys.add<Target>(type, [](const Target& t, Value& v) { v = Value::ofChoice(typeName(t.getType())); },
                     [](Target& t, const Value& v, std::string&) { t.setType(typeOfName(v.text)); return true; });
    addPoseKeys<Target>(keys, "target");
    keys.endList();
}

// One key of one default target: SLOT picks the type from TARGET_TYPES and DEVICE picks the
// device's name or the target's own. Both are template parameters so that the lambdas can use
// DEVICE without capturing it.
template <int SLOT, bool DEVICE>
void addDefaultName(Builder& keys) {
    const TargetType slot = TARGET_TYPES[SLOT];
    const std::string text = Tracker::convertTargetTypeToString(slot);
    // The type's text appears in lower case in the key but unchanged in the file path's filter and
    // in the description.
    KeyDefinition definition = textKey("tracker.default." + lowerCase(text) + (DEVICE ? ".device_name" : ".name"),
                        DEVICE ? "The name of the device of the default " + text + " target (saved only with its name)"
                               : "The name of the default " + text + " target (saved only with its device_name)")
                    .in("Settings/Hardware/Tracker/Default/Target[type~" + text + "]", DEVICE ? "device_name" : "name");
    // The enum's value and not SLOT, which is only a position in TARGET_TYPES; the two need not be
    // equal.
    definition.fixedIndex = static_cast<int>(slot);
    // A default target points to a device by name and to one of that device's targets by name, so
    // the target's reference also names device_name.
    if (DEVICE) definition.refers("tracker.device[N].name");
    else definition.refers("tracker.device[N].target[N].name", "device_name");
    keys.add<DefaultTarget>(
        definition,
        [](const DefaultTarget& d, Value& v) {
            v = Value::ofText(DEVICE ? d.target.getDeviceName() : d.target.getName());
        },
        [](DefaultTarget& d, const Value& v, std::string&) {
            if (DEVICE) d.target.setDeviceName(v.text.c_str());
            else d.target.setName(v.text.c_str());
            return true;
        });
}

// A default target is written only when both its names are non-empty.
void checkDroppedDefaults(ProblemFinder& finder) {
    for (const TargetType type : TARGET_TYPES) {
        Target target;
        // A type that has no default target stored is no problem and is passed over.
        if (!finder.parts().tracker().getDefaultTrackerTargetInfo(type, target)) continue;
        if (*target.getName() && *target.getDeviceName()) continue;
        const std::string text = Tracker::convertTargetTypeToString(type);
        // At least one name is empty here, so a name that is present means device_name is the
        // missing one. With both empty only "name" is reported, giving one problem per target.
        const char* missing = *target.getName() ? "device_name" : "name";
        // The key is put together the same way as in addDefaultName, so the problem names a key
        // that exists; a change to the spelling has to be made in both places.
        finder.report("tracker.default." + lowerCase(text) + "." + missing, SettingsKeys::SEVERITY_ERROR,
                      "the default " + text + " target has no " + missing + "; the next save of the tracker drops it");
    }
}

// The attribute of "Tracker" and the names of the three default targets.
void addTrackerAttributeAndDefaultKeys(Builder& keys) {
    keys.add<Tracker>(
        boolKey("tracker.tracking_server_hidden", "Whether the tracking server runs hidden")
            .in("Settings/Hardware/Tracker", "tracking_server_hidden"),
        [](const Tracker& s, Value& v) { v = Value::ofBool(s.isTrackerServerHidden()); },
        [](Tracker& s, const Value& v, std::string&) { s.setTrackerServerHidden(v.flag); return true; });
    // Template arguments must be constants, so the six combinations are written out and not looped
    // over. A further entry in TARGET_TYPES needs two more calls here.
    addDefaultName<0, false>(keys);
    addDefaultName<0, true>(keys);
    addDefaultName<1, false>(keys);
    addDefaultName<1, true>(keys);
    addDefaultName<2, false>(keys);
    addDefaultName<2, true>(keys);
}

// How the list of devices is counted, added to and removed from.
ListAccess deviceListAccess() {
    ListAccess access;
    access.count = [](Parts& p, const Indices&) { return p.tracker().getNumDevices(); };
    // A new device is added by its name; its pose, plug-ins and targets are left as a
    // default-constructed device has them. The index is that of the last device after the add.
    access.add = [](Parts& p, const Indices&, const Value& key, unsigned int& index, std::string&) {
        Device device;
        device.setName(key.text.c_str());
        p.tracker().addDevice(device);
        index = p.tracker().getNumDevices() - 1;
        return true;
    };
    access.remove = [](Parts& p, const Indices& record, std::string&) {
        return p.tracker().removeDeviceByIndex(record.at(0));
    };
    return access;
}

}  // namespace

// The order matters: the part is chosen before any key is added, and the device's own keys, its
// plug-in slots and its targets all go between beginList and endList. The two inner lists close
// themselves before this one is closed.
void addTrackerKeys(Builder& keys) {
    keys.part(SettingsBase::TYPE_TRACKER);
    addTrackerAttributeAndDefaultKeys(keys);
    ListDefinition devices = listDefinition("tracker.device", "Settings/Hardware/Tracker/Devices/Device[N]",
                                recordKeyAttribute("Devices", "Device"), "device",
                                "The tracker devices, in file order; the library finds a device by its name");
    // Devices are looked up by name, and the default targets refer to them by name too, so two
    // devices of one name could not be told apart.
    devices.uniqueKey = true;
    keys.beginList(devices, deviceListAccess());
    keys.add<Device>(textKey("name", "The device's name").in("", "name"),
                     [](const Device& d, Value& v) { v = Value::ofText(d.getName()); },
                     [](Device& d, const Value& v, std::string&) { d.setName(v.text.c_str()); return true; });
    addPoseKeys<Device>(keys, "device");
    addPluginKeys(keys);
    addTargetKeys(keys);
    keys.endList();
    keys.rebuiltOnSave("Settings/Hardware/Tracker/Default");
    keys.rebuiltOnSave("Settings/Hardware/Tracker/Devices");
    // Goes with the Default entry above: the check reports the default targets that would be
    // missing after a save for lack of one of their names.
    keys.addCheck(checkDroppedDefaults);
}

}  // namespace keys
}  // namespace internal
}  // namespace tervox
