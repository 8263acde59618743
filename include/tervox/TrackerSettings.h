// TrackerSettings: placeholder until the section is built.
#ifndef TERVOX_TRACKERSETTINGS_H
#define TERVOX_TRACKERSETTINGS_H

#include <tervox/Export.h>
#include <tervox/SettingsBase.h>

namespace tervox {
namespace internal {

class TERVOX_SETTINGS_EXPORT TrackerSettings : public SettingsBase {
public:
    explicit TrackerSettings(TiXmlDocument* document);
    bool load() override;
    bool save() override;
};

}  // namespace internal
}  // namespace tervox

#endif
