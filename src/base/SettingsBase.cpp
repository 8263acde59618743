/*
 * Starts settings objects clean over a borrowed document, which the destructor leaves alone.
 */
#include <tervox/SettingsBase.h>

namespace tervox {
namespace internal {

SettingsBase::SettingsBase(TiXmlDocument* document) : dirty(false), document(document) {}

SettingsBase::~SettingsBase() = default;

}  // namespace internal
}  // namespace tervox
