// The records of the tracker section: devices, plug-ins and targets.
#include <tervox/TrackerSettings.h>

#include <algorithm>

#include "sections/SectionUtil.h"
#include "util/XmlText.h"

namespace tervox {
namespace internal {

namespace {

using Plugin = TrackerSettings::TrackerPluginInfo;
using Target = TrackerSettings::TrackerTargetInfo;
using Device = TrackerSettings::TrackerDeviceInfo;

// Characters the file cannot hold are dropped.
void setText(std::string& field, const char* text) {
    // Null leaves the field as it was, so the setters that come through here cannot clear a name
    // by passing null.
    if (text) assignXmlText(field, text);
}

// Serves setters and getters alike, with source and destination swapped. A null on either side
// copies nothing, so a getter's buffer then keeps what it held. A buffer that is given must hold
// count floats: 3 for a position, 9 for a rotation.
void copyFloats(const float* from, float* to, int count) {
    if (from && to) std::copy(from, from + count, to);
}

// Row-major 4x4: the rotation in the upper left 3x3, the position in the last column.
void poseToTransform(const float position[3], const float rotation[9], float* matrix) {
    if (!matrix) return;
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The identity goes in first because the loop stops after the third row: the bottom row 0, 0,
    // 0, 1 comes from here alone.
    std::copy(identity, identity + 16, matrix);
    for (int r = 0; r < 3; ++r) {
        // For r = 1 and c = 2, rotation[5] lands in matrix[6]; position[1] then closes that row in
        // matrix[7].
        for (int c = 0; c < 3; ++c) matrix[4 * r + c] = rotation[3 * r + c];
        matrix[4 * r + 3] = position[r];
    }
}

// Tells whether a platform may be used as an index into a device's plugins.
// TRACKER_PLUGIN_PLATFORM_NONE fails, as does a number outside the enumeration, so code that takes
// a platform from a caller asks here before it indexes.
bool isSlot(TrackerSettings::TrackerPluginPlatform platform) {
    return platform == TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN32 ||
           platform == TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN64;
}

}  // namespace

// Plug-in

TrackerSettings::TrackerPluginInfo::TrackerPluginInfo() : platform(TRACKER_PLUGIN_PLATFORM_NONE) {}
TrackerSettings::TrackerPluginInfo::~TrackerPluginInfo() = default;
TrackerSettings::TrackerPluginInfo::TrackerPluginInfo(const TrackerPluginInfo&) = default;
Plugin& TrackerSettings::TrackerPluginInfo::operator=(const TrackerPluginInfo&) = default;
// The noexcept matters for lists of records: a growing std::vector moves copyable elements only
// when the move cannot throw, and copies them otherwise.
TrackerSettings::TrackerPluginInfo::TrackerPluginInfo(TrackerPluginInfo&&) noexcept = default;
Plugin& TrackerSettings::TrackerPluginInfo::operator=(TrackerPluginInfo&&) noexcept = default;

void TrackerSettings::TrackerPluginInfo::setDebugName(const char* text) { setText(debugName, text); }
void TrackerSettings::TrackerPluginInfo::setReleaseName(const char* text) { setText(releaseName, text); }

// Target

TrackerSettings::TrackerTargetInfo::TrackerTargetInfo() : id(-1), type(TRACKER_TARGET_TYPE_NONE) {
    // Gives the pose its starting values, so that a target nobody has placed can still be read,
    // written and turned into a matrix.
    section::resetPose(position, rotation);
}
TrackerSettings::TrackerTargetInfo::~TrackerTargetInfo() = default;
TrackerSettings::TrackerTargetInfo::TrackerTargetInfo(const TrackerTargetInfo&) = default;
Target& TrackerSettings::TrackerTargetInfo::operator=(const TrackerTargetInfo&) = default;
TrackerSettings::TrackerTargetInfo::TrackerTargetInfo(TrackerTargetInfo&&) noexcept = default;
Target& TrackerSettings::TrackerTargetInfo::operator=(TrackerTargetInfo&&) noexcept = default;

void TrackerSettings::TrackerTargetInfo::setName(const char* text) { setText(name, text); }
void TrackerSettings::TrackerTargetInfo::setDeviceName(const char* text) { setText(deviceName, text); }
void TrackerSettings::TrackerTargetInfo::setPosition(const float* values) { copyFloats(values, position, 3); }
void TrackerSettings::TrackerTargetInfo::getPosition(float* values) const { copyFloats(position, values, 3); }
// Takes nine floats row by row, the layout poseToTransform reads. They are stored as given, with
// no check that they form a rotation.
void TrackerSettings::TrackerTargetInfo::setRotation(const float* values) { copyFloats(values, rotation, 9); }
void TrackerSettings::TrackerTargetInfo::getRotation(float* values) const { copyFloats(rotation, values, 9); }
// The matrix needs room for 16 floats. It is built from the two pose fields on each call, so there
// is no stored matrix to keep in step with the setters.
void TrackerSettings::TrackerTargetInfo::getTransform(float* matrix) const {
    poseToTransform(position, rotation, matrix);
}

// Device

TrackerSettings::TrackerDeviceInfo::TrackerDeviceInfo() { section::resetPose(position, rotation); }
TrackerSettings::TrackerDeviceInfo::~TrackerDeviceInfo() = default;
TrackerSettings::TrackerDeviceInfo::TrackerDeviceInfo(const TrackerDeviceInfo&) = default;
Device& TrackerSettings::TrackerDeviceInfo::operator=(const TrackerDeviceInfo&) = default;
TrackerSettings::TrackerDeviceInfo::TrackerDeviceInfo(TrackerDeviceInfo&&) noexcept = default;
Device& TrackerSettings::TrackerDeviceInfo::operator=(TrackerDeviceInfo&&) noexcept = default;

void TrackerSettings::TrackerDeviceInfo::setName(const char* text) { setText(name, text); }
void TrackerSettings::TrackerDeviceInfo::setPosition(const float* values) { copyFloats(values, position, 3); }
void TrackerSettings::TrackerDeviceInfo::getPosition(float* values) const { copyFloats(position, values, 3); }
void TrackerSettings::TrackerDeviceInfo::setRotation(const float* values) { copyFloats(values, rotation, 9); }
void TrackerSettings::TrackerDeviceInfo::getRotation(float* values) const { copyFloats(rotation, values, 9); }
void TrackerSettings::TrackerDeviceInfo::getTransform(float* matrix) const {
    poseToTransform(position, rotation, matrix);
}

// The plug-in's own platform picks the slot, and an earlier plug-in there is replaced. One without
// a slot is ignored, with no sign to the caller.
void TrackerSettings::TrackerDeviceInfo::setTrackerPluginInfo(const TrackerPluginInfo& plugin) {
    if (isSlot(plugin.getPlatform())) plugins[plugin.getPlatform()] = plugin;
}

const Plugin& TrackerSettings::TrackerDeviceInfo::getTrackerPluginInfo(
    TrackerPluginPlatform platform) const {
    static const TrackerPluginInfo none;
    // Both operands are const objects that outlive the call, so the result refers to the slot
    // itself or to the shared empty record, never to a temporary. An unfilled slot looks like the
    // empty record: its platform is TRACKER_PLUGIN_PLATFORM_NONE.
    return isSlot(platform) ? plugins[platform] : none;
}

void TrackerSettings::TrackerDeviceInfo::removeTrackerPluginInfo(TrackerPluginPlatform platform) {
    if (isSlot(platform)) plugins[platform] = TrackerPluginInfo();
}

const char* TrackerSettings::TrackerDeviceInfo::getPluginName() const {
    return plugins[TRACKER_PLUGIN_PLATFORM_WIN32].getReleaseName();
}

void TrackerSettings::TrackerDeviceInfo::addTrackerTargetInfo(const TrackerTargetInfo& target) {
    targets.push_back(target);
}

// The reference points into the list, so use it before the targets are changed. An index past the
// end gives a shared empty record, recognisable by its id of -1.
const Target& TrackerSettings::TrackerDeviceInfo::getTrackerTargetInfo(unsigned int index) const {
    static const TrackerTargetInfo none;
    return index < targets.size() ? targets[index] : none;
}

unsigned int TrackerSettings::TrackerDeviceInfo::getNumTrackerTargetInfos() const {
    return static_cast<unsigned int>(targets.size());
}

bool TrackerSettings::TrackerDeviceInfo::setTrackerTargetInfo(unsigned int index,
                                                              const TrackerTargetInfo& target) {
    if (index >= targets.size()) return false;
    targets[index] = target;
    return true;
}

bool TrackerSettings::TrackerDeviceInfo::removeTrackerTargetInfo(unsigned int index) {
    if (index >= targets.size()) return false;
    // Later targets move down by one: after removing index 0 of three, the old 1 and 2 are found
    // at 0 and 1.
    targets.erase(targets.begin() + index);
    return true;
}

void TrackerSettings::TrackerDeviceInfo::removeAllTrackerTargetInfos() { targets.clear(); }

}  // namespace internal
}  // namespace tervox
