// CalibrationSettings: the section of the settings document that holds the calibration of
// the tracking hardware: automatic recalibration, client pinging, a rate in milliseconds,
// the stylus algorithm and the camera sensor values of the stylus and of the glasses. It
// reads and writes the subtree "Settings"/"Hardware"/"Calibration" of the shared document.
//
// Threading: a section, and every object sharing its document, is used by one thread at a
// time; callers serialise access.
#ifndef TERVOX_CALIBRATIONSETTINGS_H
#define TERVOX_CALIBRATIONSETTINGS_H

#include <string>

#include <tervox/Export.h>
#include <tervox/SettingsBase.h>

class TiXmlElement;

namespace tervox {
namespace internal {

class TERVOX_SETTINGS_EXPORT CalibrationSettings : public SettingsBase {
public:
    // Camera sensor values of one tracked object. The setters accept exposure 1 to 480,
    // illumination 0 to 15 and threshold 3 to 250 (bounds included); values read from the
    // file are taken as they stand.
    struct TERVOX_SETTINGS_EXPORT SensorData {
        int exposure = 0;
        int illumination = 0;
        int threshold = 0;
    };

    // The bounds (included) of the sensor values that the setters accept.
    static constexpr int MIN_EXPOSURE = 1;
    static constexpr int MAX_EXPOSURE = 480;
    static constexpr int MIN_ILLUMINATION = 0;
    static constexpr int MAX_ILLUMINATION = 15;
    static constexpr int MIN_THRESHOLD = 3;
    static constexpr int MAX_THRESHOLD = 250;

    // The names setStylusAlgorithm accepts, as it stores them: index 0 "KALMAN" (the
    // default), index 1 "HEURISTIC"; null for any other index. Constants of the library.
    static const char* getStylusAlgorithmName(unsigned int index);

    // Not dirty, over `document` (may be null; never owned). Automatic recalibration and
    // client pinging off, rate -2, algorithm "KALMAN", stylus sensor 7 / 0 / 200, glasses
    // sensor 25 / 15 / 200. Reads nothing.
    explicit CalibrationSettings(TiXmlDocument* document);

    // Copies every value, the dirty flag and the document pointer: the copy shares the
    // document and holds its own algorithm text.
    CalibrationSettings(const CalibrationSettings&) = default;
    CalibrationSettings& operator=(const CalibrationSettings&) = default;

    // Leaves the document alone.
    ~CalibrationSettings() override;

    bool isAuto() const { return autoRecalibrate; }
    // Stores the value and marks the section dirty, also when it does not change.
    void setAuto(bool enabled);

    bool isClientPinging() const { return clientPinging; }
    // Stores the value and marks the section dirty, also when it does not change.
    void setClientPinging(bool enabled);

    int getRate() const { return rate; }
    // Stores any value (no range) and marks the section dirty, also when it does not change.
    void setRate(int milliSeconds);

    // The stored algorithm name; owned by the section, valid until the name next changes
    // or the section is destroyed. Never null.
    const char* getStylusAlgorithm() const { return stylusAlgorithm.c_str(); }

    // Accepts "KALMAN" or "HEURISTIC" in any letter case and stores it in upper case.
    // "KALMAN" marks the section dirty on every call; "HEURISTIC" only when the stored
    // name differs. Any other text, the empty text, a text of 128 characters or more and
    // a null pointer are ignored.
    void setStylusAlgorithm(const char* algorithm);

    // Copy the stored sensor values into `out`.
    void getStylusSensorData(SensorData& out) const { out = stylusSensorData; }
    void getGlassesSensorData(SensorData& out) const { out = glassesSensorData; }

    // Store all three values when every one lies in its range and return true; otherwise
    // return false and change nothing. Never touch the dirty flag. Values stored count as
    // unsaved all the same: Settings::reload() keeps them, and the next save writes them.
    bool setStylusSensorData(const SensorData& data);
    bool setGlassesSensorData(const SensorData& data);

    // Reads "Settings"/"Hardware"/"Calibration" and clears the dirty flag. The two
    // switches read as false when their attribute is missing; a missing or unreadable
    // rate, algorithm or sensor value keeps the value held before. False, with nothing
    // changed, when the element is not in the document (or there is no document).
    bool load() override;

    // Writes the subtree (creating what is missing; existing attributes keep their place,
    // nothing is removed) and then the whole document to its file. True, and the dirty
    // flag cleared, when the file was written. False without a document, and when the
    // write fails (the document then holds the new values and the flag stays).
    bool save() override;

    // Does nothing; always false.
    bool loadFromDefault() { return false; }

private:
    bool verifyAndSetSensorData(const SensorData& data, SensorData& target);
    void readSensorData(TiXmlElement* element, SensorData& data) const;
    void writeSensorData(TiXmlElement* element, const SensorData& data) const;
    // Writes the section's values into `target` (getting or creating its element); the
    // first half of save(), which then writes the file.
    void writeInto(TiXmlDocument* target) const;

    bool autoRecalibrate;
    bool clientPinging;
    int rate;
    std::string stylusAlgorithm;
    SensorData stylusSensorData;
    SensorData glassesSensorData;
};

}  // namespace internal
}  // namespace tervox

#endif
