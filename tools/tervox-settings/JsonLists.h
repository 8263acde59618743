// The importers of the display and tracker sections, the two that hold lists.
#ifndef TERVOX_TOOL_JSONLISTS_H
#define TERVOX_TOOL_JSONLISTS_H

#include <string>

#include "JsonReader.h"
#include "Session.h"

namespace tool {

// Each applies the object at `path` to its section; a list given replaces the whole list,
// and only when every entry of it is sound.
void importDisplays(DisplaySettings& section, const Json& object, const std::string& path, Reader& in);
void importEdids(Session& session, const Json& object, const std::string& path, Reader& in);
void importTracker(TrackerSettings& section, const Json& object, const std::string& path, Reader& in);

}  // namespace tool

#endif
