// The tracker section: "Settings"/"Hardware"/"Tracker" with its "Default" targets and its
// "Devices".
#include <tervox/TrackerSettings.h>

#include <cstring>
#include <string>
#include <utility>

#include <tinyxml.h>

#include <tervox/TiXmlUtil.h>

#include "sections/RecordIndex.h"
#include "sections/SectionUtil.h"
#include "util/ElementReader.h"
#include "util/ValueText.h"

namespace tervox {
namespace internal {

namespace {

// The section's element, from the document down.
const std::initializer_list<const char*> TRACKER_PATH = {"Settings", "Hardware", "Tracker"};

// Both directions of the platform conversion use this table. TRACKER_PLUGIN_PLATFORM_NONE has no
// row, so it is written as an empty text, and a text without a row reads back as NONE.
const section::EnumText<TrackerSettings::TrackerPluginPlatform> PLATFORM_TEXTS[] = {
    {TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN32, "Win32"},
    {TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN64, "Win64"},
};

// These texts serve the default slots as well as the targets of a device. Changing one changes
// what existing files mean, since a text that no longer matches reads as TRACKER_TARGET_TYPE_NONE.
const section::EnumText<TrackerSettings::TrackerTargetType> TARGET_TYPE_TEXTS[] = {
    {TrackerSettings::TRACKER_TARGET_TYPE_HEAD, "HEAD"},
    {TrackerSettings::TRACKER_TARGET_TYPE_PRIMARY, "PRIMARY"},
    {TrackerSettings::TRACKER_TARGET_TYPE_SECONDARY, "SECONDARY"},
};

// Bounds the slot check, the loop of the writer and its local index array. It must not exceed the
// length of defaultTargets, which is indexed with numbers below it.
const int DEFAULT_TARGET_COUNT = 3;

// The key of the name index over `devices`. Each call to firstPositions passes this same function,
// so that updates and lookups agree on what a device is called.
std::string nameOf(const TrackerSettings::TrackerDeviceInfo& device) { return device.getName(); }

// A target type doubles as the index into defaultTargets, so a type that comes from a caller or a
// file must pass this check before it is used there. With three slots, 2 passes and 3 does not.
bool isDefaultSlot(TrackerSettings::TrackerTargetType type) {
    return type >= 0 && type < DEFAULT_TARGET_COUNT;
}

// The pose of a device or a target from its "Position" and "Rotation" elements, read
// over 0, 0, 0 and the identity.
template <typename Record>
void readRecordPose(const TiXmlElement* positionElement, const TiXmlElement* rotationElement,
                    Record& record) {
    // The arrays need no initial values: readPose fills them completely, with its defaults where
    // the elements say nothing. The record's earlier pose is therefore always replaced as a whole.
    float position[3];
    float rotation[9];
    section::readPose(positionElement, rotationElement, position, rotation);
    record.setPosition(position);
    record.setRotation(rotation);
}

// Must be called after the owner's attributes and before its later children, because the
// ElementWriter only moves forward. False means that the owner does not hold the pose in the
// expected place or form, and the caller has to rebuild it.
template <typename Record>
bool writeRecordPose(section::ElementWriter& owner, const Record& record) {
    float position[3];
    float rotation[9];
    record.getPosition(position);
    record.getRotation(rotation);
    return section::writePose(owner, position, rotation);
}

}  // namespace

// Nothing is read here; the section holds these starting values until load() is called.
TrackerSettings::TrackerSettings(TiXmlDocument* document)
    : SettingsBase(document), trackerServerHidden(false) {}

TrackerSettings::~TrackerSettings() = default;
TrackerSettings::TrackerSettings(const TrackerSettings&) = default;
TrackerSettings& TrackerSettings::operator=(const TrackerSettings&) = default;

bool TrackerSettings::load() {
    section::noteLoaded(document, TYPE_TRACKER, this);
    // The first load adds to what the host set up before it; a repeated one reads the
    // file afresh instead of appending it a second time. A first load that found no
    // element counts: what the host added since is in the document a later load reads
    // (a save's merge reloads from it), and would otherwise be there twice.
    const bool afresh = loadedBefore;
    loadedBefore = true;
    TiXmlElement* tracker = section::findElement(document, TRACKER_PATH);
    // On this path the slots, the devices and the dirty flag keep their values; only lastError
    // tells the caller why.
    if (!tracker) return section::noSection(lastError, "Settings/Hardware/Tracker");

    if (afresh) {
        // The reader overwrites only what a "Target" element supplies, so without this reset a
        // slot whose element has gone from the file would keep its old names and type.
        for (TrackerTargetInfo& slot : defaultTargets) slot = TrackerTargetInfo();
        devices.clear();
    }

    TiXmlUtil::getAttribute(tracker, "tracking_server_hidden", trackerServerHidden);

    if (TiXmlElement* defaults = tracker->FirstChildElement("Default")) {
        // Two elements of the same type land in the same slot. The later one wins for each name it
        // has, and a name it lacks stays as the earlier one set it.
        for (TiXmlElement* target = defaults->FirstChildElement("Target"); target;
             target = target->NextSiblingElement("Target"))
            readDefaultTrackerTarget(target, target->Attribute("type"));
    }
    // The devices are appended, so on a first load those the host added come before those of the
    // file. Without a "Devices" element nothing is appended and the load still succeeds.
    section::readRecords(tracker->FirstChildElement("Devices"), "Device", devices,
                         [this](TiXmlElement* element, TrackerDeviceInfo& device) {
                             readTrackerDevice(element, device);
                         });
    // Has to follow the reading, since the whole list may have changed and positions noted for the
    // old list no longer hold.
    section::firstPositions(devicePositions, devicePositionsStale, devices, nameOf).replaced();
    lastError.clear();
    dirty = false;
    return true;
}

// Writes into the document it is given, not into the member `document`: saveSection also runs it
// on a temporary section and on whatever document the merge hands over. It must therefore depend
// on nothing but the section's values and `target`.
void TrackerSettings::writeInto(TiXmlDocument* target) const {
    TiXmlElement* tracker =
        section::getOrCreateElement(target, TRACKER_PATH);
    if (!tracker) return;
    TiXmlUtil::setAttribute(tracker, "tracking_server_hidden", trackerServerHidden);

    writeDefaultTrackerTargets(TiXmlUtil::getChildElement(tracker, "Default", true));

    TiXmlElement* list = TiXmlUtil::getChildElement(tracker, "Devices", true);
    // Children and devices are paired by position, not by name. With three "Device" children and
    // two devices, the first two are rewritten in place if their form fits, and the third is
    // removed.
    section::writeRecords(list, "Device", devices.size(), [this](TiXmlElement* element, std::size_t i) {
        return writeTrackerDevice(element, devices[i]);
    });
}

// The dirty flag is cleared only after the file is written, so a failed save leaves it as it was.
// A merge may call load() on this object, so device indexes obtained before a save may not fit
// afterwards.
bool TrackerSettings::save() {
    if (!section::saveSection(*this, TYPE_TRACKER, TRACKER_PATH, &TrackerSettings::writeInto, document,
                              lastError))
        return false;
    dirty = false;
    return true;
}

// There is no default source for this section: the call changes nothing and reports failure.
bool TrackerSettings::loadFromDefault() { return false; }

// A type without a slot is ignored silently. The slot is chosen by `type` alone, and the type
// stored inside `target` is kept as given, which matters to getDefaultTrackerTargetInfo.
void TrackerSettings::setDefaultTargetInfo(TrackerTargetType type, const TrackerTargetInfo& target) {
    if (!isDefaultSlot(type)) return;
    defaultTargets[type] = target;
    section::noteSet(document, TYPE_TRACKER, this);  // the dirty flag stays as it was
}

void TrackerSettings::setTrackerServerHidden(bool hidden) {
    trackerServerHidden = hidden;
    section::noteSet(document, TYPE_TRACKER, this);  // the dirty flag stays as it was
}

bool TrackerSettings::getDefaultTrackerTargetInfo(TrackerTargetType type,
                                                  TrackerTargetInfo& target) const {
    if (!isDefaultSlot(type)) return false;
    const TrackerTargetInfo& slot = defaultTargets[type];
    // A slot whose own type is NONE counts as empty, whatever names it holds; `target` is then
    // left untouched.
    if (slot.getType() == TRACKER_TARGET_TYPE_NONE) return false;
    target = slot;
    return true;
}

unsigned int TrackerSettings::getNumDevices() const {
    return static_cast<unsigned int>(devices.size());
}

bool TrackerSettings::getDeviceByIndex(unsigned int index, TrackerDeviceInfo& device) const {
    if (index >= devices.size()) return false;
    device = devices[index];
    return true;
}

bool TrackerSettings::getDevice(const char* name, TrackerDeviceInfo& device) const {
    const int index = findDeviceIndex(name);
    // The sign is tested before the cast, as -1 would otherwise become a very large unsigned
    // index.
    return index >= 0 && getDeviceByIndex(static_cast<unsigned int>(index), device);
}

// Names are not checked for duplicates: a device with a name already in the list is added as a
// further record.
bool TrackerSettings::addDevice(const TrackerDeviceInfo& device) {
    devices.push_back(device);
    section::firstPositions(devicePositions, devicePositionsStale, devices, nameOf).appended();
    dirty = true;
    return true;
}

bool TrackerSettings::updateDevice(const char* name, const TrackerDeviceInfo&) {
    if (!name) return false;
    dirty = true;
    return true;
}

bool TrackerSettings::removeDeviceByIndex(unsigned int index) {
    if (index >= devices.size()) return false;
    // The index is told before the erase, while the device is still in the list at that position;
    // addDevice does the reverse and reports after the push.
    section::firstPositions(devicePositions, devicePositionsStale, devices, nameOf).erasing(index);
    // Later devices move down by one: after removing index 1 of four, the former index 2 is 1. A
    // loop that removes by index should run from the end.
    devices.erase(devices.begin() + index);
    dirty = true;
    return true;
}

// Removes at most one device per call, so others of the same name stay.
bool TrackerSettings::removeDevice(const char* name) {
    const int index = findDeviceIndex(name);
    return index >= 0 && removeDeviceByIndex(static_cast<unsigned int>(index));
}

bool TrackerSettings::setDeviceByIndex(unsigned int index, const TrackerDeviceInfo& device) {
    if (index >= devices.size()) return false;
    // The new device may carry another name, so the index gets that name before the old record is
    // overwritten.
    section::firstPositions(devicePositions, devicePositionsStale, devices, nameOf)
        .replacing(index, device.getName());
    devices[index] = device;
    dirty = true;
    return true;
}

// getDevice and removeDevice both look names up here and take any negative result as not found.
int TrackerSettings::findDeviceIndex(const char* name) const {
    if (!name) return -1;
    return static_cast<int>(
        section::firstPositions(devicePositions, devicePositionsStale, devices, nameOf).find(name));
}

// "Default"/"Target": type, name, device_name. Only the three type texts name a slot.
void TrackerSettings::readDefaultTrackerTarget(TiXmlElement* element, const char* typeText) {
    if (!element) return;
    // The comparison is exact, so "head" or a missing type gives NONE and the element is skipped.
    const TrackerTargetType type = convertStringToTargetType(typeText);
    if (!isDefaultSlot(type)) return;
    TrackerTargetInfo& slot = defaultTargets[type];
    AttributeReader attributes(element);
    attributes.text("type");  // read by the caller: passed over
    if (const char* name = attributes.text("name")) slot.setName(name);
    if (const char* deviceName = attributes.text("device_name")) slot.setDeviceName(deviceName);
    // Set even when both names are missing, so the slot then counts as filled for
    // getDefaultTrackerTargetInfo, though the writer would leave it out.
    slot.setType(type);
}

// A slot is written, under the type of its index, when both its names are non-empty; the
// element's children are then exactly those targets, in the order of the slots.
void TrackerSettings::writeDefaultTrackerTargets(TiXmlElement* element) const {
    // Maps the position of a child to its slot. If only slots 0 and 2 have both names, it holds 0,
    // 2 and count is 2, so child 1 is written from slot 2.
    int written[DEFAULT_TARGET_COUNT];
    std::size_t count = 0;
    for (int index = 0; index < DEFAULT_TARGET_COUNT; ++index) {
        const TrackerTargetInfo& slot = defaultTargets[index];
        if (*slot.getName() && *slot.getDeviceName()) written[count++] = index;
    }
    section::writeRecords(element, "Target", count, [this, &written](TiXmlElement* target, std::size_t i) {
        const TrackerTargetInfo& slot = defaultTargets[written[i]];
        section::ElementWriter out(target);
        // The type comes from the slot's index rather than from slot.getType(), so the next load
        // puts the target back into the same slot.
        out.text("type", convertTargetTypeToString(static_cast<TrackerTargetType>(written[i])))
            .text("name", slot.getName())
            .text("device_name", slot.getDeviceName());
        return out.done();
    });
}

// "Device": name; children "Position", "Rotation", "Plugin"..., "Target"..., read in one
// walk: the first "Position" and "Rotation" give the pose, every "Plugin" and every
// "Target" is read in document order. Other children are passed over.
void TrackerSettings::readTrackerDevice(TiXmlElement* element, TrackerDeviceInfo& device) const {
    if (!element) return;
    if (const char* name = element->Attribute("name")) device.setName(name);
    const TiXmlElement* position = nullptr;
    const TiXmlElement* rotation = nullptr;
    // Targets are appended during the walk, so any the record already holds must go first.
    device.removeAllTrackerTargetInfos();
    for (TiXmlNode* node = element->FirstChild(); node; node = node->NextSibling()) {
        TiXmlElement* child = node->ToElement();
        if (!child) continue;
        const char* name = child->Value();
        if (sameName(name, "Target")) {
            TrackerTargetInfo target;
            readTrackerTarget(child, target);
            device.addTrackerTargetInfo(target);
        } else if (sameName(name, "Plugin")) {
            TrackerPluginInfo plugin;
            readTrackerPlugin(child, plugin);
            device.setTrackerPluginInfo(plugin);  // one naming no platform fills no slot
        } else if (!position && sameName(name, "Position")) {
            position = child;
        } else if (!rotation && sameName(name, "Rotation")) {
            rotation = child;
        }
    }
    // Done after the walk because the two elements may stand anywhere among the children.
    readRecordPose(position, rotation, device);
}

// The order here is the form of a "Device" element: name, pose, two plugins, targets. An element
// with a "Plugin" ahead of its "Position" can be read, but makes this return false, and
// writeRecords then builds it anew.
bool TrackerSettings::writeTrackerDevice(TiXmlElement* element,
                                         const TrackerDeviceInfo& device) const {
    section::ElementWriter out(element);
    out.text("name", device.getName());
    bool ok = writeRecordPose(out, device);
    // Both platforms are written for each device, which keeps the number of "Plugin" children
    // fixed. A misfit inside a child is known only from that child's result, so `ok` must carry
    // it. A missing child gives null, which the nested writer accepts as done; that case shows up
    // in out.done().
    for (TrackerPluginPlatform platform : {TRACKER_PLUGIN_PLATFORM_WIN32, TRACKER_PLUGIN_PLATFORM_WIN64})
        ok = writeTrackerPlugin(out.child("Plugin"), device.getTrackerPluginInfo(platform)) && ok;
    // If the device has gained a target, child() finds none and stops the writer; if it has lost
    // one, the leftover child makes out.done() false. Either way the element is rebuilt.
    for (unsigned int i = 0; i < device.getNumTrackerTargetInfos(); ++i)
        ok = writeTrackerTarget(out.child("Target"), device.getTrackerTargetInfo(i)) && ok;
    return ok && out.done();
}

// "Plugin": platform, debug_name, release_name.
void TrackerSettings::readTrackerPlugin(TiXmlElement* element, TrackerPluginInfo& plugin) const {
    if (!element) return;
    AttributeReader attributes(element);
    plugin.setPlatform(converStringToPluginPlatform(attributes.text("platform")));
    if (const char* debugName = attributes.text("debug_name")) plugin.setDebugName(debugName);
    if (const char* releaseName = attributes.text("release_name")) plugin.setReleaseName(releaseName);
}

bool TrackerSettings::writeTrackerPlugin(TiXmlElement* element,
                                         const TrackerPluginInfo& plugin) const {
    section::ElementWriter out(element);
    out.text("platform", convertPluginPlatformToString(plugin.getPlatform()))
        .text("debug_name", plugin.getDebugName())
        .text("release_name", plugin.getReleaseName());
    return out.done();
}

// "Device"/"Target": name, id, type; children "Position", "Rotation". No device name.
void TrackerSettings::readTrackerTarget(TiXmlElement* element, TrackerTargetInfo& target) const {
    if (!element) return;
    AttributeReader attributes(element);
    if (const char* name = attributes.text("name")) target.setName(name);
    // Gives setId a defined value when readInt stores nothing.
    int id = 0;
    readInt(attributes.text("id"), id);
    target.setId(id);
    // Unlike a default target, one with an unknown type is not dropped: it stays in the device
    // with type NONE.
    target.setType(convertStringToTargetType(attributes.text("type")));
    ChildReader children(element);
    // Fetched in its own statement because C++ leaves the order in which arguments are evaluated
    // open, and this keeps "Position" requested before "Rotation".
    const TiXmlElement* position = children.element("Position");
    readRecordPose(position, children.element("Rotation"), target);
}

bool TrackerSettings::writeTrackerTarget(TiXmlElement* element,
                                         const TrackerTargetInfo& target) const {
    section::ElementWriter out(element);
    out.text("name", target.getName())
        .integer("id", target.getId())
        .text("type", convertTargetTypeToString(target.getType()));
    // The pose has to be written before done() is asked, which otherwise takes the "Position" of
    // an existing element for a leftover child.
    const bool pose = writeRecordPose(out, target);
    return pose && out.done();
}

const char* TrackerSettings::convertPluginPlatformToString(TrackerPluginPlatform platform) {
    return section::enumToText(PLATFORM_TEXTS, platform, "");
}

TrackerSettings::TrackerPluginPlatform TrackerSettings::converStringToPluginPlatform(const char* text) {
    return section::textToEnum(PLATFORM_TEXTS, text, section::TextCase::EXACT,
                               TRACKER_PLUGIN_PLATFORM_NONE);
}

// Never returns null, so the result can go straight to ElementWriter::text.
const char* TrackerSettings::convertTargetTypeToString(TrackerTargetType type) {
    return section::enumToText(TARGET_TYPE_TEXTS, type, "");
}

TrackerSettings::TrackerTargetType TrackerSettings::convertStringToTargetType(const char* text) {
    return section::textToEnum(TARGET_TYPE_TEXTS, text, section::TextCase::EXACT,
                               TRACKER_TARGET_TYPE_NONE);
}

}  // namespace internal
}  // namespace tervox
