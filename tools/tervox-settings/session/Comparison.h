// What differs between the settings of two files, key by key, as the library reads them.
// Records of a list are matched across the files by their record key (a display by its
// id, a device by its name, a device's target by its type; the two plug-in slots of a
// device by their place), not by their index, so that a record added in front of others
// does not make every later record look changed. Records whose key repeats within a list
// are matched in their order.
#ifndef TERVOX_TOOL_COMPARISON_H
#define TERVOX_TOOL_COMPARISON_H

#include <string>
#include <utility>
#include <vector>

#include <tervox/SettingsKeys.h>

namespace tool {

using tervox::internal::SettingsKeys;

struct Difference {
    enum Kind { CHANGED, REMOVED, ADDED, MOVED };
    Kind kind = CHANGED;
    // The value or record with each record named by its record key, the same in both
    // files: "display.display[id=2].offset", "tracker.device[name=\"Room\"]". For MOVED,
    // the list: "display.display".
    std::string key;
    std::string keyA, keyB;  // the concrete key in each file ("display.display[1]"); empty
                             // in the file that lacks it
    std::string valueA, valueB;  // CHANGED: the two values, in the keys' text form
    // REMOVED, ADDED: the keys of every value of the record, below the record (".name",
    // ".target[0].position").
    std::vector<std::string> fields;
    std::vector<std::string> orderA, orderB;  // MOVED: the records both files hold, in each
                                              // file's order
};

// The differences from the settings `a` to the settings `b`, section by section in the
// order of the file: within a section, changed values and removed records in a's order,
// then added records in b's order, then lists whose records come in another order. A
// removed or added record is listed once, not with every record it holds.
std::vector<Difference> compareSettings(SettingsKeys& a, SettingsKeys& b);

}  // namespace tool

#endif
