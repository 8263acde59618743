// The parts of a settings document that the keys reach: the root values of the Settings
// object and its five sections, and the records of the sections' lists. Each kind of
// record has one way to be read, changed and stored back, and one fresh form (the
// defaults of a new section, or a new record).
#ifndef TERVOX_KEYS_PARTS_H
#define TERVOX_KEYS_PARTS_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <tervox/CalibrationSettings.h>
#include <tervox/ControlPanelSettings.h>
#include <tervox/DisplaySettings.h>
#include <tervox/Settings.h>
#include <tervox/TrackerSettings.h>
#include <tervox/UserSettings.h>

class TiXmlDocument;

namespace tervox {
namespace internal {
namespace keys {

// The indices of a key's records, outermost first: {1, 2} for tracker.device[1].target[2].
using Indices = std::vector<unsigned int>;

// The part that saves a value: a section (SettingsBase::Type) or the root values.
const int ROOT_PART = 5;
const int PART_COUNT = 6;

class Parts {
public:
    explicit Parts(Settings& settings);
    ~Parts();

    Settings& settings() { return settings_; }
    // Whether the settings have a document; without one every section reads as its
    // defaults and nothing can change.
    bool hasDocument() const { return settings_.getDocument() != nullptr; }
    const TiXmlDocument* document() const { return settings_.getDocument(); }

    CalibrationSettings& calibration();
    ControlPanelSettings& controlPanel();
    DisplaySettings& display();
    TrackerSettings& tracker();
    UserSettings& user();

    // Saves one part through its own save(); false, with `why` saying why, when it fails.
    bool save(int part, std::string& why);

private:
    SettingsBase& section(SettingsBase::Type type);

    Settings& settings_;
    std::unique_ptr<SettingsBase> defaults_[5];  // when there is no document
};

// One plug-in slot of a device (0 Win32, 1 Win64) and what it holds.
struct PluginSlot {
    TrackerSettings::TrackerPluginPlatform slot = TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN32;
    TrackerSettings::TrackerPluginInfo plugin;
};

// One default target slot (head, primary, secondary) and what it holds.
struct DefaultTarget {
    TrackerSettings::TrackerTargetType slot = TrackerSettings::TRACKER_TARGET_TYPE_HEAD;
    TrackerSettings::TrackerTargetInfo target;
};

using Identity = DisplaySettings::DisplayManufacturerModelEdidData;

// How a kind of record is reached. Specialised for the root values (Settings), each
// section class, DisplaySettings::DisplayData (display.display[i]), Identity
// (display.edid[i]), TrackerDeviceInfo (tracker.device[i]), PluginSlot
// (tracker.device[i].plugin[j]), TrackerTargetInfo (tracker.device[i].target[j]) and
// DefaultTarget (the slot's type as the last index).
template <typename Record>
struct Records {
    // Hands `use` the record: the live section, or a copy of a list record. False when
    // the record does not exist.
    static bool read(Parts& parts, const Indices& indices, const std::function<void(const Record&)>& use);

    // Hands `change` the record to change and stores it back when `change` returns true.
    // False, with `why` set, when `change` or the section refuses the changed record.
    static bool modify(Parts& parts, const Indices& indices,
                       const std::function<bool(Record&, std::string&)>& change, std::string& why);

    // Hands `use` the record as it is before anything changed it: a new section's
    // defaults, or a new record as add creates it.
    static void fresh(const std::function<void(const Record&)>& use);
};

// A new target of a device as add creates it: what a "Target" without attributes reads as.
TrackerSettings::TrackerTargetInfo newDeviceTarget();

}  // namespace keys
}  // namespace internal
}  // namespace tervox

#endif
