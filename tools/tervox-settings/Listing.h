// Every value of the settings as the library reads it, flattened into dotted keys that
// follow the file ("user.hand", "display.display[0].name"), grouped by section. `show`
// prints it, `get` looks a key up in it.
#ifndef TERVOX_TOOL_LISTING_H
#define TERVOX_TOOL_LISTING_H

#include <string>
#include <vector>

#include "Session.h"

namespace tool {

struct Entry {
    std::string key;
    std::string value;  // the bare value: a text as it stands, numbers in their shortest form
    bool isText = false;
};

struct Group {
    std::string name;   // "settings", "calibration", "controlpanel", ...
    std::string title;  // where it lives in the file
    std::vector<Entry> entries;
};

std::vector<Group> listValues(Session& session);

// The entry of `key`, or null.
const Entry* findEntry(const std::vector<Group>& groups, const std::string& key);

}  // namespace tool

#endif
