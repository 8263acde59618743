// TrackerSettings: the section "Settings"/"Hardware"/"Tracker" of the settings document.
// It holds the tracker server hidden flag, one default target for each target type (head,
// primary, secondary) and the ordered list of tracker devices, each with its pose, one
// plug-in for each platform and its own targets. The records of a device, a plug-in and a
// target are plain values nested in the class.
//
// Threading: a section, its records and every other section of the same document are used
// by one thread at a time; callers serialise access.
#ifndef TERVOX_TRACKERSETTINGS_H
#define TERVOX_TRACKERSETTINGS_H

#include <string>
#include <unordered_map>
#include <vector>

#include <tervox/Export.h>
#include <tervox/SettingsBase.h>

class TiXmlElement;

namespace tervox {
namespace internal {

class TERVOX_SETTINGS_EXPORT TrackerSettings : public SettingsBase {
public:
    // The platform a plug-in is built for. In the file: "Win32", "Win64"; any other text
    // reads as NONE. Only WIN32 and WIN64 name a plug-in slot of a device.
    enum TrackerPluginPlatform : int {
        TRACKER_PLUGIN_PLATFORM_NONE = -1,
        TRACKER_PLUGIN_PLATFORM_WIN32 = 0,
        TRACKER_PLUGIN_PLATFORM_WIN64 = 1,
    };

    // The type of a target. In the file: "HEAD", "PRIMARY", "SECONDARY" (exact case); any
    // other text reads as NONE.
    enum TrackerTargetType : int {
        TRACKER_TARGET_TYPE_NONE = -1,
        TRACKER_TARGET_TYPE_HEAD = 0,
        TRACKER_TARGET_TYPE_PRIMARY = 1,
        TRACKER_TARGET_TYPE_SECONDARY = 2,
    };

    // One plug-in of a device: its platform and the names of its debug and release builds.
    // Setters store any value without a test. Text getters return the record's own copy,
    // valid until that field changes or the record is destroyed; never null.
    class TERVOX_SETTINGS_EXPORT TrackerPluginInfo {
    public:
        // Platform NONE, both names empty.
        TrackerPluginInfo();
        ~TrackerPluginInfo();
        TrackerPluginInfo(const TrackerPluginInfo& other);
        TrackerPluginInfo& operator=(const TrackerPluginInfo& other);
        TrackerPluginInfo(TrackerPluginInfo&& other) noexcept;
        TrackerPluginInfo& operator=(TrackerPluginInfo&& other) noexcept;

        void setPlatform(TrackerPluginPlatform value) { platform = value; }
        TrackerPluginPlatform getPlatform() const { return platform; }

        // A null text is ignored; an empty text empties the name. Control characters the
        // file cannot hold (all but tab, line feed and carriage return; also U+FFFE,
        // U+FFFF) are dropped.
        void setDebugName(const char* text);
        const char* getDebugName() const { return debugName.c_str(); }
        void setReleaseName(const char* text);
        const char* getReleaseName() const { return releaseName.c_str(); }

    private:
        TrackerPluginPlatform platform;
        std::string debugName;
        std::string releaseName;
    };

    // One tracked target: a name, the name of a device (stored, never looked up), an id, a
    // type and a pose. A new target has empty texts, id -1, type NONE, position 0, 0, 0
    // and the identity rotation. Nothing is validated or normalised.
    class TERVOX_SETTINGS_EXPORT TrackerTargetInfo {
    public:
        TrackerTargetInfo();
        ~TrackerTargetInfo();
        TrackerTargetInfo(const TrackerTargetInfo& other);
        TrackerTargetInfo& operator=(const TrackerTargetInfo& other);
        TrackerTargetInfo(TrackerTargetInfo&& other) noexcept;
        TrackerTargetInfo& operator=(TrackerTargetInfo&& other) noexcept;

        // A null text is ignored; an empty text empties the field. Control characters the
        // file cannot hold are dropped, as for a plug-in's names. Getters return the
        // record's own copy, valid until that field changes; never null.
        void setName(const char* text);
        const char* getName() const { return name.c_str(); }
        void setDeviceName(const char* text);
        const char* getDeviceName() const { return deviceName.c_str(); }

        void setId(int value) { id = value; }
        int getId() const { return id; }
        void setType(TrackerTargetType value) { type = value; }
        TrackerTargetType getType() const { return type; }

        // The position is three floats x, y, z; the rotation nine floats of a 3x3 matrix,
        // row by row (element 3*r + c is row r, column c). They are copied in and out as
        // they stand; a null pointer does nothing.
        void setPosition(const float* values);
        void getPosition(float* values) const;
        void setRotation(const float* values);
        void getRotation(float* values) const;

        // Writes sixteen floats, a row-major 4x4 matrix: the rotation in the upper left,
        // the position in the last column, 0 0 0 1 as the last row. A null pointer does
        // nothing.
        void getTransform(float* matrix) const;

    private:
        std::string name;
        std::string deviceName;
        int id;
        TrackerTargetType type;
        float position[3];
        float rotation[9];
    };

    // One tracker device: a name, a pose, one plug-in slot for each platform (slot 0
    // WIN32, slot 1 WIN64) and an ordered list of targets. A new device has an empty name,
    // position 0, 0, 0, the identity rotation, two new plug-ins and no targets. A copy
    // shares nothing with its source.
    class TERVOX_SETTINGS_EXPORT TrackerDeviceInfo {
    public:
        TrackerDeviceInfo();
        ~TrackerDeviceInfo();
        TrackerDeviceInfo(const TrackerDeviceInfo& other);
        TrackerDeviceInfo& operator=(const TrackerDeviceInfo& other);
        TrackerDeviceInfo(TrackerDeviceInfo&& other) noexcept;
        TrackerDeviceInfo& operator=(TrackerDeviceInfo&& other) noexcept;

        // As for a target.
        void setName(const char* text);
        const char* getName() const { return name.c_str(); }
        void setPosition(const float* values);
        void getPosition(float* values) const;
        void setRotation(const float* values);
        void getRotation(float* values) const;
        void getTransform(float* matrix) const;

        // Stores `plugin` whole in the slot its platform names; the other slot stays. A
        // plug-in whose platform is neither WIN32 nor WIN64 changes neither slot.
        void setTrackerPluginInfo(const TrackerPluginInfo& plugin);

        // The slot of that platform as it stands (a slot never filled has platform NONE
        // and empty names). For any other platform, a shared empty plug-in. The reference
        // stays valid until the slot changes or the device is destroyed.
        const TrackerPluginInfo& getTrackerPluginInfo(TrackerPluginPlatform platform) const;

        // Empties the slot of `platform` (platform NONE, both names empty), as a slot never
        // filled is; any other platform does nothing.
        void removeTrackerPluginInfo(TrackerPluginPlatform platform);

        // The release name of the WIN32 slot, whatever that slot's platform field holds.
        const char* getPluginName() const;

        // Appends a copy of `target`; the same target may be added twice.
        void addTrackerTargetInfo(const TrackerTargetInfo& target);

        // The target at `index`, valid until the list changes or the device is destroyed.
        // For an index at or above the count, a shared empty target.
        const TrackerTargetInfo& getTrackerTargetInfo(unsigned int index) const;
        unsigned int getNumTrackerTargetInfos() const;

        // Replaces the target at `index` with a copy of `target`, keeping its place; false,
        // nothing changed, when the index is at or above the count.
        bool setTrackerTargetInfo(unsigned int index, const TrackerTargetInfo& target);

        // Removes the target at `index` (later ones move up one place); false, nothing
        // changed, when the index is at or above the count.
        bool removeTrackerTargetInfo(unsigned int index);

        // Empties the list of targets.
        void removeAllTrackerTargetInfos();

    private:
        std::string name;
        float position[3];
        float rotation[9];
        TrackerPluginInfo plugins[2];
        std::vector<TrackerTargetInfo> targets;
    };

    // Not dirty; refers to `document` (may be null), which it never owns. Three unset
    // default targets, no devices, the flag false. Loads nothing.
    explicit TrackerSettings(TiXmlDocument* document);
    ~TrackerSettings() override;

    // Copy every member, the dirty flag and the document pointer included: the copy
    // shares the document and holds deep copies of the targets and devices.
    TrackerSettings(const TrackerSettings& other);
    TrackerSettings& operator=(const TrackerSettings& other);

    // Reads "Settings"/"Hardware"/"Tracker". False, with nothing changed, when the element
    // is not there. Otherwise the file's devices are appended to those the host added and
    // its default targets set over the host's (on any later load, the devices and default
    // targets held before are dropped first, so that nothing is read twice: also after a
    // first load that found no element, since what the host added since is then in the
    // document, written by a save); the dirty flag is cleared and the result is true.
    // - "tracking_server_hidden": missing reads as false.
    // - each "Default"/"Target" whose "type" is exactly a type text sets that slot's type
    //   and, where present, its "name" and "device_name"; later elements of one type
    //   override earlier ones attribute by attribute. Others are ignored.
    // - each "Devices"/"Device" is appended, repeated names included: a missing name is
    //   empty, a missing "Position" or "Rotation" (or component) reads as 0, 0, 0 and the
    //   identity; each "Plugin" fills the slot of its platform (a later one replaces an
    //   earlier; one naming no platform is ignored); each "Target" is appended with its
    //   name, "id" (0 when missing or unreadable), type (NONE for an unknown text) and pose.
    bool load() override;

    // Writes "tracking_server_hidden", then empties "Default" and "Devices" (creating the
    // path and both elements where missing) and rebuilds them from the section; what else
    // "Tracker" holds stays. Writes whether or not the section is dirty. Then writes the
    // whole document to its file. False without a document or when the file could not be
    // written (the dirty flag then stays); true clears the dirty flag.
    bool save() override;

    // Does nothing; false.
    bool loadFromDefault();

    // The slot of `type` becomes a copy of `target`, its type field included (a slot
    // counts as set when that field is not NONE). A type outside HEAD..SECONDARY does
    // nothing. The dirty flag is not touched; a stored slot counts as unsaved all the same
    // (Settings::reload() keeps it, and the next save writes it).
    void setDefaultTargetInfo(TrackerTargetType type, const TrackerTargetInfo& target);

    // Copies the slot of `type` into `target` and returns true when the slot is set;
    // false, `target` untouched, when it is not or the type is outside HEAD..SECONDARY.
    bool getDefaultTrackerTargetInfo(TrackerTargetType type, TrackerTargetInfo& target) const;

    unsigned int getNumDevices() const;

    // Copies the device at `index` into `device`; false, `device` untouched, when the
    // index is at or above the count.
    bool getDeviceByIndex(unsigned int index, TrackerDeviceInfo& device) const;

    // Copies the first device whose name equals `name` exactly (case significant) into
    // `device`; false, `device` untouched, when none does or `name` is null.
    bool getDevice(const char* name, TrackerDeviceInfo& device) const;

    // Appends a copy of `device`, also when its name is already in the list; marks the
    // section dirty; true.
    bool addDevice(const TrackerDeviceInfo& device);

    // Changes no device. With a name: marks the section dirty and returns true. With a
    // null name: false, nothing changed.
    bool updateDevice(const char* name, const TrackerDeviceInfo& device);

    // Erases the device at `index` (later ones move up) and marks the section dirty; false,
    // nothing changed, when the index is at or above the count.
    bool removeDeviceByIndex(unsigned int index);

    // Erases the first device whose name equals `name` exactly; false, nothing changed,
    // when none does or `name` is null.
    bool removeDevice(const char* name);

    // Replaces the device at `index` with a copy of `device`, keeping its place in the list
    // (names may repeat), and marks the section dirty. False, nothing changed, when the
    // index is at or above the count.
    bool setDeviceByIndex(unsigned int index, const TrackerDeviceInfo& device);

    // The texts of the file for a platform ("Win32", "Win64") and a target type ("HEAD",
    // "PRIMARY", "SECONDARY"), as load reads and save writes them: the empty text for any
    // other value; a text that is not exactly one of them (letter case counts) reads as
    // NONE. The texts returned are constants of the library.
    static const char* convertPluginPlatformToString(TrackerPluginPlatform platform);
    static TrackerPluginPlatform converStringToPluginPlatform(const char* text);
    static const char* convertTargetTypeToString(TrackerTargetType type);
    static TrackerTargetType convertStringToTargetType(const char* text);

    // The flag is stored and written. The dirty flag is not touched; the value counts as
    // unsaved all the same (Settings::reload() keeps it, and the next save writes it).
    void setTrackerServerHidden(bool hidden);
    bool isTrackerServerHidden() const { return trackerServerHidden; }

private:
    // Writes the section's values into `target` (getting or creating its element); the
    // first half of save(), which then writes the file.
    void writeInto(TiXmlDocument* target) const;

    int findDeviceIndex(const char* name) const;

    void readDefaultTrackerTarget(TiXmlElement* element, const char* typeText);
    void writeDefaultTrackerTargets(TiXmlElement* element) const;
    void readTrackerDevice(TiXmlElement* element, TrackerDeviceInfo& device) const;
    // The writers of a device and its parts build a fresh element, or write one that holds
    // the same form in place; false when the element held another form and must be replaced.
    bool writeTrackerDevice(TiXmlElement* element, const TrackerDeviceInfo& device) const;
    void readTrackerPlugin(TiXmlElement* element, TrackerPluginInfo& plugin) const;
    bool writeTrackerPlugin(TiXmlElement* element, const TrackerPluginInfo& plugin) const;
    void readTrackerTarget(TiXmlElement* element, TrackerTargetInfo& target) const;
    bool writeTrackerTarget(TiXmlElement* element, const TrackerTargetInfo& target) const;


    TrackerTargetInfo defaultTargets[3];
    std::vector<TrackerDeviceInfo> devices;
    bool trackerServerHidden;
    bool loadedBefore = false;  // a load() has run: the next one starts afresh

    // Where the first device of each name is, kept in step with a long list (rebuilt by the
    // first lookup after a change that moved devices), so that lookups by name do not scan.
    mutable std::unordered_map<std::string, unsigned int> devicePositions;
    mutable bool devicePositionsStale = true;
};

}  // namespace internal
}  // namespace tervox

#endif
