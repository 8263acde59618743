// Keys and values as the command line gives them, checked against the keys of the
// settings before any file is opened: one place for what every command takes. A key
// names its records by index or by record key, as the library reads them
// (SettingsKeys.h): display.display[1].offset, display.display[id=2].offset.
#ifndef TERVOX_TOOL_KEYARGUMENTS_H
#define TERVOX_TOOL_KEYARGUMENTS_H

#include <string>
#include <vector>

namespace tool {

// Whether the settings have `key` (records aside: the records it names may be missing
// from a file): true; else false after saying so, with the key probably meant or what is
// wrong with its brackets.
bool isKnownKey(const std::string& key);

// The same, saying nothing: whether `key` is one of the settings' keys for some file,
// though the records it names may be missing from this one.
bool isKeyOfTheSettings(const std::string& key);

// A value as the command line gives it, in the form set takes: for a text, the quoted
// form show prints ("\"Desk speakers\"", read with its escapes) or a bare text, taken as
// it stands; any other value as it is. `key` is the key the value is for (or a list's
// pattern, for the key of a new record). False after saying so (a usage error) for a
// text in quotes that is no quoted form.
bool argumentValue(const std::string& key, const std::string& given, std::string& value);

// KEY VALUE pairs, the first given apart from the rest (`more`), as one list of keys and
// values in turn, each value as argumentValue takes it. False after saying so when a key
// has no value or is not a key of the settings (a usage error).
bool keyValuePairs(const std::string& key, const std::string& value, const std::vector<std::string>& more,
                   std::vector<std::string>& pairs);

}  // namespace tool

#endif
