// Keys and values as the command line gives them, checked against the keys of the
// settings before any file is opened: one place for what every command takes.
#ifndef TERVOX_TOOL_KEYARGUMENTS_H
#define TERVOX_TOOL_KEYARGUMENTS_H

#include <string>
#include <vector>

namespace tool {

// `key` with each index written [N] ("tracker.device[N].target[N]"); `indices` get the
// indices as written ("[0]", "[2]").
std::string patternOf(const std::string& key, std::vector<std::string>& indices);

// Whether the settings have `key` (records aside: its indices may name any record):
// true; else false after saying so, with the key probably meant.
bool isKnownKey(const std::string& key);

// The same, saying nothing: whether `key` is one of the settings' keys for some file,
// though the records it names may be missing from this one.
bool isKeyOfTheSettings(const std::string& key);

// KEY VALUE pairs, the first given apart from the rest (`more`), as one list of keys and
// values in turn. False after saying so when a key has no value or is not a key of the
// settings (a usage error).
bool keyValuePairs(const std::string& key, const std::string& value, const std::vector<std::string>& more,
                   std::vector<std::string>& pairs);

}  // namespace tool

#endif
