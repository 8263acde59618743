/*
 * Gives the settings' root values, sections and list records one common way to be read and
 * changed. Parts finds a section: the live one when the settings have it, otherwise a default one
 * that it creates and keeps. The Records specialisations build on this: root values and sections
 * are handed out by reference and changed in place, while changeable list records are copied out,
 * passed to the callback and put back once it accepts. Plug-in slots and device targets nest
 * inside Records<Device>, so a change goes from the record's copy to the device's copy and then to
 * the tracker section. Writing a part out is a separate step, Parts::save().
 */
#include "keys/Parts.h"

#include "document/SectionFactory.h"

namespace tervox {
namespace internal {
namespace keys {

namespace {

using DisplayData = DisplaySettings::DisplayData;
using Device = TrackerSettings::TrackerDeviceInfo;
using Target = TrackerSettings::TrackerTargetInfo;
using Plugin = TrackerSettings::TrackerPluginInfo;

// A section of the live document, handed out and changed in place.
template <typename Section>
struct SectionRecords {
    // Has no general definition: the specialisations below tie each section class to its accessor
    // in Parts, and another section class would need its own.
    static Section& of(Parts& parts);

    // Always true, because Parts returns a section even when the settings have none.
    static bool read(Parts& parts, const std::function<void(const Section&)>& use) {
        use(of(parts));
        return true;
    }
    // The callback works on the section itself, not on a copy, so whatever it altered before
    // returning false stays altered. A callback should check first and change afterwards.
    static bool modify(Parts& parts, const std::function<bool(Section&, std::string&)>& change,
                       std::string& why) {
        return change(of(parts), why);
    }
    static void fresh(const std::function<void(const Section&)>& use) {
        // Built for this call and gone after it, so `use` must not keep the reference.
        const Section defaults(nullptr);
        use(defaults);
    }
};

template <> CalibrationSettings& SectionRecords<CalibrationSettings>::of(Parts& p) { return p.calibration(); }
template <> ControlPanelSettings& SectionRecords<ControlPanelSettings>::of(Parts& p) { return p.controlPanel(); }
template <> DisplaySettings& SectionRecords<DisplaySettings>::of(Parts& p) { return p.display(); }
template <> TrackerSettings& SectionRecords<TrackerSettings>::of(Parts& p) { return p.tracker(); }
template <> UserSettings& SectionRecords<UserSettings>::of(Parts& p) { return p.user(); }

// Checked before an index is cast to the platform enum, so that an index from a key cannot become
// a platform that has no slot.
bool isPluginSlot(unsigned int index) {
    return index == TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN32 ||
           index == TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN64;
}

// The index is unsigned, so one upper bound is enough.
bool isDefaultSlot(unsigned int index) {
    return index <= TrackerSettings::TRACKER_TARGET_TYPE_SECONDARY;
}

}  // namespace

// Only a reference is kept, so the Settings object must outlive this one.
Parts::Parts(Settings& settings) : settings_(settings) {}
Parts::~Parts() = default;

// Looks for the live section on every call, so a section that appears later is used from the next
// call on. `type` also indexes defaults_, which has five places; ROOT_PART (5) must therefore not
// be passed here.
SettingsBase& Parts::section(SettingsBase::Type type) {
    if (SettingsBase* live = settings_.getSettings(type)) return *live;
    // Created on first need and then kept, so that repeated calls return the same object and
    // references to it hold as long as this Parts does.
    if (!defaults_[type]) defaults_[type].reset(createSection(type, nullptr));
    return *defaults_[type];
}

// The casts in these accessors are unchecked: they rely on each type constant being paired with
// its own class.
CalibrationSettings& Parts::calibration() {
    return static_cast<CalibrationSettings&>(section(SettingsBase::TYPE_CALIBRATION));
}
ControlPanelSettings& Parts::controlPanel() {
    return static_cast<ControlPanelSettings&>(section(SettingsBase::TYPE_CONTROL_PANEL));
}
DisplaySettings& Parts::display() { return static_cast<DisplaySettings&>(section(SettingsBase::TYPE_DISPLAY)); }
TrackerSettings& Parts::tracker() { return static_cast<TrackerSettings&>(section(SettingsBase::TYPE_TRACKER)); }
UserSettings& Parts::user() { return static_cast<UserSettings&>(section(SettingsBase::TYPE_USER)); }

bool Parts::save(int part, std::string& why) {
    // Must come first: without a document, section() could hand back a default object, which
    // belongs to no file.
    if (!hasDocument()) {
        why = "the settings have no document";
        return false;
    }
    // Part 5 is the Settings object itself, and lower numbers are section types. The cast gives
    // both branches the same reference type, so nothing is copied.
    SettingsBase& saved = part == ROOT_PART ? static_cast<SettingsBase&>(settings_)
                                            : section(static_cast<SettingsBase::Type>(part));
    if (saved.save()) return true;
    why = saved.getLastError().getMessage();
    // Makes sure that the caller gets a reason even when the section reports none.
    if (why.empty()) why = "cannot write the file";
    return false;
}

Target newDeviceTarget() {
    Target target;
    target.setId(0);  // a "Target" without "id" reads as 0
    return target;
}

// The root values.

template <>
bool Records<Settings>::read(Parts& parts, const Indices&, const std::function<void(const Settings&)>& use) {
    use(parts.settings());
    return true;
}

template <>
bool Records<Settings>::modify(Parts& parts, const Indices&,
                               const std::function<bool(Settings&, std::string&)>& change, std::string& why) {
    // The callback changes the live object, so there is nothing to store back.
    return change(parts.settings(), why);
}

// The object is created on the first call and never deleted, so a reference to it stays good until
// the process ends.
template <>
void Records<Settings>::fresh(const std::function<void(const Settings&)>& use) {
    // One for the process (it computes the locations, and loads nothing), kept like the
    // key table it serves.
    static const Settings* const defaults = new Settings(false);
    use(*defaults);
}

// The sections.

#define TERVOX_SECTION_RECORDS(Section)                                                          \
    template <>                                                                                  \
    bool Records<Section>::read(Parts& parts, const Indices&,                                    \
                                const std::function<void(const Section&)>& use) {                \
        return SectionRecords<Section>::read(parts, use);                                        \
    }                                                                                            \
    template <>                                                                                  \
    bool Records<Section>::modify(Parts& parts, const Indices&,                                  \
                                  const std::function<bool(Section&, std::string&)>& change,     \
                                  std::string& why) {                                            \
        return SectionRecords<Section>::modify(parts, change, why);                              \
    }                                                                                            \
    template <>                                                                                  \
    void Records<Section>::fresh(const std::function<void(const Section&)>& use) {               \
        SectionRecords<Section>::fresh(use);                                                     \
    }

// Each line defines read, modify and fresh for one section class by forwarding to SectionRecords.
// The indices are dropped, since there is one section of a kind.
TERVOX_SECTION_RECORDS(CalibrationSettings)
TERVOX_SECTION_RECORDS(ControlPanelSettings)
TERVOX_SECTION_RECORDS(DisplaySettings)
TERVOX_SECTION_RECORDS(TrackerSettings)
TERVOX_SECTION_RECORDS(UserSettings)
#undef TERVOX_SECTION_RECORDS

// display.display[i]

template <>
bool Records<DisplayData>::read(Parts& parts, const Indices& indices,
                                const std::function<void(const DisplayData&)>& use) {
    DisplayData display{};
    // at() throws std::out_of_range when the key brought no index, while an index beyond the list
    // simply gives false. The same holds for the other list records.
    if (!parts.display().getDisplayByIndex(indices.at(0), display)) return false;
    use(display);
    return true;
}

// Changes a copy, so a callback that refuses halfway leaves the section as it was.
template <>
bool Records<DisplayData>::modify(Parts& parts, const Indices& indices,
                                  const std::function<bool(DisplayData&, std::string&)>& change,
                                  std::string& why) {
    DisplaySettings& section = parts.display();
    DisplayData display{};
    // A missing display returns false without touching `why`; a caller that wants a message for
    // that case has to supply it.
    if (!section.getDisplayByIndex(indices.at(0), display)) return false;
    if (!change(display, why)) return false;
    // The index has been checked by now, so a refusal here is reported as a clash of ids, naming
    // the id that the callback left in the copy.
    if (section.setDisplayByIndex(indices[0], display)) return true;
    why = "another display has the id " + std::to_string(display.id);
    return false;
}

template <>
void Records<DisplayData>::fresh(const std::function<void(const DisplayData&)>& use) {
    const DisplayData display{};  // what a "Display" without attributes reads as
    use(display);
}

// display.edid[i]: the library only reads them.

template <>
bool Records<Identity>::read(Parts& parts, const Indices& indices,
                             const std::function<void(const Identity&)>& use) {
    Identity identity{};
    if (!parts.display().getDisplayEdidByIndex(indices.at(0), identity)) return false;
    use(identity);
    return true;
}

// Refuses before looking at the indices and never calls the callback.
template <>
bool Records<Identity>::modify(Parts&, const Indices&, const std::function<bool(Identity&, std::string&)>&,
                               std::string& why) {
    why = "the library never writes the accepted display identities";
    return false;
}

template <>
void Records<Identity>::fresh(const std::function<void(const Identity&)>& use) {
    const Identity identity{};
    use(identity);
}

// tracker.device[i]

template <>
bool Records<Device>::read(Parts& parts, const Indices& indices, const std::function<void(const Device&)>& use) {
    Device device;
    if (!parts.tracker().getDeviceByIndex(indices.at(0), device)) return false;
    use(device);
    return true;
}

template <>
bool Records<Device>::modify(Parts& parts, const Indices& indices,
                             const std::function<bool(Device&, std::string&)>& change, std::string& why) {
    TrackerSettings& section = parts.tracker();
    Device device;
    if (!section.getDeviceByIndex(indices.at(0), device)) return false;
    // The order matters: the device is stored only after the callback has accepted it, and a
    // refusal drops the copy.
    return change(device, why) && section.setDeviceByIndex(indices[0], device);
}

template <>
void Records<Device>::fresh(const std::function<void(const Device&)>& use) {
    const Device device;
    use(device);
}

// tracker.device[i].plugin[j]: slot j of device i.

template <>
bool Records<PluginSlot>::read(Parts& parts, const Indices& indices,
                               const std::function<void(const PluginSlot&)>& use) {
    // Tested before the device is looked up, so a slot number other than the two platforms gives
    // false even for an existing device.
    if (!isPluginSlot(indices.at(1))) return false;
    // The slot is put together for this call from the device's copy. The result says whether the
    // device exists; an unfilled slot of an existing device is still read and gives true.
    return Records<Device>::read(parts, indices, [&](const Device& device) {
        PluginSlot slot;
        slot.slot = static_cast<TrackerSettings::TrackerPluginPlatform>(indices[1]);
        slot.plugin = device.getTrackerPluginInfo(slot.slot);
        use(slot);
    });
}

template <>
bool Records<PluginSlot>::modify(Parts& parts, const Indices& indices,
                                 const std::function<bool(PluginSlot&, std::string&)>& change,
                                 std::string& why) {
    if (!isPluginSlot(indices.at(1))) return false;
    // The change passes through two copies: the callback edits the slot, the lambda puts it into
    // the device, and Records<Device>::modify stores the device in the section.
    return Records<Device>::modify(parts, indices, [&](Device& device, std::string& reason) {
        PluginSlot slot;
        slot.slot = static_cast<TrackerSettings::TrackerPluginPlatform>(indices[1]);
        slot.plugin = device.getTrackerPluginInfo(slot.slot);
        // Returning false here also stops the outer modify from storing the device. After an
        // accepted change the plug-in's platform decides: for slot 1 (Win64) a Win64 plug-in is
        // stored, and one with another platform empties the slot.
        if (!change(slot, reason)) return false;
        // A slot holds its own platform or none: an unfilled slot has empty names.
        if (slot.plugin.getPlatform() == slot.slot) device.setTrackerPluginInfo(slot.plugin);
        else device.removeTrackerPluginInfo(slot.slot);
        return true;
    }, why);
}

template <>
void Records<PluginSlot>::fresh(const std::function<void(const PluginSlot&)>& use) {
    const PluginSlot slot;
    use(slot);
}

// tracker.device[i].target[j]

template <>
bool Records<Target>::read(Parts& parts, const Indices& indices, const std::function<void(const Target&)>& use) {
    // The outer read returns true for an existing device even when it has no such target, so its
    // result is not used and this flag carries the answer.
    bool found = false;
    Records<Device>::read(parts, indices, [&](const Device& device) {
        // The index is compared with the count before the target is fetched: with three targets, 0
        // to 2 pass and 3 is refused.
        if (indices.at(1) >= device.getNumTrackerTargetInfos()) return;
        found = true;
        use(device.getTrackerTargetInfo(indices[1]));
    });
    return found;
}

template <>
bool Records<Target>::modify(Parts& parts, const Indices& indices,
                             const std::function<bool(Target&, std::string&)>& change, std::string& why) {
    return Records<Device>::modify(parts, indices, [&](Device& device, std::string& reason) {
        // A false from here ends the outer modify too, so a missing target leaves the device as it
        // was.
        if (indices.at(1) >= device.getNumTrackerTargetInfos()) return false;
        Target target = device.getTrackerTargetInfo(indices[1]);
        // The target is a copy and goes back into the device only if the callback accepts it; the
        // device in turn is stored only if both steps succeed.
        return change(target, reason) && device.setTrackerTargetInfo(indices[1], target);
    }, why);
}

template <>
void Records<Target>::fresh(const std::function<void(const Target&)>& use) {
    // Uses newDeviceTarget() and not a plain Target, so that the id is 0 as in a newly added one.
    use(newDeviceTarget());
}

// tracker.default.<type>: the slot's type is the last index. A slot counts as set when
// its type is; it is set while either name is non-empty (save writes it only when both
// are), and unset when both are empty.

template <>
bool Records<DefaultTarget>::read(Parts& parts, const Indices& indices,
                                  const std::function<void(const DefaultTarget&)>& use) {
    // Emptiness is tested first because back() must not be called on an empty vector.
    if (indices.empty() || !isDefaultSlot(indices.back())) return false;
    DefaultTarget slot;
    slot.slot = static_cast<TrackerSettings::TrackerTargetType>(indices.back());
    // No result is checked, so a slot without a target can be read as well; for a valid slot type
    // the call returns true.
    parts.tracker().getDefaultTrackerTargetInfo(slot.slot, slot.target);
    use(slot);
    return true;
}

template <>
bool Records<DefaultTarget>::modify(Parts& parts, const Indices& indices,
                                    const std::function<bool(DefaultTarget&, std::string&)>& change,
                                    std::string& why) {
    if (indices.empty() || !isDefaultSlot(indices.back())) return false;
    DefaultTarget slot;
    slot.slot = static_cast<TrackerSettings::TrackerTargetType>(indices.back());
    parts.tracker().getDefaultTrackerTargetInfo(slot.slot, slot.target);
    // Up to here only the local copy has changed, so a refusal leaves the stored slot alone.
    if (!change(slot, why)) return false;
    // The names are C strings, and the first character tells whether one is empty. A name of
    // "Head" with an empty device name counts as named.
    const bool named = *slot.target.getName() || *slot.target.getDeviceName();
    // Replaces whatever type the callback left, so the type follows from the names: the slot's own
    // type while one is filled, NONE once both are empty. Clearing both names is thus the way to
    // unset a slot.
    slot.target.setType(named ? slot.slot : TrackerSettings::TRACKER_TARGET_TYPE_NONE);
    parts.tracker().setDefaultTargetInfo(slot.slot, slot.target);
    return true;
}

template <>
void Records<DefaultTarget>::fresh(const std::function<void(const DefaultTarget&)>& use) {
    // Comes from the struct's initialisers: the head slot with a newly constructed target,
    // whichever slot the key names.
    const DefaultTarget slot;
    use(slot);
}

}  // namespace keys
}  // namespace internal
}  // namespace tervox
