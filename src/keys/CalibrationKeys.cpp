// The calibration section: "Settings"/"Hardware"/"Calibration" with "Rate", "Stylus" and
// "Glasses".
#include "keys/KeyTable.h"

namespace tervox {
namespace internal {
namespace keys {

namespace {

using Calibration = CalibrationSettings;
using SensorData = CalibrationSettings::SensorData;

// The three sensor values, with the bounds the setters hold them to.
struct SensorField {
    const char* name;
    int SensorData::*member;
    int lowest;
    int highest;
    const char* about;
};

// The FIELD template argument of the functions below is an index into this table, so a change of
// order here changes which key addSensorKey<..., 0> to <..., 2> make.
const SensorField SENSOR_FIELDS[] = {
    {"exposure", &SensorData::exposure, Calibration::MIN_EXPOSURE, Calibration::MAX_EXPOSURE, "exposure"},
    {"illumination", &SensorData::illumination, Calibration::MIN_ILLUMINATION, Calibration::MAX_ILLUMINATION,
     "illumination"},
    {"threshold", &SensorData::threshold, Calibration::MIN_THRESHOLD, Calibration::MAX_THRESHOLD, "threshold"},
};

// Fetches the three values of one sensor together, the stylus's or the glasses', as the section
// has no getter in use here for a single one. The record starts zeroed, so no field is ever read
// uninitialised.
template <bool STYLUS>
SensorData sensorOf(const Calibration& section) {
    SensorData data{};
    if (STYLUS) section.getStylusSensorData(data);
    else section.getGlassesSensorData(data);
    return data;
}

// The setters take all three values or none: a value of the file outside its bounds
// makes the record refused, whatever the new value is.
template <bool STYLUS, int FIELD>
bool setSensor(Calibration& section, const Value& v, std::string& why) {
    // Starts from what the section holds now and replaces one field, so the other two go back to
    // the setter unchanged.
    SensorData data = sensorOf<STYLUS>(section);
    data.*(SENSOR_FIELDS[FIELD].member) = v.integer;
    if (STYLUS ? section.setStylusSensorData(data) : section.setGlassesSensorData(data)) return true;
    // The setter says only that it refused, so the fields are compared with the table's bounds to
    // find out which one is to blame. Each hit overwrites the text: with two fields out of bounds,
    // the later one in the table is named. With none, the text stays as it came.
    for (const SensorField& other : SENSOR_FIELDS) {
        const int value = data.*(other.member);
        if (value < other.lowest || value > other.highest)
            why = std::string("the ") + other.name + " beside it, " + std::to_string(value) + ", is outside " +
                  std::to_string(other.lowest) + " to " + std::to_string(other.highest) +
                  ", and the section takes the three together; change that one first";
    }
    return false;
}

// Reads the whole record and picks one field through the table's member pointer, the same one
// setSensor writes.
template <bool STYLUS, int FIELD>
void getSensor(const Calibration& section, Value& v) {
    v = Value::ofInt(sensorOf<STYLUS>(section).*(SENSOR_FIELDS[FIELD].member));
}

// Builds one key from a table row. For STYLUS true and FIELD 0 the key is
// "calibration.stylus.exposure", held in the attribute "exposure" of the Stylus element; with
// STYLUS false it is "calibration.glasses.exposure" in the Glasses element. The range comes from
// the same row that setSensor checks against.
template <bool STYLUS, int FIELD>
void addSensorKey(Builder& keys) {
    const SensorField& field = SENSOR_FIELDS[FIELD];
    const std::string owner = STYLUS ? "stylus" : "glasses";
    keys.add<Calibration>(intKey("calibration." + owner + "." + field.name,
                                 std::string("The camera sensor's ") + field.about + " for the " + owner)
                              .range(field.lowest, field.highest)
                              .in(STYLUS ? "Settings/Hardware/Calibration/Stylus" : "Settings/Hardware/Calibration/Glasses",
                                  field.name),
                          getSensor<STYLUS, FIELD>, setSensor<STYLUS, FIELD>);
}

// Asks for names by rising index until the library returns null, so the list follows the library's
// own numbering and needs no count here.
std::vector<std::string> algorithmNames() {
    std::vector<std::string> names;
    for (unsigned int i = 0; Calibration::getStylusAlgorithmName(i); ++i)
        names.push_back(Calibration::getStylusAlgorithmName(i));
    return names;
}

}  // namespace

void addCalibrationKeys(Builder& keys) {
    keys.part(SettingsBase::TYPE_CALIBRATION);
    const char* const CALIBRATION = "Settings/Hardware/Calibration";
    keys.add<Calibration>(
        boolKey("calibration.auto_recalibrate", "Whether the tracker recalibrates on its own")
            .in(CALIBRATION, "auto_recalibrate"),
        [](const Calibration& s, Value& v) { v = Value::ofBool(s.isAuto()); },
        [](Calibration& s, const Value& v, std::string&) { s.setAuto(v.flag); return true; });
    keys.add<Calibration>(
        boolKey("calibration.client_pinging", "Whether the tracker pings its clients")
            .in(CALIBRATION, "client_pinging"),
        [](const Calibration& s, Value& v) { v = Value::ofBool(s.isClientPinging()); },
        [](Calibration& s, const Value& v, std::string&) { s.setClientPinging(v.flag); return true; });
    // The section checks no range for the rate and gives its default, -2, no meaning; the
    // plausible range keeps that default and anything up to one calibration a second.
    keys.add<Calibration>(
        intKey("calibration.rate.milli_seconds", "The calibration rate")
            .unitIs("ms")
            .plausible(-2, 1000)
            .in("Settings/Hardware/Calibration/Rate", "milli_seconds"),
        [](const Calibration& s, Value& v) { v = Value::ofInt(s.getRate()); },
        [](Calibration& s, const Value& v, std::string&) { s.setRate(v.integer); return true; });

    // The choices come from the library at run time, so a name it gains shows up here without a
    // change.
    KeyDefinition algorithm = choiceKey("calibration.stylus.algorithm", "The stylus tracking algorithm", algorithmNames())
                         .in("Settings/Hardware/Calibration/Stylus", "algorithm");
    // The file holds the same words as the key's choices, but their case may differ there.
    algorithm.fileTexts = algorithm.choices;
    algorithm.fileTextsIgnoreCase = true;
    keys.add<Calibration>(
        algorithm, [](const Calibration& s, Value& v) { v = Value::ofChoice(s.getStylusAlgorithm()); },
        [](Calibration& s, const Value& v, std::string&) {
            // The section takes the algorithm by its name, not by its index in the list.
            s.setStylusAlgorithm(v.text.c_str());
            return true;
        });
    // The field index is a template argument and has to be a constant, so the six keys are written
    // out instead of made in a loop: exposure, illumination and threshold for the stylus, then the
    // same for the glasses.
    addSensorKey<true, 0>(keys);
    addSensorKey<true, 1>(keys);
    addSensorKey<true, 2>(keys);
    addSensorKey<false, 0>(keys);
    addSensorKey<false, 1>(keys);
    addSensorKey<false, 2>(keys);
}

}  // namespace keys
}  // namespace internal
}  // namespace tervox
