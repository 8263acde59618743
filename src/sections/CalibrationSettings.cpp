#include <tervox/CalibrationSettings.h>

namespace tervox {
namespace internal {

CalibrationSettings::CalibrationSettings(TiXmlDocument* document) : SettingsBase(document) {}

bool CalibrationSettings::load() { return false; }

bool CalibrationSettings::save() { return false; }

}  // namespace internal
}  // namespace tervox
