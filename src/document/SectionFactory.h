// The section class of each SettingsBase::Type, made over a document.
#ifndef TERVOX_DOCUMENT_SECTIONFACTORY_H
#define TERVOX_DOCUMENT_SECTIONFACTORY_H

#include <tervox/SettingsBase.h>

namespace tervox {
namespace internal {

// A new section of `type` over `document` (may be null), owned by the caller; null for a
// type outside 0 to 4.
SettingsBase* createSection(SettingsBase::Type type, TiXmlDocument* document);

}  // namespace internal
}  // namespace tervox

#endif
