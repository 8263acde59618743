#include "session/EditMerge.h"

#include <set>

namespace tool {

namespace {

// Where the last bracket of a key opens (outside a quoted record key): the key of its
// list ends there.
std::size_t lastBracket(const std::string& key) {
    std::size_t last = std::string::npos;
    bool quoted = false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (quoted && key[i] == '\\') ++i;
        else if (key[i] == '"') quoted = !quoted;
        else if (!quoted && key[i] == '[') last = i;
    }
    return last;
}

bool copyRecord(SettingsKeys& from, const std::string& record, SettingsKeys& to, const std::string& list, bool force);

// Every value of `record` in `from`, set on `target` in `to`; the records of its lists
// added with theirs (the slots of a fixed list are there already).
bool copyFields(SettingsKeys& from, const std::string& record, SettingsKeys& to, const std::string& target, bool force) {
    std::set<std::string> copied;
    for (const std::string& key : from.getKeys(record.c_str())) {
        const std::string below = key.substr(record.size());  // ".name", ".target[1].type"
        const std::size_t open = below.find('[');
        const SettingsKeys::ListDescription* list =
            open == std::string::npos ? nullptr : from.describeList((record + below.substr(0, open)).c_str());
        if (!list || list->fixedSize) {
            std::string value;
            from.get(key.c_str(), value);
            if (!to.set((target + below).c_str(), value.c_str(), force)) return false;
            continue;
        }
        const std::string inner = below.substr(0, below.find(']', open) + 1);  // ".target[1]"
        if (copied.insert(inner).second && !copyRecord(from, record + inner, to, target + below.substr(0, open), force))
            return false;
    }
    return true;
}

// Adds to `list` of `to` a record with the key of `record` of `from`, and its values.
bool copyRecord(SettingsKeys& from, const std::string& record, SettingsKeys& to, const std::string& list, bool force) {
    const SettingsKeys::ListDescription* d = from.describeList(record.substr(0, lastBracket(record)).c_str());
    std::string key, indexed;
    if (d) from.get((record + "." + d->recordKey).c_str(), key);
    unsigned int index = 0;
    if (!to.addRecord(list.c_str(), key.c_str(), &index) || !to.getIndexedKey(list.c_str(), indexed)) return false;
    return copyFields(from, record, to, indexed + "[" + std::to_string(index) + "]", force);
}

}  // namespace

bool mergeEdit(SettingsKeys& keys, SettingsKeys& after, const std::vector<Difference>& differences, bool force,
               std::string& why) {
    for (const Difference& d : differences) {
        if (d.kind != Difference::MOVED) continue;
        why = "the edit puts the records of " + d.key + " in another order, which a merge cannot carry over; "
              "keep them in their order";
        return false;
    }
    for (const Difference& d : differences)
        if (d.kind == Difference::REMOVED && !keys.removeRecord(d.key.c_str())) return false;
    for (const Difference& d : differences) {
        if (d.kind != Difference::CHANGED) continue;
        std::string value;
        after.get(d.keyB.c_str(), value);
        if (!keys.set(d.key.c_str(), value.c_str(), force)) return false;
    }
    for (const Difference& d : differences)
        if (d.kind == Difference::ADDED && !copyRecord(after, d.keyB, keys, d.key.substr(0, lastBracket(d.key)), force))
            return false;
    return true;
}

}  // namespace tool
