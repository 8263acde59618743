// CalibrationSettings: placeholder until the section is built.
#ifndef TERVOX_CALIBRATIONSETTINGS_H
#define TERVOX_CALIBRATIONSETTINGS_H

#include <tervox/Export.h>
#include <tervox/SettingsBase.h>

namespace tervox {
namespace internal {

class TERVOX_SETTINGS_EXPORT CalibrationSettings : public SettingsBase {
public:
    explicit CalibrationSettings(TiXmlDocument* document);
    bool load() override;
    bool save() override;
};

}  // namespace internal
}  // namespace tervox

#endif
