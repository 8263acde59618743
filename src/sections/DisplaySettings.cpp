#include <tervox/DisplaySettings.h>

namespace tervox {
namespace internal {

DisplaySettings::DisplaySettings(TiXmlDocument* document) : SettingsBase(document) {}

bool DisplaySettings::load() { return false; }

bool DisplaySettings::save() { return false; }

}  // namespace internal
}  // namespace tervox
