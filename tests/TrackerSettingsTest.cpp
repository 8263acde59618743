// The tracker section: what it loads from "Settings"/"Hardware"/"Tracker", what its
// operations do to the dirty flag, and what save writes, removes and keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <tinyxml.h>

#include <tervox/Settings.h>
#include <tervox/TrackerSettings.h>

#include "TestUtil.h"

namespace tervox {
namespace internal {
namespace {

using Target = TrackerSettings::TrackerTargetInfo;
using Device = TrackerSettings::TrackerDeviceInfo;
using Plugin = TrackerSettings::TrackerPluginInfo;

using test::dataFile;

// Joins the first `count` values with single blanks. The stream keeps its default precision of six
// significant digits, so 0.1234567 shows as 0.123457 and 250 as 250. The expected texts below
// depend on that format.
std::string floats(const float* values, int count) {
    std::ostringstream out;
    for (int i = 0; i < count; ++i) out << (i ? " " : "") << values[i];
    return out.str();
}

// Serves targets and devices alike, because both hand out their pose through `getPosition` (three
// floats) and `getRotation` (nine floats).
template <typename Record>
std::string pose(const Record& record) {
    float position[3];
    float rotation[9];
    record.getPosition(position);
    record.getRotation(rotation);
    return "pos(" + floats(position, 3) + ") rot(" + floats(rotation, 9) + ")";
}

// Puts a whole target on one line, so that one string comparison covers each of its fields. The
// type shows as its number: 0 for HEAD, 1 for PRIMARY, 2 for SECONDARY, and -1 where the file gave
// no usable type.
std::string describe(const Target& target) {
    std::ostringstream out;
    out << "target '" << target.getName() << "' dev '" << target.getDeviceName() << "' id "
        << target.getId() << " type " << target.getType() << " " << pose(target);
    return out.str();
}

// The platform shows as a number too: 0 for Win32, 1 for Win64 and -1 for a plug-in slot that was
// not filled.
std::string describe(const Plugin& plugin) {
    std::ostringstream out;
    out << "plugin " << plugin.getPlatform() << " '" << plugin.getDebugName() << "' '"
        << plugin.getReleaseName() << "'";
    return out.str();
}

// Prints both plug-in slots even when they are empty, so a device without plug-ins still has two
// "plugin -1 '' ''" lines. The targets follow in list order, so a change of their order changes
// the text.
std::string describe(const Device& device) {
    std::ostringstream out;
    out << "device '" << device.getName() << "' " << pose(device) << "\n  "
        << describe(device.getTrackerPluginInfo(TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN32))
        << "\n  "
        << describe(device.getTrackerPluginInfo(TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN64));
    for (unsigned int i = 0; i < device.getNumTrackerTargetInfos(); ++i)
        out << "\n  " << describe(device.getTrackerTargetInfo(i));
    return out.str();
}

// Everything a host can read from the section, one line per record.
std::string describe(const TrackerSettings& tracker) {
    std::ostringstream out;
    out << "hidden " << tracker.isTrackerServerHidden() << "\n";
    // Asks for the three slots by number. A slot that is not set gets no line at all, which is why
    // a fresh section is described by "hidden 0" alone.
    for (int type = 0; type < 3; ++type) {
        Target slot;
        if (tracker.getDefaultTrackerTargetInfo(static_cast<TrackerSettings::TrackerTargetType>(type), slot))
            out << "default " << type << ": " << describe(slot) << "\n";
    }
    for (unsigned int i = 0; i < tracker.getNumDevices(); ++i) {
        Device device;
        tracker.getDeviceByIndex(i, device);
        out << describe(device) << "\n";
    }
    return out.str();
}

// Sets only the names and the type; the id and the pose stay as the constructor left them. A test
// that needs others sets them on the returned copy.
Target makeTarget(const char* name, const char* deviceName, TrackerSettings::TrackerTargetType type) {
    Target target;
    target.setName(name);
    target.setDeviceName(deviceName);
    target.setType(type);
    return target;
}

// A device with a name but no pose, plug-ins or targets of its own, so tests can tell devices
// apart by name alone.
Device makeDevice(const char* name) {
    Device device;
    device.setName(name);
    return device;
}

// A document parsed from text, not bound to any file.
struct ParsedDocument {
    // A section made on `document` keeps using it, so the holder has to outlive that section:
    // declare it first in the same scope. A parse error is not reported here; the tests notice it
    // through what `load` returns.
    explicit ParsedDocument(const char* xml) { document.Parse(xml); }
    TiXmlDocument document;
};

// The starting state of each row in the table below: one device "a", no default targets, and the
// server not hidden.
const char* const ONE_DEVICE =
    "<Settings><Hardware><Tracker><Devices><Device name=\"a\"/></Devices></Tracker></Hardware></Settings>";

// A section without a document still holds values in memory, but there is nothing to load from or
// save to, so these three calls return false instead of failing harder.
TEST(TrackerSettings, NewSectionHoldsNothing) {
    TrackerSettings tracker(nullptr);
    EXPECT_FALSE(tracker.isDirty());
    EXPECT_FALSE(tracker.isTrackerServerHidden());
    EXPECT_EQ(tracker.getNumDevices(), 0u);
    EXPECT_EQ(describe(tracker), "hidden 0\n");
    EXPECT_FALSE(tracker.loadFromDefault());
    EXPECT_FALSE(tracker.load());
    EXPECT_FALSE(tracker.save());
}

// Each row runs one operation on a freshly loaded section and states what the operation returns,
// whether the section is dirty afterwards and how many devices it then has. The count starts at
// one, so 2 means appended and 0 means removed.
TEST(TrackerSettings, OperationsMarkTheSectionDirtyByTheirOwnRule) {
    struct Row {
        const char* operation;
        std::function<bool(TrackerSettings&)> run;
        bool result;
        bool dirty;
        unsigned int devices;
    };
    // Some results are easy to get wrong. Adding a second "a" appends instead of replacing, giving
    // two devices. Updating an unknown name still returns true and marks the section dirty, while
    // the count stays at one. Names match by case, and the index 1, equal to the count, is already
    // out of range.
    const std::vector<Row> rows = {
        {"addDevice new", [](TrackerSettings& t) { return t.addDevice(makeDevice("b")); }, true, true, 2},
        {"addDevice same name", [](TrackerSettings& t) { return t.addDevice(makeDevice("a")); }, true, true, 2},
        {"updateDevice", [](TrackerSettings& t) { return t.updateDevice("a", makeDevice("z")); }, true, true, 1},
        {"updateDevice unknown", [](TrackerSettings& t) { return t.updateDevice("q", Device()); }, true, true, 1},
        {"updateDevice null", [](TrackerSettings& t) { return t.updateDevice(nullptr, Device()); }, false, false, 1},
        {"removeDeviceByIndex 0", [](TrackerSettings& t) { return t.removeDeviceByIndex(0); }, true, true, 0},
        {"removeDeviceByIndex count", [](TrackerSettings& t) { return t.removeDeviceByIndex(1); }, false, false, 1},
        {"removeDevice", [](TrackerSettings& t) { return t.removeDevice("a"); }, true, true, 0},
        {"removeDevice other case", [](TrackerSettings& t) { return t.removeDevice("A"); }, false, false, 1},
        {"removeDevice null", [](TrackerSettings& t) { return t.removeDevice(nullptr); }, false, false, 1},
        {"setDeviceByIndex 0", [](TrackerSettings& t) { return t.setDeviceByIndex(0, makeDevice("b")); }, true, true, 1},
        {"setDeviceByIndex count", [](TrackerSettings& t) { return t.setDeviceByIndex(1, makeDevice("b")); }, false, false, 1},
        {"setDefaultTargetInfo",
         [](TrackerSettings& t) {
             // The setter has no result of its own, so the lambda returns true merely to fill the
             // column. What the row checks is the flag: a new default target leaves the section
             // clean.
             t.setDefaultTargetInfo(TrackerSettings::TRACKER_TARGET_TYPE_HEAD,
                                    makeTarget("n", "d", TrackerSettings::TRACKER_TARGET_TYPE_HEAD));
             return true;
         },
         true, false, 1},
        {"setDefaultTargetInfo outside the slots",
         [](TrackerSettings& t) {
             // The slots are 0 to 2, so 3 is the first value past them. The call has to be
             // harmless and leave both the flag and the devices alone.
             t.setDefaultTargetInfo(static_cast<TrackerSettings::TrackerTargetType>(3),
                                    makeTarget("n", "d", TrackerSettings::TRACKER_TARGET_TYPE_HEAD));
             return true;
         },
         true, false, 1},
        {"setTrackerServerHidden",
         [](TrackerSettings& t) {
             // Returning the getter's answer shows that the value did change, even though the
             // section stays clean.
             t.setTrackerServerHidden(true);
             return t.isTrackerServerHidden();
         },
         true, false, 1},
        {"getDevice", [](TrackerSettings& t) { Device d; return t.getDevice("a", d); }, true, false, 1},
        {"getDeviceByIndex", [](TrackerSettings& t) { Device d; return t.getDeviceByIndex(0, d); }, true, false, 1},
        {"loadFromDefault", [](TrackerSettings& t) { return t.loadFromDefault(); }, false, false, 1},
    };
    // Parsing and loading anew for each row keeps one operation from affecting the next. The load
    // also leaves the flag clear, so a dirty section afterwards can only come from the operation
    // itself.
    for (const Row& row : rows) {
        ParsedDocument parsed(ONE_DEVICE);
        TrackerSettings tracker(&parsed.document);
        ASSERT_TRUE(tracker.load()) << row.operation;
        EXPECT_EQ(row.run(tracker), row.result) << row.operation;
        EXPECT_EQ(tracker.isDirty(), row.dirty) << row.operation;
        EXPECT_EQ(tracker.getNumDevices(), row.devices) << row.operation;
    }
}

// Covers the two promises callers lean on: a failed lookup does not touch the output record, and a
// successful one fills it with a copy that is independent of the section.
TEST(TrackerSettings, LookupsHandOutCopiesAndLeaveOutputsOnFailure) {
    TrackerSettings tracker(nullptr);
    Device first = makeDevice("dup");
    // The one target marks the first "dup". The second has none, so the number of targets tells
    // which of the two a lookup returned.
    first.addTrackerTargetInfo(makeTarget("t", "", TrackerSettings::TRACKER_TARGET_TYPE_HEAD));
    tracker.addDevice(first);
    tracker.addDevice(makeDevice("dup"));
    tracker.addDevice(makeDevice("other"));

    Device out = makeDevice("untouched");
    // With three devices the valid indices are 0 to 2, so 3 is the first to fail.
    EXPECT_FALSE(tracker.getDeviceByIndex(3, out));
    EXPECT_FALSE(tracker.getDevice("none", out));
    EXPECT_FALSE(tracker.getDevice(nullptr, out));
    EXPECT_STREQ(out.getName(), "untouched");

    // The first of two equal names; the copy is the caller's.
    ASSERT_TRUE(tracker.getDevice("dup", out));
    EXPECT_EQ(out.getNumTrackerTargetInfos(), 1u);
    // Emptying the copy must not reach the stored device; fetching it again by index still finds
    // its one target.
    out.removeAllTrackerTargetInfos();
    ASSERT_TRUE(tracker.getDeviceByIndex(0, out));
    EXPECT_EQ(out.getNumTrackerTargetInfos(), 1u);

    // Removing by name takes the first; the next call the second; order is kept.
    EXPECT_TRUE(tracker.removeDevice("dup"));
    ASSERT_TRUE(tracker.getDevice("dup", out));
    // No targets means the device left is the second "dup", so the first was the one removed.
    EXPECT_EQ(out.getNumTrackerTargetInfos(), 0u);
    EXPECT_TRUE(tracker.removeDevice("dup"));
    EXPECT_FALSE(tracker.removeDevice("dup"));
    ASSERT_EQ(tracker.getNumDevices(), 1u);
    ASSERT_TRUE(tracker.getDeviceByIndex(0, out));
    EXPECT_STREQ(out.getName(), "other");
}

TEST(TrackerSettings, DefaultTargetSlotsCountAsSetByTheirType) {
    TrackerSettings tracker(nullptr);
    Target out = makeTarget("untouched", "", TrackerSettings::TRACKER_TARGET_TYPE_HEAD);
    // Mixes the three real slots, which are still unset, with values below and above their range.
    // Both kinds have to answer false and leave `out` alone.
    for (int type : {-1, 0, 1, 2, 3, 100}) {
        EXPECT_FALSE(tracker.getDefaultTrackerTargetInfo(
            static_cast<TrackerSettings::TrackerTargetType>(type), out)) << type;
    }
    // Outside the three slots nothing is stored.
    for (int type : {-1, 3, 100})
        tracker.setDefaultTargetInfo(static_cast<TrackerSettings::TrackerTargetType>(type),
                                     makeTarget("x", "y", TrackerSettings::TRACKER_TARGET_TYPE_HEAD));
    EXPECT_EQ(describe(tracker), "hidden 0\n");

    // A record without a type leaves the slot unset; one with any type sets it whole.
    tracker.setDefaultTargetInfo(TrackerSettings::TRACKER_TARGET_TYPE_HEAD,
                                 makeTarget("n", "d", TrackerSettings::TRACKER_TARGET_TYPE_NONE));
    // The names were given, but a slot counts as set by the type stored in it, so this one still
    // reads as unset.
    EXPECT_FALSE(tracker.getDefaultTrackerTargetInfo(TrackerSettings::TRACKER_TARGET_TYPE_HEAD, out));
    // A SECONDARY record goes into the PRIMARY slot on purpose: the slot is chosen by the first
    // argument, and the record keeps its own type and its id 42.
    Target stored = makeTarget("s", "dev", TrackerSettings::TRACKER_TARGET_TYPE_SECONDARY);
    stored.setId(42);
    tracker.setDefaultTargetInfo(TrackerSettings::TRACKER_TARGET_TYPE_PRIMARY, stored);
    EXPECT_STREQ(out.getName(), "untouched");
    ASSERT_TRUE(tracker.getDefaultTrackerTargetInfo(TrackerSettings::TRACKER_TARGET_TYPE_PRIMARY, out));
    // Comparing the descriptions covers the names, id, type and pose at once.
    EXPECT_EQ(describe(out), describe(stored));
}

// `load` finds the section only at "Settings"/"Hardware"/"Tracker". The four texts miss it in
// different ways: no "Tracker", no "Hardware", "Tracker" as the root, and "Tracker" directly below
// "Settings".
TEST(TrackerSettings, LoadWithoutTrackerChangesNothing) {
    for (const char* xml : {"<Settings><Hardware/></Settings>", "<Settings/>", "<Tracker/>",
                            "<Settings><Tracker/></Settings>"}) {
        ParsedDocument parsed(xml);
        TrackerSettings tracker(&parsed.document);
        tracker.addDevice(makeDevice("kept"));
        tracker.setTrackerServerHidden(true);
        tracker.setDefaultTargetInfo(TrackerSettings::TRACKER_TARGET_TYPE_HEAD,
                                     makeTarget("n", "d", TrackerSettings::TRACKER_TARGET_TYPE_HEAD));
        const std::string before = describe(tracker);
        EXPECT_FALSE(tracker.load()) << xml;
        // The flag was raised by `addDevice` before the load. A load that finds nothing returns
        // false and must not clear it, or the host's unsaved device would pass for saved.
        EXPECT_TRUE(tracker.isDirty()) << xml;
        EXPECT_EQ(describe(tracker), before) << xml;
    }
}

// The first load adds to what the host set up before it: a "Tracker" without children
// changes nothing but the flag.
TEST(TrackerSettings, FirstLoadOfAnEmptyTrackerChangesOnlyTheFlag) {
    ParsedDocument parsed("<Settings><Hardware><Tracker/></Hardware></Settings>");
    TrackerSettings tracker(&parsed.document);
    tracker.addDevice(makeDevice("old"));
    tracker.setTrackerServerHidden(true);
    tracker.setDefaultTargetInfo(TrackerSettings::TRACKER_TARGET_TYPE_HEAD,
                                 makeTarget("n", "d", TrackerSettings::TRACKER_TARGET_TYPE_HEAD));
    // Builds the expected state from a copy: the host's device and default target stay, and only
    // the hidden flag falls back to false, as the "Tracker" element has no attribute for it.
    TrackerSettings untouched(tracker);
    untouched.setTrackerServerHidden(false);
    EXPECT_TRUE(tracker.load());
    EXPECT_FALSE(tracker.isDirty());
    EXPECT_EQ(describe(tracker), describe(untouched));

    // The second load drops what the host added before the first one, so nothing is left, because
    // the element itself is empty.
    ASSERT_TRUE(tracker.load());
    EXPECT_EQ(describe(tracker), "hidden 0\n") << "a repeated load starts afresh";
}

// tracker-load.xml: lower-case and blank-padded type texts, two PRIMARY defaults merging,
// repeated device names, partial poses, repeated and unknown plug-in platforms, missing
// and malformed ids, foreign elements and comments.
TEST(TrackerSettings, LoadReadsWhatTheFileHoldsByItsRules) {
    TiXmlDocument document(dataFile("tracker-load.xml"));
    ASSERT_TRUE(document.LoadFile());
    TrackerSettings tracker(&document);
    ASSERT_TRUE(tracker.load());
    // Missing values differ by place: a target inside a device reads id 0 when the id is absent or
    // malformed, while the targets in the default slots show -1. Missing parts of a pose come from
    // the zero position and the identity rotation, so 'partial' with only two numbers gives pos(0
    // 4 0) and a 3 in the middle of the rotation.
    EXPECT_EQ(describe(tracker),
              "hidden 1\n"
              "default 0: target '' dev '' id -1 type 0 pos(0 0 0) rot(1 0 0 0 1 0 0 0 1)\n"
              "default 1: target 'b' dev 'd' id -1 type 1 pos(0 0 0) rot(1 0 0 0 1 0 0 0 1)\n"
              "device 'twin' pos(1.5 0 -2) rot(2 0 0 0 1 0 0 0 1)\n"
              "  plugin 0 'second32' ''\n"
              "  plugin 1 'd64' 'r64'\n"
              "  target 'no-id' dev '' id 0 type 1 pos(0 0 0) rot(1 0 0 0 1 0 0 0 1)\n"
              "  target 'bad-id' dev '' id 0 type -1 pos(0 0 0) rot(1 0 0 0 1 0 0 0 1)\n"
              "  target 'partial' dev '' id 12 type 2 pos(0 4 0) rot(1 0 0 0 3 0 0 0 1)\n"
              "  target '' dev '' id -7 type -1 pos(0 0 0) rot(1 0 0 0 1 0 0 0 1)\n"
              "device 'twin' pos(0 0 0) rot(1 0 0 0 1 0 0 0 1)\n"
              "  plugin -1 '' ''\n"
              "  plugin -1 '' ''\n"
              "device '' pos(0 0 0) rot(1 0 0 0 1 0 0 0 1)\n"
              "  plugin -1 '' ''\n"
              "  plugin -1 '' ''\n");
    // Starts with another name, so the empty name checked below can only have come from the
    // lookup. An empty string is a valid name to search for, unlike a null pointer.
    Device unnamed = makeDevice("x");
    ASSERT_TRUE(tracker.getDevice("", unnamed));
    EXPECT_STREQ(unnamed.getName(), "");
}

// The children of a device and of a target in any order, between comments and texts:
// the first "Position" and "Rotation" give the pose, every "Plugin" and every "Target"
// counts in the file's order, and attributes count in any order.
TEST(TrackerSettings, LoadReadsChildrenInAnyOrder) {
    // The first element of a kind wins among the direct children. For "t1", z=6 is taken and z=7
    // passed over; for the device, m11=2 beats the later m11=9 and y=1 beats y=9. The position x=8
    // lies inside "t2" and so belongs to that target, not to the device.
    ParsedDocument parsed(
        "<Settings><Hardware><Tracker><Devices>"
        "<Device name=\"d\">"
        "<!-- c --><Target type=\"HEAD\" id=\"3\" name=\"t1\">"
        "<Rotation m22=\"5\" /><Position z=\"6\" /><Position z=\"7\" /></Target>"
        "text<Plugin release_name=\"r32\" platform=\"Win32\" />"
        "<Rotation m11=\"2\" /><Target name=\"t2\"><Other /><Position x=\"8\" /></Target>"
        "<Position y=\"1\" /><Plugin debug_name=\"d64\" platform=\"Win64\" />"
        "<Rotation m11=\"9\" /><Position y=\"9\" /><Target name=\"t3\" />"
        "</Device></Devices></Tracker></Hardware></Settings>");
    TrackerSettings tracker(&parsed.document);
    ASSERT_TRUE(tracker.load());
    // m11 is the fifth of the nine rotation values and m22 the last, hence the 2 in the middle for
    // the device and the 5 at the end for "t1". A plug-in without one of its two names keeps an
    // empty text there.
    EXPECT_EQ(describe(tracker),
              "hidden 0\n"
              "device 'd' pos(0 1 0) rot(1 0 0 0 2 0 0 0 1)\n"
              "  plugin 0 '' 'r32'\n"
              "  plugin 1 'd64' ''\n"
              "  target 't1' dev '' id 3 type 0 pos(0 0 6) rot(1 0 0 0 1 0 0 0 5)\n"
              "  target 't2' dev '' id 0 type -1 pos(8 0 0) rot(1 0 0 0 1 0 0 0 1)\n"
              "  target 't3' dev '' id 0 type -1 pos(0 0 0) rot(1 0 0 0 1 0 0 0 1)\n");
}

// A host may add devices before it loads for the first time, and that load must not lose them.
// Position matters as well as the count: the host's device stays at index 0.
TEST(TrackerSettings, FirstLoadAppendsTheFileDevicesToTheHostOnes) {
    TiXmlDocument file(dataFile("tracker-load.xml"));
    ASSERT_TRUE(file.LoadFile());
    TrackerSettings added(&file);
    added.addDevice(makeDevice("host"));
    ASSERT_TRUE(added.load());
    ASSERT_EQ(added.getNumDevices(), 4u) << "the host's device, then the file's three";
    Device first;
    ASSERT_TRUE(added.getDeviceByIndex(0, first));
    EXPECT_STREQ(first.getName(), "host");
}

// The counterpart of the first load: once a section has been loaded, loading it again discards the
// host's later additions. The SECONDARY slot is a good probe because this file fills only slots 0
// and 1, so a leftover would show as an extra "default 2" line.
TEST(TrackerSettings, RepeatedLoadReplacesInsteadOfAppending) {
    TiXmlDocument document(dataFile("tracker-load.xml"));
    ASSERT_TRUE(document.LoadFile());
    TrackerSettings tracker(&document);
    ASSERT_TRUE(tracker.load());
    const std::string once = describe(tracker);
    tracker.setDefaultTargetInfo(TrackerSettings::TRACKER_TARGET_TYPE_SECONDARY,
                                 makeTarget("host", "dev", TrackerSettings::TRACKER_TARGET_TYPE_SECONDARY));
    tracker.addDevice(makeDevice("host"));
    ASSERT_TRUE(tracker.load());
    EXPECT_EQ(tracker.getNumDevices(), 3u);
    EXPECT_EQ(describe(tracker), once);
}

// Keeps a document bound to a file in the temporary folder, so that a section's `save` writes
// there and `saved` can read the bytes back. Load a text before creating a section, since loading
// replaces what `document` holds.
class TrackerSettingsFileTest : public test::TempDirTest {
protected:
    // Copies a fixture (or writes `xml`) into the temporary folder and loads it.
    void loadText(const std::string& xml) {
        path = root + "/Settings.xml";
        putFile(path, xml);
        // The assignment also copies the document's value, which TinyXML uses as its file name.
        // That is why `LoadFile` needs no argument and a later save goes to `path`.
        document = TiXmlDocument(path);
        ASSERT_TRUE(document.LoadFile());
    }
    // Goes through a copy in the temporary folder, so a save never alters the fixture under
    // tests/data.
    void loadFixture(const char* name) { loadText(test::readFile(dataFile(name))); }
    // Reads the file anew on each call. A test that compares before with after has to keep the
    // first text before it saves.
    std::string saved() const { return test::readFile(path); }

    std::string path;
    TiXmlDocument document;
};

// Compares the complete file, so it fixes the indentation, the order of elements and attributes,
// the number format and the escaping all at once.
TEST_F(TrackerSettingsFileTest, SaveWritesElementsAndAttributesInFileOrder) {
    loadText("<Settings />\n");
    TrackerSettings tracker(&document);
    tracker.setTrackerServerHidden(true);
    // Written under the slot's own type, whatever its type field; only with both names.
    tracker.setDefaultTargetInfo(TrackerSettings::TRACKER_TARGET_TYPE_SECONDARY,
                                 makeTarget("wand", "Opt <1>", TrackerSettings::TRACKER_TARGET_TYPE_NONE));
    // This slot has a type and a name but no device name, so it is the one that must be missing
    // from the file.
    tracker.setDefaultTargetInfo(TrackerSettings::TRACKER_TARGET_TYPE_PRIMARY,
                                 makeTarget("stylus", "", TrackerSettings::TRACKER_TARGET_TYPE_PRIMARY));
    // The record says PRIMARY, yet it sits in the HEAD slot and has to be written as type="HEAD".
    tracker.setDefaultTargetInfo(TrackerSettings::TRACKER_TARGET_TYPE_HEAD,
                                 makeTarget("glasses", "Opt <1>", TrackerSettings::TRACKER_TARGET_TYPE_PRIMARY));
    Device device = makeDevice("Opt <1>");
    // Numbers are written with six decimals: 0.06 becomes 0.060000, and 1e-7 is too small to show
    // and becomes 0.000000.
    const float position[3] = {0.06f, -2.5f, 1e-7f};
    // Nine different values reveal the order of writing: 1, 2, 3 go to m00, m01, m02, then 4 to
    // m10, and so on up to 9 in m22.
    const float rotation[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    device.setPosition(position);
    device.setRotation(rotation);
    // Only the Win64 slot is filled. The other slot is still written, as a "Plugin" with three
    // empty attributes ahead of it.
    Plugin plugin;
    plugin.setPlatform(TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN64);
    plugin.setDebugName("d.dll");
    plugin.setReleaseName("r.dll");
    device.setTrackerPluginInfo(plugin);
    // Type 5 has no text, so the attribute is written empty. The device name is left out, because
    // a target inside a device is written with its name, id and type only.
    Target target = makeTarget("glasses", "ignored", static_cast<TrackerSettings::TrackerTargetType>(5));
    target.setId(7);
    device.addTrackerTargetInfo(target);
    tracker.addDevice(device);
    tracker.addDevice(makeDevice("bare"));

    ASSERT_TRUE(tracker.save());
    EXPECT_FALSE(tracker.isDirty());
    const std::string identity =
        "<Rotation m00=\"1.000000\" m01=\"0.000000\" m02=\"0.000000\" m10=\"0.000000\" m11=\"1.000000\" "
        "m12=\"0.000000\" m20=\"0.000000\" m21=\"0.000000\" m22=\"1.000000\" />\n";
    // In a document that had neither element, save puts "Default" before "Devices". The angle
    // brackets in the names come out as entities.
    EXPECT_EQ(saved(),
              "<Settings>\n"
              "    <Hardware>\n"
              "        <Tracker tracking_server_hidden=\"true\">\n"
              "            <Default>\n"
              "                <Target type=\"HEAD\" name=\"glasses\" device_name=\"Opt &lt;1&gt;\" />\n"
              "                <Target type=\"SECONDARY\" name=\"wand\" device_name=\"Opt &lt;1&gt;\" />\n"
              "            </Default>\n"
              "            <Devices>\n"
              "                <Device name=\"Opt &lt;1&gt;\">\n"
              "                    <Position x=\"0.060000\" y=\"-2.500000\" z=\"0.000000\" />\n"
              "                    <Rotation m00=\"1.000000\" m01=\"2.000000\" m02=\"3.000000\" m10=\"4.000000\" "
              "m11=\"5.000000\" m12=\"6.000000\" m20=\"7.000000\" m21=\"8.000000\" m22=\"9.000000\" />\n"
              "                    <Plugin platform=\"\" debug_name=\"\" release_name=\"\" />\n"
              "                    <Plugin platform=\"Win64\" debug_name=\"d.dll\" release_name=\"r.dll\" />\n"
              "                    <Target name=\"glasses\" id=\"7\" type=\"\">\n"
              "                        <Position x=\"0.000000\" y=\"0.000000\" z=\"0.000000\" />\n"
              "                        " + identity +
              "                    </Target>\n"
              "                </Device>\n"
              "                <Device name=\"bare\">\n"
              "                    <Position x=\"0.000000\" y=\"0.000000\" z=\"0.000000\" />\n"
              "                    " + identity +
              "                    <Plugin platform=\"\" debug_name=\"\" release_name=\"\" />\n"
              "                    <Plugin platform=\"\" debug_name=\"\" release_name=\"\" />\n"
              "                </Device>\n"
              "            </Devices>\n"
              "        </Tracker>\n"
              "    </Hardware>\n"
              "</Settings>\n");

    // The slot without a device name did not reach the file; unwritten slots stay unset.
    TrackerSettings reread(&document);
    // Reads the same document object, not the file: save brings the tree up to date before writing
    // it, so a second section sees the new values at once.
    ASSERT_TRUE(reread.load());
    Target out;
    EXPECT_FALSE(reread.getDefaultTrackerTargetInfo(TrackerSettings::TRACKER_TARGET_TYPE_PRIMARY, out));
    ASSERT_TRUE(reread.getDefaultTrackerTargetInfo(TrackerSettings::TRACKER_TARGET_TYPE_HEAD, out));
    // The record went in as PRIMARY but returns as type 0, because the file stores the slot's type
    // rather than the record's own.
    EXPECT_EQ(describe(out), "target 'glasses' dev 'Opt <1>' id -1 type 0 pos(0 0 0) rot(1 0 0 0 1 0 0 0 1)");
}

// The flag and the default targets leave a clean section clean; save writes them all the
// same.
TEST_F(TrackerSettingsFileTest, CleanSectionSavesTheFlagAndDefaultTargetsItWasGiven) {
    loadText("<Settings><Hardware><Tracker /></Hardware></Settings>");
    TrackerSettings tracker(&document);
    ASSERT_TRUE(tracker.load());
    tracker.setTrackerServerHidden(true);
    tracker.setDefaultTargetInfo(TrackerSettings::TRACKER_TARGET_TYPE_HEAD,
                                 makeTarget("glasses", "a", TrackerSettings::TRACKER_TARGET_TYPE_HEAD));
    EXPECT_FALSE(tracker.isDirty());
    // The section is clean at this point, so a save that skipped clean sections would lose both
    // values without a sign.
    ASSERT_TRUE(tracker.save());
    EXPECT_NE(saved().find("<Tracker tracking_server_hidden=\"true\">"), std::string::npos) << saved();
    EXPECT_NE(saved().find("<Target type=\"HEAD\" name=\"glasses\" device_name=\"a\" />"), std::string::npos)
        << saved();
}

TEST_F(TrackerSettingsFileTest, SaveWithNothingWritesEmptyDefaultAndDevices) {
    loadText("<Settings><Hardware><Tracker tracking_server_hidden=\"true\"><Devices>"
             "<Device name=\"x\"/></Devices></Tracker></Hardware></Settings>");
    TrackerSettings tracker(&document);
    ASSERT_TRUE(tracker.load());
    ASSERT_TRUE(tracker.removeDevice("x"));
    tracker.setTrackerServerHidden(false);
    ASSERT_TRUE(tracker.save());
    // "Devices" comes before "Default" here, the reverse of a newly made section: the element
    // already in the document keeps its place and the new one is added after it. The hidden flag
    // is written as "false" instead of being dropped.
    EXPECT_EQ(saved(),
              "<Settings>\n"
              "    <Hardware>\n"
              "        <Tracker tracking_server_hidden=\"false\">\n"
              "            <Devices />\n"
              "            <Default />\n"
              "        </Tracker>\n"
              "    </Hardware>\n"
              "</Settings>\n");
}

// Save owns the hidden flag and the children of "Default" and "Devices". The attributes of those
// two elements and whatever stands around them belong to someone else and have to survive.
TEST_F(TrackerSettingsFileTest, SaveReplacesTheInsideOfDefaultAndDevicesOnly) {
    loadFixture("tracker-rich.xml");
    const std::string before = saved();
    TrackerSettings tracker(&document);
    ASSERT_TRUE(tracker.load());
    ASSERT_TRUE(tracker.save());
    const std::string after = saved();

    // These pieces stand inside the two elements but are not part of the section's data, so
    // rebuilding the contents drops them.
    for (const char* gone : {"inside Default", "inside Devices", "Foreign", "Thing"})
        EXPECT_EQ(after.find(gone), std::string::npos) << gone;
    // Beside the rebuilt elements, and elsewhere in the file, everything stays as it was.
    for (const char* kept :
         {"<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n",
          "<Settings version=\"2.1\" log_dir=\"logs\" calibration_file=\"cal\">\n",
          "        <Calibration keep=\"calibration\" />\n",
          "        <Tracker owner=\"lab\" tracking_server_hidden=\"true\">\n",
          "            <Default mark=\"default\">\n",
          "            <!-- beside Default -->\n            <Extra keep=\"1\" />\n"
          "            <Devices mark=\"devices\">\n",
          "    <User ipd=\"0.06\" />\n"}) {
        // Looking in the original first tells a piece that save lost from one the fixture never
        // held in this exact form.
        EXPECT_NE(before.find(kept), std::string::npos) << kept;
        EXPECT_NE(after.find(kept), std::string::npos) << kept;
    }
}

TEST_F(TrackerSettingsFileTest, RichFileLoadsEveryRecord) {
    loadFixture("tracker-rich.xml");
    TrackerSettings section(&document);
    ASSERT_TRUE(section.load());
    // The long decimals are rounded by the stream, not by the loader, such as 0.123457. The
    // 'Magnetic' device has a plug-in for Win64 only, so its first slot stays at -1.
    EXPECT_EQ(describe(section),
              "hidden 1\n"
              "default 0: target 'glasses' dev 'Optical & Co' id -1 type 0 pos(0 0 0) rot(1 0 0 0 1 0 0 0 1)\n"
              "default 1: target 'stylus' dev 'Magnetic' id -1 type 1 pos(0 0 0) rot(1 0 0 0 1 0 0 0 1)\n"
              "default 2: target 'wand' dev 'Optical & Co' id -1 type 2 pos(0 0 0) rot(1 0 0 0 1 0 0 0 1)\n"
              "device 'Optical & Co' pos(0.123457 -1 250) rot(0 -1 0 1 0 0 0 0 1)\n"
              "  plugin 0 'opt32d.dll' 'opt32.dll'\n"
              "  plugin 1 'opt64d.dll' 'opt64.dll'\n"
              "  target 'glasses' dev '' id 3 type 0 pos(0.5 0.25 -0.125) "
              "rot(1 0 0 0 0.707107 -0.707107 0 0.707107 0.707107)\n"
              "  target 'wand' dev '' id -2 type 2 pos(0 0 0) rot(1 0 0 0 1 0 0 0 1)\n"
              "device 'Magnetic' pos(0 0 0) rot(1 0 0 0 1 0 0 0 1)\n"
              "  plugin -1 '' ''\n"
              "  plugin 1 '' 'mag64.dll'\n"
              "  target 'stylus' dev '' id 0 type 1 pos(0 0 0) rot(1 0 0 0 1 0 0 0 1)\n"
              "  target 'spare' dev '' id 1 type -1 pos(0 0 0) rot(1 0 0 0 1 0 0 0 1)\n"
              "device 'Spare' pos(0 0 0) rot(1 0 0 0 1 0 0 0 1)\n"
              "  plugin -1 '' ''\n"
              "  plugin -1 '' ''\n");
}

// A failed save must leave the section dirty, so that the host still knows of unsaved changes and
// can try again.
TEST_F(TrackerSettingsFileTest, FailedSaveKeepsTheDirtyFlag) {
    loadText("<Settings/>");
    // A plain file stands where the save needs a folder. That makes the path impossible to create
    // without relying on permissions.
    putFile(root + "/blocker", "a file where the folder would be");
    // TinyXML takes the file name from the document's value, so changing it redirects the save
    // while the content stays the same.
    document.SetValue(root + "/blocker/Settings.xml");
    TrackerSettings tracker(&document);
    tracker.addDevice(makeDevice("d"));
    EXPECT_FALSE(tracker.save());
    EXPECT_TRUE(tracker.isDirty());
    EXPECT_FALSE(test::fileExists(root + "/blocker/Settings.xml"));
    // `saved` still reads the first path, which shows that the failed save did not fall back to
    // the old file.
    EXPECT_EQ(saved(), "<Settings/>");
}

// Copies have their own devices and their own dirty flag but point to one document, so a change
// travels from one copy to another only through a save and a load.
TEST_F(TrackerSettingsFileTest, CopySharesTheDocumentButNotTheDevices) {
    loadFixture("tracker-rich.xml");
    TrackerSettings original(&document);
    ASSERT_TRUE(original.load());
    TrackerSettings copy(original);
    EXPECT_EQ(describe(copy), describe(original));
    ASSERT_TRUE(copy.removeDevice("Magnetic"));
    // The removal on the copy leaves the original at three devices, and each of the two flags
    // reflects its own section only.
    EXPECT_EQ(original.getNumDevices(), 3u);
    EXPECT_TRUE(copy.isDirty());
    EXPECT_FALSE(original.isDirty());

    TrackerSettings assigned(nullptr);
    // Assignment takes over the document pointer as well. `assigned` began without a document, and
    // the save below could not succeed otherwise.
    assigned = copy;
    EXPECT_TRUE(assigned.isDirty());
    ASSERT_TRUE(assigned.save());  // the shared document, written to its file
    // The original still had three devices. Loading again reads the document that `assigned` has
    // just saved into, so "Magnetic" is gone and two remain.
    ASSERT_TRUE(original.load());
    EXPECT_EQ(original.getNumDevices(), 2u);
}

// Through the settings document: the section comes loaded, and a reload of the document
// loads it again over the new document without duplicating anything.
TEST_F(TrackerSettingsFileTest, SettingsHandsOutTheLoadedSectionAndReloadsIt) {
    loadFixture("tracker-rich.xml");
    // Opens the file by itself, separately from the fixture's `document`; the two share only the
    // path on disk.
    Settings settings(path.c_str());
    ASSERT_TRUE(settings.load());
    // The section is fetched once and used after each reload below, so the settings object has to
    // keep the same section alive while it replaces the document under it.
    auto* tracker = static_cast<TrackerSettings*>(settings.getSettings(SettingsBase::TYPE_TRACKER));
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(tracker->getNumDevices(), 3u);
    EXPECT_FALSE(tracker->isDirty());

    ASSERT_TRUE(tracker->removeDeviceByIndex(2));
    ASSERT_TRUE(tracker->save());
    ASSERT_TRUE(settings.load());
    // Two devices were saved. A reload that appended would give four here and six after the next
    // one.
    EXPECT_EQ(tracker->getNumDevices(), 2u);
    ASSERT_TRUE(settings.load());
    EXPECT_EQ(tracker->getNumDevices(), 2u);
}

}  // namespace
}  // namespace internal
}  // namespace tervox

namespace tervox {
namespace internal {
namespace {

// Lookups by name against a plain scan of the same list, after every kind of change:
// the first device of a name wins, repeated names included.
TEST(TrackerSettings, LookupsByNameFollowEveryChangeAsAScanWould) {
    TiXmlDocument document;
    // The list holds a, b, a, an unnamed device and b, so repeated and empty names are there from
    // the start. The section is never saved, so each reload returns to exactly these five.
    document.Parse("<Settings><Hardware><Tracker><Devices><Device name='a'/><Device name='b'/>"
                   "<Device name='a'/><Device/><Device name='b'/></Devices></Tracker></Hardware></Settings>");
    TrackerSettings section(&document);
    std::vector<std::string> model;  // the names, in list order
    // Takes the names back by index, which does not go through the lookup by name. That gives the
    // model a source separate from what is being tested.
    auto reload = [&] {
        ASSERT_TRUE(section.load());
        model.clear();
        for (unsigned int i = 0; i < section.getNumDevices(); ++i) {
            Device device;
            section.getDeviceByIndex(i, device);
            model.push_back(device.getName());
        }
    };
    // The reference answer: the position of the first device with this name, or -1 if there is
    // none.
    auto scan = [&](const std::string& name) -> long {
        for (std::size_t i = 0; i < model.size(); ++i)
            if (model[i] == name) return long(i);
        return -1;
    };
    // Stores the step number in the x position, so that a device found by name can be traced to
    // the step that made it. Floats hold numbers this small exactly.
    auto named = [](const std::string& name, int tag) {
        Device device;
        device.setName(name.c_str());
        const float position[3] = {float(tag), 0, 0};
        device.setPosition(position);
        return device;
    };
    // Runs parallel to `model`, so each insertion, removal and replacement has to be made in both
    // at the same index. A tag of -1 marks a device that came from the document.
    std::vector<int> tags;  // what each device in the model carries, to tell repeats apart
    reload();
    tags.assign(model.size(), -1);
    // Besides the names in the document there are two it lacks, one of them long, so lookups that
    // must fail are tried as well.
    const std::vector<std::string> names = {"", "a", "b", "c", "a long device name beyond sixteen"};
    // The fixed seed gives the same steps on every run, so the step number in a failure message is
    // enough to find it again.
    std::mt19937 random(11u);
    // Long enough lists for the index, short ones that are scanned, and the way between.
    for (int step = 0; step < 4000; ++step) {
        const std::string name = names[random() % names.size()];
        const std::string what = "step " + std::to_string(step) + " name '" + name + "'";
        const unsigned int choice = unsigned(random() % 7);
        // In the first 500 of each 1000 steps a 6 counts as 0, so an add is twice as likely as
        // either kind of removal. In the other 500 a 6 does nothing, the two removals together
        // outweigh the adds, and the list tends to shrink. Step 200 with choice 6 adds a device;
        // step 700 with choice 6 only probes.
        switch (step % 1000 < 500 && choice == 6 ? 0 : choice) {
        case 0:
            EXPECT_TRUE(section.addDevice(named(name, step))) << what;
            model.push_back(name);
            tags.push_back(step);
            break;
        case 1: {
            // The range goes one past the last index, so now and then the removal must be refused.
            // With an empty list the index is 0 and is always refused.
            const unsigned int index = unsigned(random() % (model.size() + 1));
            EXPECT_EQ(section.removeDeviceByIndex(index), index < model.size()) << what;
            if (index < model.size()) {
                model.erase(model.begin() + index);
                tags.erase(tags.begin() + index);
            }
            break;
        }
        case 2: {
            // The model has to find its device before the section is changed, and it drops the
            // first match just as the section must.
            const long at = scan(name);
            EXPECT_EQ(section.removeDevice(name.c_str()), at >= 0) << what;
            if (at >= 0) {
                model.erase(model.begin() + at);
                tags.erase(tags.begin() + at);
            }
            break;
        }
        case 3: {
            // Taking a remainder by zero is undefined, so an empty list ends the step here.
            if (model.empty()) break;
            const unsigned int index = unsigned(random() % model.size());
            // The replacement can change a name in the middle of the list. Giving index 0 the name
            // "b" makes it the new first "b", ahead of those that a lookup found before.
            EXPECT_TRUE(section.setDeviceByIndex(index, named(name, step))) << what;
            model[index] = name;
            tags[index] = step;
            break;
        }
        case 4:
            // A reload wipes out all changes so far, so it is kept to one in twenty of these steps
            // to let the list develop in between.
            if (random() % 20 == 0) {
                reload();
                tags.assign(model.size(), -1);
            }
            break;
        default:
            break;
        }
        // Probes all the names after each step, not just the one that was changed, because
        // removing one device moves those behind it and may expose a repeated name.
        for (const std::string& probe : names) {
            Device found;
            const long at = scan(probe);
            // Stops at the first wrong answer, as later steps would only repeat the same failure.
            ASSERT_EQ(section.getDevice(probe.c_str(), found), at >= 0) << what << " probe '" << probe << "'";
            // Devices from the document carry no step number, so for them only the found or not
            // found answer is compared.
            if (at < 0 || tags[std::size_t(at)] < 0) continue;
            float position[3];
            found.getPosition(position);
            // Tells repeated names apart. If steps 12 and 40 both added a "b" and the older one
            // stands first, the position must be 12.
            EXPECT_EQ(position[0], float(tags[std::size_t(at)])) << what << " probe '" << probe << "'";
        }
    }
}

}  // namespace
}  // namespace internal
}  // namespace tervox

namespace tervox {
namespace internal {
namespace {

// Compares two ways to reach the same file: saving over a document that already holds devices, and
// saving the same values into one whose "Devices" and "Default" were emptied. The second can reuse
// no old child elements, so it serves as the reference for the first.
class TrackerInPlaceTest : public test::SectionFileTest {
protected:
    // What a save of `section`'s values into `original` with its "Devices" and "Default"
    // emptied writes.
    std::string rebuiltBytes(const TrackerSettings& section, const std::string& original) {
        // Uses a file name of its own, so that writing the reference does not overwrite the file
        // under test.
        const std::string path = root + "/rebuilt.xml";
        TiXmlDocument emptied(path.c_str());
        emptied.Parse(original.c_str());
        // The chain does not check for missing elements: `original` must contain "Tracker" with
        // both a "Devices" and a "Default".
        TiXmlElement* tracker =
            emptied.FirstChildElement("Settings")->FirstChildElement("Hardware")->FirstChildElement("Tracker");
        // Removes the children but leaves the element, its attributes and its place among its
        // neighbours, which the save has to keep too.
        tracker->FirstChildElement("Devices")->Clear();
        tracker->FirstChildElement("Default")->Clear();
        TrackerSettings rebuilt(&emptied);
        // Takes the hidden flag from `original`; the loops below copy only default targets and
        // devices. A test that changes the flag on `section` would therefore have to copy it here
        // as well.
        EXPECT_TRUE(rebuilt.load());
        for (int type = 0; type < 3; ++type) {
            const auto slotType = static_cast<TrackerSettings::TrackerTargetType>(type);
            Target slot;
            // An unset slot is passed on as a blank target. It has no names, and save writes a
            // default target only when it has both.
            if (!section.getDefaultTrackerTargetInfo(slotType, slot)) slot = Target();
            rebuilt.setDefaultTargetInfo(slotType, slot);
        }
        for (unsigned int i = 0; i < section.getNumDevices(); ++i) {
            Device device;
            section.getDeviceByIndex(i, device);
            rebuilt.addDevice(device);
        }
        EXPECT_TRUE(rebuilt.save());
        return test::readFile(path);
    }

    // Gives access to the live tree, so a test can change it without the section knowing.
    TiXmlElement* devicesElement() {
        return document->FirstChildElement("Settings")->FirstChildElement("Hardware")
            ->FirstChildElement("Tracker")->FirstChildElement("Devices");
    }
};

// A save after changes writes the devices in place where they kept their form; the file
// must hold what a save into an emptied "Devices" writes.
TEST_F(TrackerInPlaceTest, SavesInPlaceWriteWhatARebuildWrites) {
    // Read from tests/data and not from the copy in the temporary folder, since the first save
    // overwrites that copy.
    const std::string original = test::readFile(dataFile("tracker-rich.xml"));
    TrackerSettings section(&loadFixture("tracker-rich.xml"));
    ASSERT_TRUE(section.load());
    // Saves first and compares afterwards. The steps build on each other: each save starts from
    // the tree the one before it left, while the reference always starts from the original text.
    auto expectRebuiltBytes = [&](const std::string& what) {
        ASSERT_TRUE(section.save()) << what;
        EXPECT_EQ(written(), rebuiltBytes(section, original)) << what;
    };
    expectRebuiltBytes("as loaded");
    Device changed;
    ASSERT_TRUE(section.getDeviceByIndex(0, changed));
    // The new name needs escaping, so writing over an old value has to apply the same rules as
    // writing a new one.
    changed.setName("renamed <device>");
    const float position[3] = {1.5f, -2, 1e-7f};
    changed.setPosition(position);
    ASSERT_TRUE(section.setDeviceByIndex(0, changed));
    expectRebuiltBytes("values changed");
    // One more target changes the number of elements inside the device, so replacing attribute
    // values is no longer enough.
    changed.addTrackerTargetInfo(makeTarget("one more target", "", TrackerSettings::TRACKER_TARGET_TYPE_HEAD));
    ASSERT_TRUE(section.setDeviceByIndex(0, changed));
    expectRebuiltBytes("a target more");
    section.addDevice(changed);
    expectRebuiltBytes("a device more");
    // Each later device moves up by one and now meets an element written for another device, which
    // may have a different number of targets.
    ASSERT_TRUE(section.removeDeviceByIndex(0));
    expectRebuiltBytes("the first removed");
    // Changes the tree only; the section's values stay the same. The save must notice by looking
    // at the element and drop the comment, as the reference never contains it.
    devicesElement()->FirstChildElement("Device")->LinkEndChild(new TiXmlComment("foreign"));
    expectRebuiltBytes("foreign content in a device");

    // The default targets: written in place, one fewer, one more again, foreign content.
    section.setDefaultTargetInfo(TrackerSettings::TRACKER_TARGET_TYPE_PRIMARY,
                                 makeTarget("pen & <more>", "Magnetic", TrackerSettings::TRACKER_TARGET_TYPE_PRIMARY));
    expectRebuiltBytes("a default target renamed");
    // The slot still has a type, but without a name it is not written, so its element has to
    // disappear from in front of the others.
    section.setDefaultTargetInfo(TrackerSettings::TRACKER_TARGET_TYPE_HEAD,
                                 makeTarget("", "Magnetic", TrackerSettings::TRACKER_TARGET_TYPE_HEAD));
    expectRebuiltBytes("the first default target without a name");
    section.setDefaultTargetInfo(TrackerSettings::TRACKER_TARGET_TYPE_SECONDARY, Target());
    expectRebuiltBytes("the last default target emptied");
    // The HEAD target has to return ahead of the PRIMARY one that is already there; adding it at
    // the end would give the wrong order.
    section.setDefaultTargetInfo(TrackerSettings::TRACKER_TARGET_TYPE_HEAD,
                                 makeTarget("glasses", "Optical", TrackerSettings::TRACKER_TARGET_TYPE_HEAD));
    expectRebuiltBytes("the first default target back");
    // The first "Target" belongs to the HEAD slot. Its type is altered in the tree alone, and the
    // save has to put HEAD back even though the slot's values did not change.
    document->FirstChildElement("Settings")->FirstChildElement("Hardware")->FirstChildElement("Tracker")
        ->FirstChildElement("Default")->FirstChildElement("Target")->SetAttribute("type", "SECONDARY");
    expectRebuiltBytes("a default target's type changed in the document");
    document->FirstChildElement("Settings")->FirstChildElement("Hardware")->FirstChildElement("Tracker")
        ->FirstChildElement("Default")->LinkEndChild(new TiXmlComment("foreign"));
    expectRebuiltBytes("foreign content in the default targets");
}

// A long list of devices written in place: changed devices anywhere in it, and a device
// far down the list that lost its form, must leave what a rebuild writes.
TEST_F(TrackerInPlaceTest, LongListsSavedInPlaceWriteWhatARebuildWrites) {
    const std::string original = test::readFile(dataFile("tracker-rich.xml"));
    TrackerSettings section(&loadFixture("tracker-rich.xml"));
    ASSERT_TRUE(section.load());
    // The added devices start as copies of a complete fixture device with plug-ins and targets, so
    // each element has nested content to be matched.
    Device base;
    ASSERT_TRUE(section.getDeviceByIndex(0, base));
    // The new devices follow the fixture's three, so "device 0" is at index 3 and the list grows
    // to 2503.
    for (int i = 0; i < 2500; ++i) {
        base.setName(("device " + std::to_string(i)).c_str());
        const float position[3] = {float(i), 0.25f, -1};
        base.setPosition(position);
        section.addDevice(base);
    }
    ASSERT_TRUE(section.save());  // from here on, each device is in its form
    for (unsigned int index : {3u, 1100u, 2400u}) {
        Device device;
        ASSERT_TRUE(section.getDeviceByIndex(index, device));
        device.setName("changed & <renamed>");
        const float position[3] = {1e-7f, -2.5f, 3};
        device.setPosition(position);
        // The middle one also loses its targets, so its element must shrink; the other two change
        // their values only.
        if (index == 1100u) device.removeAllTrackerTargetInfos();
        ASSERT_TRUE(section.setDeviceByIndex(index, device));
    }
    ASSERT_TRUE(section.save());
    // Compares a short verdict instead of the texts themselves, so a failure names the first
    // differing byte without printing megabytes.
    EXPECT_EQ(test::sameText(written(), rebuiltBytes(section, original)), "equal") << "values changed";
    TiXmlElement* device = devicesElement()->FirstChildElement("Device");
    // Starting at the first device, 1900 moves lead to the element at index 1900.
    for (int i = 0; i < 1900; ++i) device = device->NextSiblingElement("Device");
    device->LinkEndChild(new TiXmlComment("foreign"));
    // Combines two disturbances in one save: a foreign comment at 1900, and from 2000 on each
    // device one place ahead of its old element.
    ASSERT_TRUE(section.removeDeviceByIndex(2000));
    ASSERT_TRUE(section.save());
    EXPECT_EQ(test::sameText(written(), rebuiltBytes(section, original)), "equal")
        << "foreign content in device 1900";

    // Read back: every device in file order, as saved.
    TiXmlDocument reread(document->Value());
    ASSERT_TRUE(reread.LoadFile());
    TrackerSettings loaded(&reread);
    ASSERT_TRUE(loaded.load());
    // Must hold before the loop, which uses the same indices on both sections and ignores what
    // `getDeviceByIndex` returns.
    ASSERT_EQ(loaded.getNumDevices(), section.getNumDevices());
    for (unsigned int i = 0; i < section.getNumDevices(); ++i) {
        Device expected, actual;
        section.getDeviceByIndex(i, expected);
        loaded.getDeviceByIndex(i, actual);
        // Holds the position in the first three places and the nine rotation values after them, so
        // one loop compares the whole pose.
        float expectedPose[12], actualPose[12];
        expected.getPosition(expectedPose);
        expected.getRotation(expectedPose + 3);
        actual.getPosition(actualPose);
        actual.getRotation(actualPose + 3);
        ASSERT_STREQ(actual.getName(), expected.getName()) << i;
        // The tolerance has a fixed and a relative part: 1e-7 comes back as 0, which is within
        // 1e-6, and for a position of 2499 about 0.0025 is allowed.
        for (int k = 0; k < 12; ++k)  // the file holds six decimals
            ASSERT_NEAR(actualPose[k], expectedPose[k], 1e-6 + std::fabs(expectedPose[k]) * 1e-6) << i << ", " << k;
        ASSERT_EQ(actual.getNumTrackerTargetInfos(), expected.getNumTrackerTargetInfos()) << i;
    }
}

}  // namespace
}  // namespace internal
}  // namespace tervox
