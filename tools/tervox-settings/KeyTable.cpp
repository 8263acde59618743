/*
 * Builds the table that maps each key name to a function which parses a text and applies it to the
 * session. The factories at the top wrap a typed lambda in the common steps: parse the text, on
 * failure fill `why` and return false, otherwise call the lambda. makeKeys() lists the rows,
 * allKeys() builds them once, and findKey() searches them by name. Values that belong to a larger
 * record, such as a point, the button map or the sensor data, are read whole, changed in one place
 * and written back.
 */
#include "KeyTable.h"

#include "Accepted.h"
#include "Values.h"

namespace tool {

namespace {

using Setter = std::function<bool(Session&, const std::string&, std::string&)>;
using SensorData = CalibrationSettings::SensorData;

// The returned function owns a copy of `apply`, so it stays usable after the factory has returned.
// The session is touched only once the text has parsed, and `why` is written only on refusal.
Setter boolSetter(std::function<void(Session&, bool)> apply) {
    return [apply](Session& session, const std::string& text, std::string& why) {
        bool value = false;
        if (!parseBool(text, value)) {
            why = quote(text) + " is not true or false";
            return false;
        }
        apply(session, value);
        return true;
    };
}

// Only the parse can refuse here, since `apply` returns nothing. A key whose section setter can
// turn a value down needs a setter of its own, as sensorSetter() is.
Setter intSetter(std::function<void(Session&, int)> apply) {
    return [apply](Session& session, const std::string& text, std::string& why) {
        int value = 0;
        if (!parseInt(text, value)) {
            why = quote(text) + " is not a whole number";
            return false;
        }
        apply(session, value);
        return true;
    };
}

Setter floatSetter(std::function<void(Session&, float)> apply) {
    return [apply](Session& session, const std::string& text, std::string& why) {
        float value = 0;
        if (!parseFloat(text, value)) {
            why = quote(text) + " is not a number";
            return false;
        }
        apply(session, value);
        return true;
    };
}

// No text is refused, so `why` stays unnamed. The pointer handed to `apply` is valid only as long
// as `text` is.
Setter textSetter(std::function<void(Session&, const char*)> apply) {
    return [apply](Session& session, const std::string& text, std::string&) {
        apply(session, text.c_str());
        return true;
    };
}

// One field of the stylus or glasses record, through the record's setter, which takes
// all three fields or none.
Setter sensorSetter(bool stylus, int SensorData::*field, const char* range) {
    // `range` is captured as a bare pointer, so it must point to text that outlives the table; the
    // string literals passed by makeKeys() do.
    return [stylus, field, range](Session& session, const std::string& text, std::string& why) {
        int value = 0;
        if (!parseInt(text, value)) {
            why = quote(text) + " is not a whole number";
            return false;
        }
        CalibrationSettings& calibration = session.calibration();
        SensorData data{};
        if (stylus) calibration.getStylusSensorData(data);
        else calibration.getGlassesSensorData(data);
        // Kept from before the change, so that a refusal can be traced either to the new value or
        // to what was already stored.
        const SensorData stored = data;
        // `field` is a pointer to member, which lets one function serve exposure, illumination and
        // threshold; the other two keep their stored values.
        data.*field = value;
        if (stylus ? calibration.setStylusSensorData(data) : calibration.setGlassesSensorData(data))
            return true;
        // With a sound stored record only the new value can be at fault: exposure 500 gives "500
        // is outside 1 to 480". If the stored record already had a field out of range, changing a
        // single other field cannot make the whole acceptable, so the message points to import,
        // which can replace all three at once.
        if (refusedSensorFields(stored).empty()) why = text + " is outside " + range;
        else why = std::string("the ") + (stylus ? "stylus" : "glasses") +
                   " values in the file are outside their ranges; set all three together with import";
        return false;
    };
}

bool setAlgorithm(Session& session, const std::string& text, std::string& why) {
    // The text is checked and stored as typed. choiceSetter() would not do for this key: it lowers
    // the text first, and "kalman" is not found in "KALMAN, HEURISTIC".
    if (!isAcceptedAlgorithm(text.c_str())) {
        why = quote(text) + " is not KALMAN or HEURISTIC";
        return false;
    }
    session.calibration().setStylusAlgorithm(text.c_str());
    return true;
}

// Whether `name` is one of the comma-separated names of `allowed`.
bool isAllowedName(const std::string& name, const std::string& allowed) {
    // The separators on both sides make only whole names match. "left, right" becomes ", left,
    // right,", where " left," is found but " lef," is not. `allowed` must therefore separate its
    // names with exactly a comma and one space.
    return (", " + allowed + ",").find(" " + name + ",") != std::string::npos;
}

// A value of an enumeration by its name in the file, in any letter case; only the names
// of `allowed` (the file has one or two more texts that a person never sets).
template <typename Enum>
Setter choiceSetter(bool (*fromName)(const std::string&, Enum&), const char* allowed,
                    std::function<void(Session&, Enum)> apply) {
    // The text is lowered before the lookup, so "LEFT" is taken as "left" and the names in
    // `allowed` must be in lower case. The message quotes the text as the user typed it.
    return [fromName, allowed, apply](Session& session, const std::string& text, std::string& why) {
        Enum value{};
        const std::string name = lowerCase(text);
        // The list is tested first, so a name that fromName() knows but `allowed` leaves out is
        // still refused.
        if (!isAllowedName(name, allowed) || !fromName(name, value)) {
            why = quote(text) + " is not one of " + allowed;
            return false;
        }
        apply(session, value);
        return true;
    };
}

// `index` must be 0, 1 or 2. The whole map is read and written back, so setting index 1 to 5 turns
// {1, 2, 3} into {1, 5, 3}.
Setter buttonSetter(int index) {
    return intSetter([index](Session& session, int value) {
        int buttons[3] = {0, 0, 0};
        session.user().getButtonMap(buttons);
        buttons[index] = value;
        session.user().setButtonMap(buttons);
    });
}

// Each row fills the members of Key by position: name, type, allowed, root, section, set. The root
// rows carry CAL only because the member needs a value; `root` being true is what decides how they
// are saved.
std::vector<Key> makeKeys() {
    const SettingsBase::Type CAL = SettingsBase::TYPE_CALIBRATION;
    const SettingsBase::Type PANEL = SettingsBase::TYPE_CONTROL_PANEL;
    const SettingsBase::Type DISPLAY = SettingsBase::TYPE_DISPLAY;
    const SettingsBase::Type TRACKER = SettingsBase::TYPE_TRACKER;
    const SettingsBase::Type USER = SettingsBase::TYPE_USER;
    // These texts are shown to the user and repeated in refusals, but they enforce nothing. The
    // record's setter decides, so they have to be kept in step with the ranges it accepts.
    const char* const EXPOSURE = "1 to 480";
    const char* const ILLUMINATION = "0 to 15";
    const char* const THRESHOLD = "3 to 250";
    return {
        {"version", "text", "any text", true, CAL,
         textSetter([](Session& s, const char* v) { s.settings().setVersion(v); })},
        {"log_dir", "text", "any text", true, CAL,
         textSetter([](Session& s, const char* v) { s.settings().setLogFileDirectory(v); })},
        {"calibration_file", "text", "any text", true, CAL,
         textSetter([](Session& s, const char* v) { s.settings().setCalibrationFilePath(v); })},

        {"calibration.auto_recalibrate", "bool", "true, false", false, CAL,
         boolSetter([](Session& s, bool v) { s.calibration().setAuto(v); })},
        {"calibration.client_pinging", "bool", "true, false", false, CAL,
         boolSetter([](Session& s, bool v) { s.calibration().setClientPinging(v); })},
        {"calibration.rate.milli_seconds", "int", "any whole number", false, CAL,
         intSetter([](Session& s, int v) { s.calibration().setRate(v); })},
        {"calibration.stylus.algorithm", "choice", "KALMAN, HEURISTIC", false, CAL, setAlgorithm},
        {"calibration.stylus.exposure", "int", EXPOSURE, false, CAL, sensorSetter(true, &SensorData::exposure, EXPOSURE)},
        {"calibration.stylus.illumination", "int", ILLUMINATION, false, CAL,
         sensorSetter(true, &SensorData::illumination, ILLUMINATION)},
        {"calibration.stylus.threshold", "int", THRESHOLD, false, CAL, sensorSetter(true, &SensorData::threshold, THRESHOLD)},
        {"calibration.glasses.exposure", "int", EXPOSURE, false, CAL, sensorSetter(false, &SensorData::exposure, EXPOSURE)},
        {"calibration.glasses.illumination", "int", ILLUMINATION, false, CAL,
         sensorSetter(false, &SensorData::illumination, ILLUMINATION)},
        {"calibration.glasses.threshold", "int", THRESHOLD, false, CAL,
         sensorSetter(false, &SensorData::threshold, THRESHOLD)},

        {"controlpanel.size.x", "int", "any whole number", false, PANEL, intSetter([](Session& s, int v) {
             // The section takes a point as a whole, so the current one is fetched first;
             // otherwise setting x would overwrite y.
             ControlPanelSettings::IntegerPoint p = s.controlPanel().getSize();
             p.x = v;
             s.controlPanel().setSize(p);
         })},
        {"controlpanel.size.y", "int", "any whole number", false, PANEL, intSetter([](Session& s, int v) {
             ControlPanelSettings::IntegerPoint p = s.controlPanel().getSize();
             p.y = v;
             s.controlPanel().setSize(p);
         })},
        {"controlpanel.location.mode", "choice", "center, point", false, PANEL,
         choiceSetter<ControlPanelSettings::LocationMode>(
             locationModeFromName, "center, point",
             [](Session& s, ControlPanelSettings::LocationMode v) { s.controlPanel().setLocationMode(v); })},
        {"controlpanel.location.x", "int", "any whole number", false, PANEL, intSetter([](Session& s, int v) {
             // As with the size, the stored point supplies the coordinate that this key does not
             // name.
             ControlPanelSettings::IntegerPoint p = s.controlPanel().getLocation();
             p.x = v;
             s.controlPanel().setLocation(p);
         })},
        {"controlpanel.location.y", "int", "any whole number", false, PANEL, intSetter([](Session& s, int v) {
             ControlPanelSettings::IntegerPoint p = s.controlPanel().getLocation();
             p.y = v;
             s.controlPanel().setLocation(p);
         })},

        {"display.primary_id", "int", "any whole number", false, DISPLAY,
         intSetter([](Session& s, int v) { s.display().setPrimaryId(v); })},

        {"tracker.tracking_server_hidden", "bool", "true, false", false, TRACKER,
         boolSetter([](Session& s, bool v) { s.tracker().setTrackerServerHidden(v); })},

        {"user.ipd", "float", "any number", false, USER, floatSetter([](Session& s, float v) { s.user().setIpd(v); })},
        {"user.scale", "float", "any number", false, USER,
         floatSetter([](Session& s, float v) { s.user().setDefaultWorldScale(v); })},
        {"user.hand", "choice", "left, right", false, USER,
         choiceSetter<UserSettings::Hand>(handFromName, "left, right",
                                          [](Session& s, UserSettings::Hand v) { s.user().setHand(v); })},
        {"user.saw_tlc", "bool", "true, false", false, USER, boolSetter([](Session& s, bool v) { s.user().setSeenTlc(v); })},
        {"user.stylus_led_enabled", "bool", "true, false", false, USER,
         boolSetter([](Session& s, bool v) { s.user().setStylusLedEnabled(v); })},
        {"user.stylus_motor_enabled", "bool", "true, false", false, USER,
         boolSetter([](Session& s, bool v) { s.user().setStylusMotorEnabled(v); })},
        {"user.buttonmap.first", "int", "any whole number", false, USER, buttonSetter(0)},
        {"user.buttonmap.second", "int", "any whole number", false, USER, buttonSetter(1)},
        {"user.buttonmap.third", "int", "any whole number", false, USER, buttonSetter(2)},
        {"user.audio.output_device", "text", "any text", false, USER,
         textSetter([](Session& s, const char* v) { s.user().setAudioOutputDevice(v); })},
        {"user.audio.listening", "choice", "none, headphones, speakers", false, USER,
         choiceSetter<UserSettings::ListeningConfiguration>(
             listeningFromName, "none, headphones, speakers",
             [](Session& s, UserSettings::ListeningConfiguration v) { s.user().setListeningConfiguration(v); })},
    };
}

}  // namespace

// The table is built on the first call and is const from then on, so references to it and pointers
// to its rows stay valid until the program ends.
const std::vector<Key>& allKeys() {
    static const std::vector<Key> keys = makeKeys();
    return keys;
}

// The comparison is exact, including letter case, and an unknown name gives null, which the caller
// must check for. Keys of list records are not in this table, so they give null too.
const Key* findKey(const std::string& name) {
    for (const Key& key : allKeys())
        if (key.name == name) return &key;
    return nullptr;
}

}  // namespace tool
