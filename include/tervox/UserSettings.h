// UserSettings: placeholder until the section is built.
#ifndef TERVOX_USERSETTINGS_H
#define TERVOX_USERSETTINGS_H

#include <tervox/Export.h>
#include <tervox/SettingsBase.h>

namespace tervox {
namespace internal {

class TERVOX_SETTINGS_EXPORT UserSettings : public SettingsBase {
public:
    explicit UserSettings(TiXmlDocument* document);
    bool load() override;
    bool save() override;
};

}  // namespace internal
}  // namespace tervox

#endif
