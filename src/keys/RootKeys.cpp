// The three values of the root element "Settings", which Settings::save() writes. The
// library stores them and hands them out; it never interprets them.
#include "keys/KeyTable.h"

namespace tervox {
namespace internal {
namespace keys {

void addRootKeys(Builder& keys) {
    keys.part(ROOT_PART);
    keys.add<Settings>(
        textKey("version", "The version text of the settings; stored, never interpreted").in("Settings", "version"),
        [](const Settings& s, Value& v) { v = Value::ofText(s.getVersion()); },
        [](Settings& s, const Value& v, std::string&) { return s.setVersion(v.text.c_str()); });
    keys.add<Settings>(
        textKey("log_dir", "The folder that hosts write their log files to").in("Settings", "log_dir"),
        [](const Settings& s, Value& v) { v = Value::ofText(s.getLogFileDirectory()); },
        [](Settings& s, const Value& v, std::string&) {
            s.setLogFileDirectory(v.text.c_str());
            return true;
        });
    keys.add<Settings>(
        textKey("calibration_file", "The path of the tracker's calibration file").in("Settings", "calibration_file"),
        [](const Settings& s, Value& v) { v = Value::ofText(s.getCalibrationFilePath()); },
        [](Settings& s, const Value& v, std::string&) {
            s.setCalibrationFilePath(v.text.c_str());
            return true;
        });
}

}  // namespace keys
}  // namespace internal
}  // namespace tervox
