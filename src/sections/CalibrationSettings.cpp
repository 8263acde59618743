/*
 * Holds one section's calibration values in memory and moves them between its fields and the
 * Settings/Hardware/Calibration element of a TinyXML document. load() fills the fields from that
 * element, the setters change them, and save() hands writeInto() to the shared section code, which
 * is how they get back into XML. The plain setters raise dirty, and a successful load() or save()
 * lowers it. The two sensor setters check ranges first and report through section::noteSet instead
 * of raising dirty.
 */
#include <tervox/CalibrationSettings.h>

#include <tinyxml.h>

#include <tervox/TiXmlUtil.h>

#include "sections/SectionUtil.h"
#include "util/ElementReader.h"
#include "util/ValueText.h"

namespace tervox {
namespace internal {

namespace {

// The section's element, from the document down.
const std::initializer_list<const char*> CALIBRATION_PATH = {"Settings", "Hardware", "Calibration"};

// These spellings are what the setter stores and what save() writes; the lower-case words in
// setStylusAlgorithm serve for comparing only.
const char* const KALMAN = "KALMAN";
const char* const HEURISTIC = "HEURISTIC";

// Inclusive bounds of the values the sensor setters accept.
struct Range {
    int lowest;
    int highest;
    bool holds(int value) const { return value >= lowest && value <= highest; }
};
const Range EXPOSURE_RANGE = {CalibrationSettings::MIN_EXPOSURE, CalibrationSettings::MAX_EXPOSURE};
const Range ILLUMINATION_RANGE = {CalibrationSettings::MIN_ILLUMINATION,
                                  CalibrationSettings::MAX_ILLUMINATION};
const Range THRESHOLD_RANGE = {CalibrationSettings::MIN_THRESHOLD, CalibrationSettings::MAX_THRESHOLD};

// Whether `text` is `lowerName` in any letter case (a null text, or one of 128 characters
// or more, is neither name).
bool names(const char* text, const char* lowerName) {
    // Only `text` is lowered before the comparison, so `lowerName` must be in lower case already:
    // "Kalman" matches "kalman", but nothing would match "KALMAN" here.
    return section::textMatches(text, lowerName, section::TextCase::IGNORE_CASE);
}

// A sensor's "exposure", "illumination" and "threshold", next in `attributes`.
void readSensor(AttributeReader& attributes, CalibrationSettings::SensorData& data) {
    readInt(attributes.text("exposure"), data.exposure);
    readInt(attributes.text("illumination"), data.illumination);
    readInt(attributes.text("threshold"), data.threshold);
}

}  // namespace

// Defined here as well, so that the shared library holds (and on Windows exports) the
// constants that a host may take the address of.
constexpr int CalibrationSettings::MIN_EXPOSURE;
constexpr int CalibrationSettings::MAX_EXPOSURE;
constexpr int CalibrationSettings::MIN_ILLUMINATION;
constexpr int CalibrationSettings::MAX_ILLUMINATION;
constexpr int CalibrationSettings::MIN_THRESHOLD;
constexpr int CalibrationSettings::MAX_THRESHOLD;

// Index 0 gives "KALMAN", 1 gives "HEURISTIC" and 2 or more gives null, so a caller can count up
// from 0 until null to list the names.
const char* CalibrationSettings::getStylusAlgorithmName(unsigned int index) {
    static const char* const names[] = {KALMAN, HEURISTIC};
    return index < sizeof names / sizeof names[0] ? names[index] : nullptr;
}

// These defaults stand until a setter or load() replaces them; a load() that finds no section
// leaves them in place.
CalibrationSettings::CalibrationSettings(TiXmlDocument* document)
    : SettingsBase(document),
      autoRecalibrate(false),
      clientPinging(false),
      rate(-2),
      stylusAlgorithm(KALMAN),
      stylusSensorData{7, 0, 200},
      glassesSensorData{25, 15, 200} {}

CalibrationSettings::~CalibrationSettings() = default;

void CalibrationSettings::setAuto(bool enabled) {
    autoRecalibrate = enabled;
    dirty = true;
}

void CalibrationSettings::setClientPinging(bool enabled) {
    clientPinging = enabled;
    dirty = true;
}

// Any int is stored, negative ones included; the default is itself negative, -2.
void CalibrationSettings::setRate(int milliSeconds) {
    rate = milliSeconds;
    dirty = true;
}

// The name is stored in its upper-case spelling, however the caller wrote it. A null or unknown
// name changes neither the algorithm nor dirty.
void CalibrationSettings::setStylusAlgorithm(const char* algorithm) {
    if (names(algorithm, "kalman")) {
        stylusAlgorithm = KALMAN;
        dirty = true;
    } else if (names(algorithm, "heuristic") && stylusAlgorithm != HEURISTIC) {
        stylusAlgorithm = HEURISTIC;
        dirty = true;
    }
}

bool CalibrationSettings::setStylusSensorData(const SensorData& data) {
    return verifyAndSetSensorData(data, stylusSensorData);
}

bool CalibrationSettings::setGlassesSensorData(const SensorData& data) {
    return verifyAndSetSensorData(data, glassesSensorData);
}

// All three values are checked before the copy, so a rejected set leaves `target` whole: with only
// the threshold out of range, the exposure and illumination are not taken either, and no set is
// noted.
bool CalibrationSettings::verifyAndSetSensorData(const SensorData& data, SensorData& target) {
    if (!EXPOSURE_RANGE.holds(data.exposure) || !ILLUMINATION_RANGE.holds(data.illumination) ||
        !THRESHOLD_RANGE.holds(data.threshold))
        return false;
    target = data;
    section::noteSet(document, TYPE_CALIBRATION, this);  // the dirty flag stays as it was
    return true;
}

// Without an element, `data` keeps what it held, which for the glasses means the defaults or the
// values set earlier.
void CalibrationSettings::readSensorData(TiXmlElement* element, SensorData& data) const {
    if (!element) return;
    AttributeReader attributes(element);
    readSensor(attributes, data);
}

void CalibrationSettings::writeSensorData(TiXmlElement* element, const SensorData& data) const {
    if (!element) return;
    element->SetAttribute("exposure", data.exposure);
    element->SetAttribute("illumination", data.illumination);
    element->SetAttribute("threshold", data.threshold);
}

bool CalibrationSettings::load() {
    // Noted before the element is looked up, so the shared document hears of this load even where
    // the section turns out to be missing.
    section::noteLoaded(document, TYPE_CALIBRATION, this);
    TiXmlElement* calibration = section::findElement(document, CALIBRATION_PATH);
    // Returns before any field or dirty is touched, so the earlier values survive a missing
    // section.
    if (!calibration) return section::noSection(lastError, "Settings/Hardware/Calibration");

    AttributeReader attributes(calibration);
    readBool(attributes.text("auto_recalibrate"), autoRecalibrate);
    readBool(attributes.text("client_pinging"), clientPinging);
    ChildReader children(calibration);
    TiXmlUtil::getAttribute(children.element("Rate"), "milli_seconds", rate);
    // One reader serves the whole Stylus element, because the algorithm and the sensor values are
    // attributes of the same element; they are asked for in the order in which writeInto() sets
    // them.
    if (TiXmlElement* stylus = children.element("Stylus")) {
        AttributeReader values(stylus);
        // The file's text is stored in its own letter case. After loading "Heuristic",
        // setStylusAlgorithm("heuristic") still counts as a change, since the comparison there is
        // exact.
        if (const char* algorithm = values.text("algorithm")) stylusAlgorithm = algorithm;
        readSensor(values, stylusSensorData);
    }
    readSensorData(children.element("Glasses"), glassesSensorData);

    // Reached only when the section was found: an error left by an earlier call is dropped, and
    // the fields now count as unchanged.
    lastError.clear();
    dirty = false;
    return true;
}

// Writes to the document it is given, which need not be the section's own, and changes no field.
// Elements that are missing are created on the way, so a file without this section gains it.
void CalibrationSettings::writeInto(TiXmlDocument* target) const {
    TiXmlElement* calibration =
        section::getOrCreateElement(target, CALIBRATION_PATH);

    TiXmlUtil::setAttribute(calibration, "auto_recalibrate", autoRecalibrate);
    TiXmlUtil::setAttribute(calibration, "client_pinging", clientPinging);

    TiXmlElement* rateElement = TiXmlUtil::getChildElement(calibration, "Rate", true);
    rateElement->SetAttribute("milli_seconds", rate);

    TiXmlElement* stylus = TiXmlUtil::getChildElement(calibration, "Stylus", true);
    stylus->SetAttribute("algorithm", stylusAlgorithm.c_str());
    writeSensorData(stylus, stylusSensorData);

    writeSensorData(TiXmlUtil::getChildElement(calibration, "Glasses", true), glassesSensorData);
}

// dirty is lowered only after saveSection succeeds, so changes that did not reach the file still
// count as unsaved.
bool CalibrationSettings::save() {
    if (!section::saveSection(*this, TYPE_CALIBRATION, CALIBRATION_PATH, &CalibrationSettings::writeInto, document, lastError))
        return false;
    dirty = false;
    return true;
}

}  // namespace internal
}  // namespace tervox
