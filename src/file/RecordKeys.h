// The lists of the settings file and, for each, the attribute that tells its records
// apart: what two versions of the file have in common when records were added, removed
// or changed in either. One table, for every part of the library that matches records
// (the merge of a save, the key model).
#ifndef TERVOX_FILE_RECORDKEYS_H
#define TERVOX_FILE_RECORDKEYS_H

#include <cstddef>

namespace tervox {
namespace internal {

struct RecordKey {
    const char* list;    // the element that holds the records
    const char* record;  // the name of a record element inside it
    const char* key;     // the attribute that names the record
};

// The record lists of the file, in file order.
extern const RecordKey RECORD_KEYS[];
extern const std::size_t RECORD_KEY_COUNT;

// The key attribute of the records named `record` inside an element named `list`; null
// when such elements are not records of a list (they are then told apart by their name
// and their place among the children of that name). Names compare exactly.
const char* recordKeyAttribute(const char* list, const char* record);

}  // namespace internal
}  // namespace tervox

#endif
