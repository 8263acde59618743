#include <tervox/UserSettings.h>

namespace tervox {
namespace internal {

UserSettings::UserSettings(TiXmlDocument* document) : SettingsBase(document) {}

bool UserSettings::load() { return false; }

bool UserSettings::save() { return false; }

}  // namespace internal
}  // namespace tervox
