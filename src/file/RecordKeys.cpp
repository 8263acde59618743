#include "file/RecordKeys.h"

#include <cstring>

namespace tervox {
namespace internal {

// A display is known by its id (the primary id names one), an accepted identity by its
// text, a default target by its slot's type (one per type), a device by its name (the
// default targets name it so), a plug-in by its platform (one slot per platform), and a
// device's target by its type (its role: the glasses, the stylus; a rename is then a
// change of the target, not another target).
const RecordKey RECORD_KEYS[] = {
    {"Displays", "Display", "id"},
    {"DisplayTervoxEdids", "DisplayTervoxEdid", "string"},
    {"Default", "Target", "type"},
    {"Devices", "Device", "name"},
    {"Device", "Plugin", "platform"},
    {"Device", "Target", "type"},
};

const std::size_t RECORD_KEY_COUNT = sizeof RECORD_KEYS / sizeof RECORD_KEYS[0];

const char* recordKeyAttribute(const char* list, const char* record) {
    if (!list || !record) return nullptr;
    for (const RecordKey& row : RECORD_KEYS)
        if (std::strcmp(row.list, list) == 0 && std::strcmp(row.record, record) == 0) return row.key;
    return nullptr;
}

}  // namespace internal
}  // namespace tervox
