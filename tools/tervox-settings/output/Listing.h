// Values for people: "key = value" lines grouped by section and aligned per record,
// texts in quotes, as show prints them; the names of the model's types.
#ifndef TERVOX_TOOL_LISTING_H
#define TERVOX_TOOL_LISTING_H

#include <string>
#include <vector>

#include <tervox/SettingsKeys.h>

namespace tool {

using tervox::internal::SettingsKeys;

// The value of `key` as show prints it: a text in double quotes with escapes for quotes,
// backslashes, control characters and bytes that are not UTF-8 ("\x93"); any other value
// as get prints it.
std::string shownValue(SettingsKeys& keys, const std::string& key);

// "key: old -> new", the line of one changed value that diff and watch print, in the
// colours of a key, an old and a new value when colour is on.
std::string changeLine(const std::string& key, const std::string& old, const std::string& now);

// Prints the keys' values in groups, one per section ("# user: Settings/User"), each
// record of a list aligned on its own.
void printValues(SettingsKeys& keys, const std::vector<std::string>& list);

// The items separated by commas: "0, 2, 1".
std::string joined(const std::vector<std::string>& items);

// "bool", "int", "float", "text", "choice", "vector", "matrix".
const char* typeName(SettingsKeys::ValueType type);

// The section a key belongs to: its first name ("user"), or "settings" for a root value.
std::string sectionOf(const std::string& key);

}  // namespace tool

#endif
