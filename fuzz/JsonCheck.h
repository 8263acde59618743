// What the JSON form of any settings must hold: the export is valid UTF-8 JSON that parses
// back to itself, and importing it into the same settings is no error and no change.
// Shared by the fuzz targets of whole files and of imported documents.
#ifndef TERVOX_FUZZ_JSONCHECK_H
#define TERVOX_FUZZ_JSONCHECK_H

#include <string>

namespace tervox {
namespace internal {
class SettingsKeys;
}

namespace fuzz {

// Empty when all holds; else what went wrong, with the document.
std::string checkJsonExport(internal::SettingsKeys& keys);

}  // namespace fuzz
}  // namespace tervox

#endif
