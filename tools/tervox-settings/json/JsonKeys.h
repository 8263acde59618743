// Keys and JSON paths: how a key's dots and indices become the nesting of a JSON document
// ("tracker.device[0].name" is /tracker/device/0/name), and the lists of a file.
#ifndef TERVOX_TOOL_JSONKEYS_H
#define TERVOX_TOOL_JSONKEYS_H

#include <string>
#include <vector>

#include "json/Json.h"

namespace tool {

// The member of `document` that holds `key`, made (with the objects and arrays around
// it) where missing.
Json& slotOf(Json& document, const std::string& key);

// The JSON pointer of a key: "/tracker/device/0/name".
std::string pointerOf(const std::string& key);

// A member name as a JSON pointer token ("~" and "/" escaped).
std::string pointerToken(const std::string& name);

// Every list of the file within `prefix` ("" for all), concrete: "display.display",
// "tracker.device[0].target", ...
std::vector<std::string> listsOf(SettingsKeys& keys, const std::string& prefix);

// Whether `key` is `prefix` or lies below it.
bool isWithin(const std::string& key, const std::string& prefix);

}  // namespace tool

#endif
