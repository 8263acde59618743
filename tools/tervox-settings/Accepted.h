// What the library's setters accept, asked of a new section rather than restated here:
// the tool refuses what the library would refuse, and check reports it, by one rule.
#ifndef TERVOX_TOOL_ACCEPTED_H
#define TERVOX_TOOL_ACCEPTED_H

#include <string>
#include <vector>

#include <tervox/CalibrationSettings.h>

namespace tool {

using tervox::internal::CalibrationSettings;

// Whether setStylusAlgorithm takes `name` (it ignores every other text without a word).
bool isAcceptedAlgorithm(const char* name);

struct SensorField {
    const char* name;  // "exposure", "illumination", "threshold"
    int CalibrationSettings::SensorData::*member;
};
const std::vector<SensorField>& sensorFields();

// The fields of `data` that the sensor setter refuses, each tried alone in a record the
// setter accepts.
std::vector<SensorField> refusedSensorFields(const CalibrationSettings::SensorData& data);

}  // namespace tool

#endif
