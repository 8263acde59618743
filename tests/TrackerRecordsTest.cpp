// The records of the tracker section: plug-ins, targets and devices as plain values.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <tervox/TrackerSettings.h>

namespace tervox {
namespace internal {
namespace {

using Plugin = TrackerSettings::TrackerPluginInfo;
using Target = TrackerSettings::TrackerTargetInfo;
using Device = TrackerSettings::TrackerDeviceInfo;

// Both neutral values are compared as whole vectors, so a test fails on a wrong element as well as
// on a wrong length.
const std::vector<float> ZERO = {0, 0, 0};
// The 3x3 unit matrix row by row; its ones stand at indexes 0, 4 and 8.
const std::vector<float> IDENTITY = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Reads a position through the record's getter into a buffer prefilled with -99. A getter that
// writes too little then shows up: one that writes nothing gives {-99, -99, -99}, which differs
// from ZERO, where a zeroed buffer would hide the mistake.
template <typename Record>
std::vector<float> positionOf(const Record& record) {
    std::vector<float> values(3, -99.0f);
    record.getPosition(values.data());
    return values;
}

// Same scheme for the nine rotation elements, so an element left unwritten reads -99 instead of a
// plausible 0.
template <typename Record>
std::vector<float> rotationOf(const Record& record) {
    std::vector<float> values(9, -99.0f);
    record.getRotation(values.data());
    return values;
}

// Same scheme for the sixteen transform elements. The constant last row 0 0 0 1 must be written by
// the getter too, or it would stay at -99.
template <typename Record>
std::vector<float> transformOf(const Record& record) {
    std::vector<float> values(16, -99.0f);
    record.getTransform(values.data());
    return values;
}

// Fills a new plug-in through its setters. Because those ignore null, a null argument leaves that
// name empty, which one test below relies on.
Plugin makePlugin(TrackerSettings::TrackerPluginPlatform platform, const char* debug,
                  const char* release) {
    Plugin plugin;
    plugin.setPlatform(platform);
    plugin.setDebugName(debug);
    plugin.setReleaseName(release);
    return plugin;
}

// Sets the name and the id only; type, device name and pose stay as in a new target.
Target makeTarget(const char* name, int id) {
    Target target;
    target.setName(name);
    target.setId(id);
    return target;
}

TEST(TrackerPluginInfo, NewPluginHasNoPlatformAndEmptyNames) {
    Plugin plugin;
    EXPECT_EQ(plugin.getPlatform(), TrackerSettings::TRACKER_PLUGIN_PLATFORM_NONE);
    EXPECT_STREQ(plugin.getDebugName(), "");
    EXPECT_STREQ(plugin.getReleaseName(), "");
}

TEST(TrackerTargetInfo, NewTargetHasNoIdNoTypeAndTheNeutralPose) {
    Target target;
    EXPECT_STREQ(target.getName(), "");
    EXPECT_STREQ(target.getDeviceName(), "");
    // The id -1 of a new target also serves further down to recognise the empty target handed out
    // for an index past the end.
    EXPECT_EQ(target.getId(), -1);
    EXPECT_EQ(target.getType(), TrackerSettings::TRACKER_TARGET_TYPE_NONE);
    EXPECT_EQ(positionOf(target), ZERO);
    EXPECT_EQ(rotationOf(target), IDENTITY);
}

TEST(TrackerDeviceInfo, NewDeviceHasEmptySlotsNoTargetsAndTheNeutralPose) {
    Device device;
    EXPECT_STREQ(device.getName(), "");
    EXPECT_STREQ(device.getPluginName(), "");
    EXPECT_EQ(device.getNumTrackerTargetInfos(), 0u);
    EXPECT_EQ(positionOf(device), ZERO);
    EXPECT_EQ(rotationOf(device), IDENTITY);
    // An unfilled slot is still readable: the getter returns a record whose platform is NONE, so
    // callers test the platform and not the existence of a record.
    for (auto platform : {TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN32,
                          TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN64}) {
        EXPECT_EQ(device.getTrackerPluginInfo(platform).getPlatform(),
                  TrackerSettings::TRACKER_PLUGIN_PLATFORM_NONE);
    }
}

// Every text setter of the three records: null keeps the text, empty empties it.
TEST(TrackerRecords, NullTextIsIgnoredAndEmptyTextEmpties) {
    // One setter paired with its getter. The lambdas capture the three records by reference, so
    // the records must be declared before the rows and outlive them.
    struct Row {
        const char* field;
        std::function<void(const char*)> set;
        std::function<const char*()> get;
    };
    Plugin plugin;
    Target target;
    Device device;
    const std::vector<Row> rows = {
        {"plugin debug", [&](const char* t) { plugin.setDebugName(t); }, [&] { return plugin.getDebugName(); }},
        {"plugin release", [&](const char* t) { plugin.setReleaseName(t); }, [&] { return plugin.getReleaseName(); }},
        {"target name", [&](const char* t) { target.setName(t); }, [&] { return target.getName(); }},
        {"target device", [&](const char* t) { target.setDeviceName(t); }, [&] { return target.getDeviceName(); }},
        {"device name", [&](const char* t) { device.setName(t); }, [&] { return device.getName(); }},
    };
    for (const Row& row : rows) {
        // A text has to be in place first; on a new record, null being ignored and null emptying
        // the text would look the same.
        row.set("abc");
        row.set(nullptr);
        EXPECT_STREQ(row.get(), "abc") << row.field;
        row.set("");
        EXPECT_STREQ(row.get(), "") << row.field;
    }
}

// The records keep whatever number they are given. Ranges matter only where a number picks a slot,
// which the tests of the device's plug-in slots cover.
TEST(TrackerRecords, EnumerationsAndIdsAreStoredWithoutATest) {
    Target target;
    target.setType(static_cast<TrackerSettings::TrackerTargetType>(7));
    target.setId(-12345);
    EXPECT_EQ(static_cast<int>(target.getType()), 7);
    EXPECT_EQ(target.getId(), -12345);
    Plugin plugin;
    plugin.setPlatform(static_cast<TrackerSettings::TrackerPluginPlatform>(-40));
    EXPECT_EQ(static_cast<int>(plugin.getPlatform()), -40);
}

TEST(TrackerRecords, PoseIsCopiedAsItStandsAndNullPointersDoNothing) {
    const float position[3] = {1.5f, -2.0f, 1e-7f};
    const float rotation[9] = {0, 0, 0, 0, 0, 0, 0, 0, 5};  // nothing is normalised
    Target target;
    target.setPosition(position);
    target.setRotation(rotation);
    // The null calls follow the real values, so a null setter that reset the pose would be caught
    // by the two comparisons below.
    target.setPosition(nullptr);
    target.setRotation(nullptr);
    // These getters have nowhere to write; the test is that they return without touching memory.
    target.getPosition(nullptr);
    target.getRotation(nullptr);
    target.getTransform(nullptr);
    // The comparison is exact, so even 1e-7f must come back unrounded.
    EXPECT_EQ(positionOf(target), std::vector<float>(position, position + 3));
    EXPECT_EQ(rotationOf(target), std::vector<float>(rotation, rotation + 9));
}

// getTransform of targets and devices: rotation upper left, position in the last column.
TEST(TrackerRecords, TransformPlacesRotationAndPositionRowMajor) {
    // One pose and the sixteen numbers expected from it, in row order.
    struct Row {
        std::vector<float> position, rotation, transform;
    };
    // The second row uses nine different rotation values, so a transposed result would be seen:
    // index 1 must hold 2, where a transposed matrix has 4. The identity in the first row could
    // not show that.
    const std::vector<Row> rows = {
        {{1, 2, 3}, IDENTITY, {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}},
        {{10, 20, 30}, {1, 2, 3, 4, 5, 6, 7, 8, 9},
         {1, 2, 3, 10, 4, 5, 6, 20, 7, 8, 9, 30, 0, 0, 0, 1}},
    };
    for (const Row& row : rows) {
        // Targets and devices run through the same rows, since both must lay out the matrix alike.
        Target target;
        target.setPosition(row.position.data());
        target.setRotation(row.rotation.data());
        EXPECT_EQ(transformOf(target), row.transform) << "target, x = " << row.position[0];
        Device device;
        device.setPosition(row.position.data());
        device.setRotation(row.rotation.data());
        EXPECT_EQ(transformOf(device), row.transform) << "device, x = " << row.position[0];
    }
}

TEST(TrackerDeviceInfo, PluginGoesToTheSlotOfItsPlatform) {
    Device device;
    device.setTrackerPluginInfo(makePlugin(TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN64, "bd", "b"));
    // This reference is kept while the other slot is set twice and is read again at the end.
    // Filling one slot must therefore neither move nor change the other.
    const Plugin& win64 = device.getTrackerPluginInfo(TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN64);
    EXPECT_EQ(win64.getPlatform(), TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN64);
    EXPECT_STREQ(win64.getReleaseName(), "b");
    EXPECT_STREQ(device.getPluginName(), "");  // the WIN32 slot's release name only

    device.setTrackerPluginInfo(makePlugin(TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN32, "ad", "a"));
    EXPECT_STREQ(device.getPluginName(), "a");

    // A second WIN32 plug-in replaces the first whole, names included.
    device.setTrackerPluginInfo(makePlugin(TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN32, nullptr, "c"));
    // The second WIN32 plug-in was built with a null debug name, so its own name is empty. If
    // slots were merged field by field, the old "ad" would still be here.
    const Plugin& win32 = device.getTrackerPluginInfo(TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN32);
    EXPECT_STREQ(win32.getDebugName(), "");
    EXPECT_STREQ(win32.getReleaseName(), "c");
    EXPECT_STREQ(device.getPluginName(), "c");
    EXPECT_STREQ(win64.getReleaseName(), "b");
}

TEST(TrackerDeviceInfo, PlatformOutsideTheSlotsNeitherStoresNorReadsOutside) {
    Device device;
    device.setTrackerPluginInfo(makePlugin(TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN32, "d", "r"));
    // The slots are 0 for WIN32 and 1 for WIN64, so 2 is the first number past them and -1 the
    // first before them.
    for (int platform : {-1, 2, 7, -1000}) {
        const auto value = static_cast<TrackerSettings::TrackerPluginPlatform>(platform);
        device.setTrackerPluginInfo(makePlugin(value, "x", "y"));
        // For a platform without a slot the getter still returns a usable reference, to a record
        // with no platform and empty names.
        const Plugin& none = device.getTrackerPluginInfo(value);
        EXPECT_EQ(none.getPlatform(), TrackerSettings::TRACKER_PLUGIN_PLATFORM_NONE) << platform;
        EXPECT_STREQ(none.getReleaseName(), "") << platform;
    }
    // The WIN32 plug-in stored first and the unfilled WIN64 slot must both have survived the four
    // refused writes.
    EXPECT_STREQ(device.getPluginName(), "r");
    EXPECT_EQ(device.getTrackerPluginInfo(TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN64).getPlatform(),
              TrackerSettings::TRACKER_PLUGIN_PLATFORM_NONE);
}

TEST(TrackerDeviceInfo, TargetsKeepTheirOrderAndDuplicates) {
    Device device;
    // Clearing a list that is already empty is allowed and leaves the count at 0.
    device.removeAllTrackerTargetInfos();
    EXPECT_EQ(device.getNumTrackerTargetInfos(), 0u);
    const Target a = makeTarget("a", 1);
    device.addTrackerTargetInfo(a);
    device.addTrackerTargetInfo(makeTarget("b", 2));
    device.addTrackerTargetInfo(a);
    // A wrong count ends the test here, as the checks by index below would mean nothing on a
    // shorter list.
    ASSERT_EQ(device.getNumTrackerTargetInfos(), 3u);
    EXPECT_STREQ(device.getTrackerTargetInfo(0).getName(), "a");
    EXPECT_STREQ(device.getTrackerTargetInfo(1).getName(), "b");
    EXPECT_STREQ(device.getTrackerTargetInfo(2).getName(), "a");
    // Out of range: an empty target, nothing read outside the list.
    EXPECT_EQ(device.getTrackerTargetInfo(3).getId(), -1);
    // The largest 32-bit index: a range test written as index + 1 <= count would wrap to 0 and let
    // it through.
    EXPECT_STREQ(device.getTrackerTargetInfo(0xFFFFFFFFu).getName(), "");
    device.removeAllTrackerTargetInfos();
    EXPECT_EQ(device.getNumTrackerTargetInfos(), 0u);
}

TEST(TrackerDeviceInfo, OneTargetIsReplacedOrRemovedInPlace) {
    Device device;
    for (const char* name : {"a", "b", "c"}) device.addTrackerTargetInfo(makeTarget(name, 1));
    EXPECT_TRUE(device.setTrackerTargetInfo(1, makeTarget("B", 7)));
    // Index 3 equals the count and is the first invalid one. Setting there returns false and does
    // not append.
    EXPECT_FALSE(device.setTrackerTargetInfo(3, makeTarget("x", 0)));
    EXPECT_FALSE(device.removeTrackerTargetInfo(3));
    ASSERT_EQ(device.getNumTrackerTargetInfos(), 3u);
    EXPECT_STREQ(device.getTrackerTargetInfo(1).getName(), "B");
    EXPECT_EQ(device.getTrackerTargetInfo(1).getId(), 7);
    // Removal closes the gap: {a, B, c} becomes {B, c}, so B moves from index 1 to index 0.
    EXPECT_TRUE(device.removeTrackerTargetInfo(0));
    ASSERT_EQ(device.getNumTrackerTargetInfos(), 2u);
    EXPECT_STREQ(device.getTrackerTargetInfo(0).getName(), "B");
    EXPECT_STREQ(device.getTrackerTargetInfo(1).getName(), "c");
}

TEST(TrackerDeviceInfo, RemovedPluginLeavesItsSlotUnfilled) {
    Device device;
    device.setTrackerPluginInfo(makePlugin(TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN32, "d", "r"));
    device.setTrackerPluginInfo(makePlugin(TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN64, "d64", "r64"));
    // NONE and 2 name no slot, so these two calls must leave both plug-ins alone; only the third
    // call empties one.
    device.removeTrackerPluginInfo(TrackerSettings::TRACKER_PLUGIN_PLATFORM_NONE);
    device.removeTrackerPluginInfo(static_cast<TrackerSettings::TrackerPluginPlatform>(2));
    device.removeTrackerPluginInfo(TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN32);
    const auto& win32 = device.getTrackerPluginInfo(TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN32);
    EXPECT_EQ(win32.getPlatform(), TrackerSettings::TRACKER_PLUGIN_PLATFORM_NONE);
    EXPECT_STREQ(win32.getDebugName(), "");
    EXPECT_STREQ(win32.getReleaseName(), "");
    EXPECT_STREQ(device.getTrackerPluginInfo(TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN64).getReleaseName(), "r64");
}

TEST(TrackerDeviceInfo, CopiesShareNothingWithTheirSource) {
    Device source;
    source.setName("dev");
    source.setTrackerPluginInfo(makePlugin(TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN32, "d", "r"));
    source.addTrackerTargetInfo(makeTarget("t0", 0));

    // All parts of the copy are changed, then the source is checked, so a list, name or slot
    // shared between the two would show in the source.
    Device copy(source);
    copy.removeAllTrackerTargetInfos();
    copy.setName("other");
    copy.setTrackerPluginInfo(makePlugin(TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN32, "", "x"));
    ASSERT_EQ(source.getNumTrackerTargetInfos(), 1u);
    EXPECT_STREQ(source.getTrackerTargetInfo(0).getName(), "t0");
    EXPECT_STREQ(source.getName(), "dev");
    EXPECT_STREQ(source.getPluginName(), "r");

    Device assigned;
    assigned = source;
    // After the assignment both sides grow on their own: one more target here makes two, two more
    // in the source make three.
    assigned.addTrackerTargetInfo(makeTarget("t1", 1));
    source.addTrackerTargetInfo(makeTarget("s1", 9));
    source.addTrackerTargetInfo(makeTarget("s2", 9));
    EXPECT_EQ(source.getNumTrackerTargetInfos(), 3u);
    ASSERT_EQ(assigned.getNumTrackerTargetInfos(), 2u);
    EXPECT_STREQ(assigned.getTrackerTargetInfo(1).getName(), "t1");
    EXPECT_STREQ(assigned.getPluginName(), "r");

    // Self-assignment. An assignment that cleared its own list before copying would leave no
    // targets here instead of two.
    const Device& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned.getNumTrackerTargetInfos(), 2u);
    EXPECT_STREQ(assigned.getName(), "dev");
}

}  // namespace
}  // namespace internal
}  // namespace tervox
