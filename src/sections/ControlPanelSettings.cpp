#include <tervox/ControlPanelSettings.h>

namespace tervox {
namespace internal {

ControlPanelSettings::ControlPanelSettings(TiXmlDocument* document) : SettingsBase(document) {}

bool ControlPanelSettings::load() { return false; }

bool ControlPanelSettings::save() { return false; }

}  // namespace internal
}  // namespace tervox
