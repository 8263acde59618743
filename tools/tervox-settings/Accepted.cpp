#include "Accepted.h"

namespace tool {

bool isAcceptedAlgorithm(const char* name) {
    // A new section holds an accepted name, and each accepted name marks it dirty.
    CalibrationSettings probe(nullptr);
    probe.setStylusAlgorithm(name);
    return probe.isDirty();
}

const std::vector<SensorField>& sensorFields() {
    using SensorData = CalibrationSettings::SensorData;
    static const std::vector<SensorField> fields = {
        {"exposure", &SensorData::exposure},
        {"illumination", &SensorData::illumination},
        {"threshold", &SensorData::threshold},
    };
    return fields;
}

std::vector<SensorField> refusedSensorFields(const CalibrationSettings::SensorData& data) {
    std::vector<SensorField> refused;
    for (const SensorField& field : sensorFields()) {
        CalibrationSettings probe(nullptr);  // its values are accepted ones
        CalibrationSettings::SensorData alone{};
        probe.getStylusSensorData(alone);
        alone.*(field.member) = data.*(field.member);
        if (!probe.setStylusSensorData(alone)) refused.push_back(field);
    }
    return refused;
}

}  // namespace tool
