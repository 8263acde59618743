// What an edit of a copy of the settings file changed, applied to the file as it is now
// through the key model: each value the edit changed is set, each record it removed is
// removed and each record it added is added with its values, by the records' keys, so
// that what other programs saved meanwhile stays. Unchanged values are not touched.
#ifndef TERVOX_TOOL_EDITMERGE_H
#define TERVOX_TOOL_EDITMERGE_H

#include <string>
#include <vector>

#include "session/Comparison.h"

namespace tool {

// Applies `differences` (from `before`, the copy as it was, to `after`, the copy as
// edited) to `keys`. False, with the reason in `why` (or in the keys' last error when
// `why` stays empty), when the model refuses one (a value it does not take, a record
// that went meanwhile) or when the edit changed what keys cannot say (the order of a
// list's records).
bool mergeEdit(SettingsKeys& keys, SettingsKeys& after, const std::vector<Difference>& differences, bool force,
               std::string& why);

}  // namespace tool

#endif
