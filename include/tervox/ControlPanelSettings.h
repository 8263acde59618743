// ControlPanelSettings: placeholder until the section is built.
#ifndef TERVOX_CONTROLPANELSETTINGS_H
#define TERVOX_CONTROLPANELSETTINGS_H

#include <tervox/Export.h>
#include <tervox/SettingsBase.h>

namespace tervox {
namespace internal {

class TERVOX_SETTINGS_EXPORT ControlPanelSettings : public SettingsBase {
public:
    explicit ControlPanelSettings(TiXmlDocument* document);
    bool load() override;
    bool save() override;
};

}  // namespace internal
}  // namespace tervox

#endif
