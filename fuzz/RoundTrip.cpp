/*
 * Writes a settings object out as a list of text lines and uses such lists to check that a save
 * loses nothing. A snapshot walks the root values and then each section, with a Writer appending
 * to the one list that all the helpers share. The check takes a snapshot, saves, loads the file
 * into a second object and compares the two lists by position, then saves that object too and
 * compares the file's bytes. Both the order of the lines and the order of these steps matter: each
 * save overwrites the same file.
 */
#include "RoundTrip.h"

#include <tervox/CalibrationSettings.h>
#include <tervox/ControlPanelSettings.h>
#include <tervox/DisplaySettings.h>
#include <tervox/Settings.h>
#include <tervox/TrackerSettings.h>
#include <tervox/UserSettings.h>

#include <cmath>
#include <cstdio>

#include <locale.h>

namespace tervox {
namespace fuzz {

namespace {

using internal::CalibrationSettings;
using internal::ControlPanelSettings;
using internal::DisplaySettings;
using internal::Settings;
using internal::SettingsBase;
using internal::TrackerSettings;
using internal::UserSettings;

// "%f" in the "C" locale, and the file's three texts for the other floats.
std::string sixDecimals(float value) {
    // A NaN is unequal to itself as a float, but as the text "nan" two snapshots of it agree,
    // whatever its sign. These cases return before snprintf, whose spelling of them can vary.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // Made once and kept for the whole run. uselocale switches the calling thread only, and the
    // earlier locale is put back right after the print. Under a locale with a decimal comma, 0.065
    // would otherwise become "0,065000".
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const locale_t previous = ::uselocale(c);
    // Room for any finite float: the largest, about 3.4e38, has 39 digits before the point, so
    // with sign, point and six decimals it takes 47 characters.
    char buffer[512];
    // Rounding to six decimals is what lets values agree that differ only beyond them: 0.0650001
    // and 0.065 both give "0.065000".
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    ::uselocale(previous);
    return buffer;
}

// Turns each value into one line of the list it was given. It holds only a reference, so the list
// has to outlive it.
class Writer {
public:
    explicit Writer(Snapshot& lines) : lines_(lines) {}
    void text(const std::string& name, const char* value) {
        // Only real strings are quoted, so a null pointer, an empty string and the text "(null)"
        // give three different lines.
        lines_.push_back(name + "=" + (value ? "\"" + std::string(value) + "\"" : "(null)"));
    }
    void integer(const std::string& name, long long value) {
        lines_.push_back(name + "=" + std::to_string(value));
    }
    void boolean(const std::string& name, bool value) {
        lines_.push_back(name + "=" + (value ? "true" : "false"));
    }
    void real(const std::string& name, float value) { lines_.push_back(name + "=" + sixDecimals(value)); }
    // One line per element, so that a difference names the index, as in "display[0].offset[2]".
    // The array must hold at least count floats.
    void reals(const std::string& name, const float* values, int count) {
        for (int i = 0; i < count; ++i) real(name + "[" + std::to_string(i) + "]", values[i]);
    }

private:
    Snapshot& lines_;
};

void root(Settings& settings, Writer& out) {
    out.text("version", settings.getVersion());
    out.text("log_dir", settings.getLogFileDirectory());
    out.text("calibration_file", settings.getCalibrationFilePath());
}

void sensor(const std::string& name, const CalibrationSettings::SensorData& data, Writer& out) {
    out.integer(name + ".exposure", data.exposure);
    out.integer(name + ".illumination", data.illumination);
    out.integer(name + ".threshold", data.threshold);
}

void calibration(const CalibrationSettings& section, Writer& out) {
    out.boolean("calibration.auto", section.isAuto());
    out.boolean("calibration.client_pinging", section.isClientPinging());
    out.integer("calibration.rate", section.getRate());
    out.text("calibration.algorithm", section.getStylusAlgorithm());
    // Both sensors go through this one struct, so the stylus lines are written before the glasses'
    // call reuses it.
    CalibrationSettings::SensorData data;
    section.getStylusSensorData(data);
    sensor("calibration.stylus", data, out);
    section.getGlassesSensorData(data);
    sensor("calibration.glasses", data, out);
}

void controlPanel(const ControlPanelSettings& section, Writer& out) {
    out.integer("control_panel.size.x", section.getSize().x);
    out.integer("control_panel.size.y", section.getSize().y);
    out.integer("control_panel.location.x", section.getLocation().x);
    out.integer("control_panel.location.y", section.getLocation().y);
    // Every mode but "point" is written as "center".
    const bool point = section.getLocationMode() == ControlPanelSettings::LOCATION_MODE_POINT;
    out.text("control_panel.mode", point ? "point" : "center");
}

void display(DisplaySettings& section, Writer& out) {
    out.integer("displays.primary_id", section.getPrimaryId());
    out.integer("displays.count", section.getNumDisplays());
    for (unsigned int i = 0; i < section.getNumDisplays(); ++i) {
        // Zeroed for each display, so that a field the getter leaves alone gives the same text in
        // both snapshots instead of whatever was in memory.
        DisplaySettings::DisplayData data{};
        section.getDisplayByIndex(i, data);
        const std::string name = "display[" + std::to_string(i) + "]";
        out.text(name + ".name", data.name);
        out.integer(name + ".id", data.id);
        out.reals(name + ".angle", data.angle, 2);
        out.reals(name + ".offset", data.offset, 3);
        out.real(name + ".width", data.width);
        out.real(name + ".height", data.height);
        // Looks the display up again by the id just read. Only whether it was found is recorded,
        // not which display came back, and not finding it is no failure here as long as the
        // reloaded file gives the same answer.
        DisplaySettings::DisplayData byId{};
        out.boolean(name + ".found_by_id",
                    section.getDisplayById(static_cast<unsigned int>(data.id), byId));
    }
    out.integer("edids.count", section.getNumDisplayEdids());
    for (unsigned int i = 0; i < section.getNumDisplayEdids(); ++i) {
        DisplaySettings::DisplayManufacturerModelEdidData data{};
        section.getDisplayEdidByIndex(i, data);
        const std::string name = "edid[" + std::to_string(i) + "]";
        out.text(name + ".string", data.manufacturerModel);
        out.text(name + ".comment", data.comment);
        // The first three characters are passed as the manufacturer code and the rest as the model
        // number: "ABC1234" gives "ABC" and "1234", and three characters or fewer give an empty
        // model. The string is held in a local because the model pointer points into it.
        const std::string identity = data.manufacturerModel;
        out.boolean(name + ".accepted", section.isManufacturerCodeModelNumberValidTervoxDisplay(
                                            identity.substr(0, 3).c_str(),
                                            identity.size() > 3 ? identity.c_str() + 3 : ""));
    }
}

// A template because devices and targets both go through it; a record needs nothing but the three
// getters, which fill 3, 9 and 16 floats.
template <typename Record>
void pose(const std::string& name, const Record& record, Writer& out) {
    float position[3];
    float rotation[9];
    float transform[16];
    record.getPosition(position);
    record.getRotation(rotation);
    record.getTransform(transform);
    out.reals(name + ".position", position, 3);
    out.reals(name + ".rotation", rotation, 9);
    out.reals(name + ".transform", transform, 16);
}

// Without the pose, 28 lines (3 + 9 + 16) are left out; id and type are recorded either way.
void target(const std::string& name, const TrackerSettings::TrackerTargetInfo& info, Writer& out,
            bool withPose) {
    out.text(name + ".name", info.getName());
    out.text(name + ".device_name", info.getDeviceName());
    out.integer(name + ".id", info.getId());
    out.integer(name + ".type", info.getType());
    if (withPose) pose(name, info, out);
}

void tracker(TrackerSettings& section, Writer& out) {
    out.boolean("tracker.server_hidden", section.isTrackerServerHidden());
    // Steps through the target types as consecutive integers, so the enumerators from head to
    // secondary must stay without gaps.
    for (int type = TrackerSettings::TRACKER_TARGET_TYPE_HEAD;
         type <= TrackerSettings::TRACKER_TARGET_TYPE_SECONDARY; ++type) {
        TrackerSettings::TrackerTargetInfo info;
        const std::string name = "default[" + std::to_string(type) + "]";
        const bool set =
            section.getDefaultTrackerTargetInfo(static_cast<TrackerSettings::TrackerTargetType>(type), info);
        // A default target is written only when it names both a target and a device, and
        // then without id and pose.
        const bool written = set && *info.getName() && *info.getDeviceName();
        // Recorded even when false, so a default target that is lost or gained by the save shows
        // up here, before its other lines are compared.
        out.boolean(name + ".written", written);
        if (written) target(name, info, out, false);
    }
    out.integer("devices.count", section.getNumDevices());
    for (unsigned int i = 0; i < section.getNumDevices(); ++i) {
        TrackerSettings::TrackerDeviceInfo device;
        section.getDeviceByIndex(i, device);
        const std::string name = "device[" + std::to_string(i) + "]";
        out.text(name + ".name", device.getName());
        pose(name, device, out);
        for (int platform = TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN32;
             platform <= TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN64; ++platform) {
            const TrackerSettings::TrackerPluginInfo& plugin =
                device.getTrackerPluginInfo(static_cast<TrackerSettings::TrackerPluginPlatform>(platform));
            // The slot asked for and the platform the plugin itself reports are both recorded, so
            // a plugin that comes back in the wrong slot is noticed.
            const std::string slot = name + ".plugin[" + std::to_string(platform) + "]";
            out.integer(slot + ".platform", plugin.getPlatform());
            out.text(slot + ".debug_name", plugin.getDebugName());
            out.text(slot + ".release_name", plugin.getReleaseName());
        }
        out.text(name + ".plugin_name", device.getPluginName());
        out.integer(name + ".targets", device.getNumTrackerTargetInfos());
        for (unsigned int t = 0; t < device.getNumTrackerTargetInfos(); ++t)
            target(name + ".target[" + std::to_string(t) + "]", device.getTrackerTargetInfo(t), out, true);
        // As with the displays, only the success of the lookup by name is kept, not the record
        // found.
        TrackerSettings::TrackerDeviceInfo byName;
        out.boolean(name + ".found_by_name", section.getDevice(device.getName(), byName));
    }
}

void user(const UserSettings& section, Writer& out) {
    out.real("user.ipd", section.getIpd());
    out.integer("user.hand", section.getHand());
    out.real("user.scale", section.getDefaultWorldScale());
    out.boolean("user.saw_tlc", section.hasSeenTlc());
    out.boolean("user.stylus_led", section.isStylusLedEnabled());
    out.boolean("user.stylus_motor", section.isStylusMotorEnabled());
    // Not initialised: the loop below relies on getButtonMap filling all MAX_NUM_BUTTONS entries.
    int buttons[UserSettings::MAX_NUM_BUTTONS];
    section.getButtonMap(buttons);
    for (unsigned int i = 0; i < UserSettings::MAX_NUM_BUTTONS; ++i)
        out.integer("user.button[" + std::to_string(i) + "]", buttons[i]);
    out.text("user.output_device", section.getAudioOutputDevice());
    out.integer("user.listening", section.getListeningConfiguration());
}

// Reads in binary mode so that line ends are compared as they stand. A file that can't be opened
// gives an empty string, the same as an empty file.
std::string readBytes(const std::string& path) {
    std::string bytes;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
        char chunk[65536];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.append(chunk, got);
        std::fclose(in);
    }
    return bytes;
}

// Saves every section, then the document. Empty when every save succeeded.
std::string saveAll(Settings& settings) {
    for (int type = SettingsBase::TYPE_CALIBRATION; type <= SettingsBase::TYPE_USER; ++type) {
        SettingsBase* section = settings.getSettings(static_cast<SettingsBase::Type>(type));
        // Stricter than snapshot(), which passes over a missing section: here it is a problem. The
        // first failure ends the loop, leaving later sections and the document unsaved.
        if (!section) return "no section of type " + std::to_string(type) + " on a loaded document";
        if (!section->save()) return "the save of the section of type " + std::to_string(type) + " failed";
    }
    if (!settings.save()) return "the document's save failed";
    return std::string();
}

}  // namespace

// The order of the calls is part of the result, since lists are compared by position. Each cast
// relies on the type constant belonging to that class, and a null section simply adds no lines.
Snapshot snapshot(Settings& settings) {
    Snapshot lines;
    Writer out(lines);
    root(settings, out);
    if (auto* section = static_cast<CalibrationSettings*>(settings.getSettings(SettingsBase::TYPE_CALIBRATION)))
        calibration(*section, out);
    if (auto* section = static_cast<ControlPanelSettings*>(settings.getSettings(SettingsBase::TYPE_CONTROL_PANEL)))
        controlPanel(*section, out);
    if (auto* section = static_cast<DisplaySettings*>(settings.getSettings(SettingsBase::TYPE_DISPLAY)))
        display(*section, out);
    if (auto* section = static_cast<TrackerSettings*>(settings.getSettings(SettingsBase::TYPE_TRACKER)))
        tracker(*section, out);
    if (auto* section = static_cast<UserSettings*>(settings.getSettings(SettingsBase::TYPE_USER)))
        user(*section, out);
    return lines;
}

// Lists are compared up to the shorter one's end, and the lengths only after that. As counts are
// written before their records, a lost display is reported as "displays.count=2" against
// "displays.count=1", not as a mismatch among the lines that shifted after it.
std::string firstDifference(const Snapshot& before, const Snapshot& after) {
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (before[i] != after[i]) return before[i] + "\n" + after[i];
    if (before.size() != after.size())
        return std::to_string(before.size()) + " values before, " + std::to_string(after.size()) + " after";
    return std::string();
}

// An empty result can mean that all held or that the file did not load; only the optional flag
// tells the two apart. A file the library refuses is thus no failed check.
std::string checkRoundTrip(const std::string& path, bool* loaded) {
    Settings settings(path.c_str());
    const bool read = settings.load();
    if (loaded) *loaded = read;
    if (!read) return std::string();
    return checkSaveAndReload(settings, path);
}

// The settings must already be loaded and must save to this same path, as the bytes are read from
// there. They may hold unsaved changes, such as a fresh import: the snapshot is taken from memory
// before the save.
std::string checkSaveAndReload(Settings& settings, const std::string& path) {
    const Snapshot values = snapshot(settings);
    std::string problem = saveAll(settings);
    if (!problem.empty()) return problem;
    // What a save wrote reads back as the values it was written from, and saving it
    // again gives the same bytes: otherwise every save changes the file.
    const std::string saved = readBytes(path);
    // A second object, so that the values compared come from the file and not from what the first
    // still holds in memory.
    Settings again(path.c_str());
    if (!again.load())
        return "the saved file does not load (" + std::string(again.getLastError().getText()) + "):\n" + saved;
    problem = firstDifference(values, snapshot(again));
    if (!problem.empty()) return "a value reads back differently:\n" + problem + "\nsaved file:\n" + saved;
    // This overwrites the file, which is why its earlier bytes were read before. Equal values are
    // not enough: the text itself must no longer change.
    problem = saveAll(again);
    if (!problem.empty()) return problem;
    const std::string resaved = readBytes(path);
    if (resaved != saved) return "saving the saved file changes it:\n" + saved + "\n----\n" + resaved;
    return std::string();
}

}  // namespace fuzz
}  // namespace tervox
