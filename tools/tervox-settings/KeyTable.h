// The scalar keys that `set` changes, each with its type, the values it allows and the
// setter it goes through. `keys` prints this table; `show` and `get` list the same keys
// (and the list entries besides).
#ifndef TERVOX_TOOL_KEYTABLE_H
#define TERVOX_TOOL_KEYTABLE_H

#include <functional>
#include <string>
#include <vector>

#include "Session.h"

namespace tool {

struct Key {
    std::string name;     // "user.hand"
    std::string type;     // "bool", "int", "float", "text" or "choice"
    std::string allowed;  // "left, right", "1 to 480", ...
    bool root;                   // a root value, saved by Settings::save()
    SettingsBase::Type section;  // else the section whose save() writes it
    // Parses `text` and hands it to the section's setter. False, with `why` saying what
    // was refused, when the text is not a value of the key or the setter refuses it.
    std::function<bool(Session&, const std::string& text, std::string& why)> set;
};

const std::vector<Key>& allKeys();
const Key* findKey(const std::string& name);

}  // namespace tool

#endif
