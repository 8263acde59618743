#include "Json.h"

#include "Accepted.h"
#include "JsonLists.h"
#include "JsonReader.h"
#include "KeyTable.h"

namespace tool {

namespace {

using SensorData = CalibrationSettings::SensorData;

void importRoot(Session& session, const Json& root, Reader& in) {
    std::string text;
    if (in.text(root, "", "version", text)) session.settings().setVersion(text.c_str());
    if (in.text(root, "", "log_dir", text)) session.settings().setLogFileDirectory(text.c_str());
    if (in.text(root, "", "calibration_file", text)) session.settings().setCalibrationFilePath(text.c_str());
}

// The three sensor values of the stylus or the glasses, through the record's setter. A
// refused record is reported at each value that the setter refuses on its own.
void importSensor(CalibrationSettings& section, const Json& object, const std::string& path, bool stylus,
                  Reader& in) {
    SensorData data{};
    if (stylus) section.getStylusSensorData(data);
    else section.getGlassesSensorData(data);
    const std::size_t before = in.errorCount();
    bool present = in.integer(object, path, "exposure", data.exposure);
    present = in.integer(object, path, "illumination", data.illumination) || present;
    present = in.integer(object, path, "threshold", data.threshold) || present;
    if (!present || in.errorCount() != before) return;
    if (stylus ? section.setStylusSensorData(data) : section.setGlassesSensorData(data)) return;
    bool reported = false;
    for (const SensorField& field : refusedSensorFields(data)) {
        const Key* key = findKey(std::string(stylus ? "calibration.stylus." : "calibration.glasses.") + field.name);
        in.error(path + "/" + field.name, std::to_string(data.*(field.member)) + " is outside " +
                                              (key ? key->allowed : std::string("the allowed range")));
        reported = true;
    }
    if (!reported) in.error(path, "the values are outside the allowed ranges");
}

void importCalibration(CalibrationSettings& section, const Json& object, const std::string& path, Reader& in) {
    if (!in.object(object, path, {"auto_recalibrate", "client_pinging", "Rate", "Stylus", "Glasses"})) return;
    bool flag = false;
    if (in.flag(object, path, "auto_recalibrate", flag)) section.setAuto(flag);
    if (in.flag(object, path, "client_pinging", flag)) section.setClientPinging(flag);
    if (const Json* rate = Reader::member(object, "Rate")) {
        int value = 0;
        if (in.object(*rate, path + "/Rate", {"milli_seconds"}) && in.integer(*rate, path + "/Rate", "milli_seconds", value))
            section.setRate(value);
    }
    if (const Json* stylus = Reader::member(object, "Stylus")) {
        const std::string here = path + "/Stylus";
        if (in.object(*stylus, here, {"algorithm", "exposure", "illumination", "threshold"})) {
            std::string algorithm;
            if (in.text(*stylus, here, "algorithm", algorithm)) {
                if (isAcceptedAlgorithm(algorithm.c_str())) section.setStylusAlgorithm(algorithm.c_str());
                else in.error(here + "/algorithm", quote(algorithm) + " is not KALMAN or HEURISTIC");
            }
            importSensor(section, *stylus, here, true, in);
        }
    }
    if (const Json* glasses = Reader::member(object, "Glasses")) {
        const std::string here = path + "/Glasses";
        if (in.object(*glasses, here, {"exposure", "illumination", "threshold"}))
            importSensor(section, *glasses, here, false, in);
    }
}

void importPoint(const Json& object, const std::string& path, ControlPanelSettings::IntegerPoint& point,
                 Reader& in) {
    in.integer(object, path, "x", point.x);
    in.integer(object, path, "y", point.y);
}

void importControlPanel(ControlPanelSettings& section, const Json& object, const std::string& path, Reader& in) {
    if (!in.object(object, path, {"Size", "Location"})) return;
    if (const Json* size = Reader::member(object, "Size")) {
        ControlPanelSettings::IntegerPoint point = section.getSize();
        if (in.object(*size, path + "/Size", {"x", "y"})) {
            importPoint(*size, path + "/Size", point, in);
            section.setSize(point);
        }
    }
    if (const Json* location = Reader::member(object, "Location")) {
        const std::string here = path + "/Location";
        ControlPanelSettings::IntegerPoint point = section.getLocation();
        if (in.object(*location, here, {"mode", "x", "y"})) {
            ControlPanelSettings::LocationMode mode = section.getLocationMode();
            if (in.choice(*location, here, "mode", locationModeFromName, "center, point, none", mode))
                section.setLocationMode(mode);
            importPoint(*location, here, point, in);
            section.setLocation(point);
        }
    }
}

void importUser(UserSettings& section, const Json& object, const std::string& path, Reader& in) {
    if (!in.object(object, path, {"ipd", "scale", "hand", "saw_tlc", "stylus_led_enabled", "stylus_motor_enabled",
                                  "ButtonMap", "Audio"}))
        return;
    float real = 0;
    bool flag = false;
    if (in.real(object, path, "ipd", real)) section.setIpd(real);
    if (in.real(object, path, "scale", real)) section.setDefaultWorldScale(real);
    UserSettings::Hand hand = UserSettings::HAND_RIGHT;
    if (in.choice(object, path, "hand", handFromName, "left, right", hand)) section.setHand(hand);
    if (in.flag(object, path, "saw_tlc", flag)) section.setSeenTlc(flag);
    if (in.flag(object, path, "stylus_led_enabled", flag)) section.setStylusLedEnabled(flag);
    if (in.flag(object, path, "stylus_motor_enabled", flag)) section.setStylusMotorEnabled(flag);
    if (const Json* map = Reader::member(object, "ButtonMap")) {
        int buttons[3] = {0, 0, 0};
        section.getButtonMap(buttons);
        const std::string here = path + "/ButtonMap";
        if (in.object(*map, here, {"first", "second", "third"})) {
            bool present = in.integer(*map, here, "first", buttons[0]);
            present = in.integer(*map, here, "second", buttons[1]) || present;
            present = in.integer(*map, here, "third", buttons[2]) || present;
            if (present) section.setButtonMap(buttons);
        }
    }
    if (const Json* audio = Reader::member(object, "Audio")) {
        const std::string here = path + "/Audio";
        if (in.object(*audio, here, {"output_device", "listening"})) {
            std::string device;
            if (in.text(*audio, here, "output_device", device)) section.setAudioOutputDevice(device.c_str());
            UserSettings::ListeningConfiguration listening = UserSettings::LISTENING_CONFIGURATION_NONE;
            if (in.choice(*audio, here, "listening", listeningFromName, "none, headphones, speakers", listening))
                section.setListeningConfiguration(listening);
        }
    }
}

}  // namespace

void importJson(Session& session, const Json& document, std::vector<JsonProblem>& errors,
                std::vector<JsonProblem>& warnings) {
    Reader in(errors, warnings);
    if (!in.object(document, "", {"version", "log_dir", "calibration_file", "Hardware", "Software", "User"})) return;
    importRoot(session, document, in);
    if (const Json* hardware = Reader::member(document, "Hardware")) {
        if (in.object(*hardware, "/Hardware", {"Calibration", "Displays", "DisplayTervoxEdids", "Tracker"})) {
            if (const Json* part = Reader::member(*hardware, "Calibration"))
                importCalibration(session.calibration(), *part, "/Hardware/Calibration", in);
            if (const Json* part = Reader::member(*hardware, "Displays"))
                importDisplays(session.display(), *part, "/Hardware/Displays", in);
            if (const Json* part = Reader::member(*hardware, "DisplayTervoxEdids"))
                importEdids(session, *part, "/Hardware/DisplayTervoxEdids", in);
            if (const Json* part = Reader::member(*hardware, "Tracker"))
                importTracker(session.tracker(), *part, "/Hardware/Tracker", in);
        }
    }
    if (const Json* software = Reader::member(document, "Software")) {
        if (in.object(*software, "/Software", {"ControlPanel"})) {
            if (const Json* part = Reader::member(*software, "ControlPanel"))
                importControlPanel(session.controlPanel(), *part, "/Software/ControlPanel", in);
        }
    }
    if (const Json* user = Reader::member(document, "User")) importUser(session.user(), *user, "/User", in);
}

}  // namespace tool
