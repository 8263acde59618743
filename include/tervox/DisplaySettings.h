// DisplaySettings: placeholder until the section is built.
#ifndef TERVOX_DISPLAYSETTINGS_H
#define TERVOX_DISPLAYSETTINGS_H

#include <tervox/Export.h>
#include <tervox/SettingsBase.h>

namespace tervox {
namespace internal {

class TERVOX_SETTINGS_EXPORT DisplaySettings : public SettingsBase {
public:
    explicit DisplaySettings(TiXmlDocument* document);
    bool load() override;
    bool save() override;
};

}  // namespace internal
}  // namespace tervox

#endif
