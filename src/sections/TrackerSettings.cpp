#include <tervox/TrackerSettings.h>

namespace tervox {
namespace internal {

TrackerSettings::TrackerSettings(TiXmlDocument* document) : SettingsBase(document) {}

bool TrackerSettings::load() { return false; }

bool TrackerSettings::save() { return false; }

}  // namespace internal
}  // namespace tervox
