#include "session/Comparison.h"

#include <algorithm>
#include <map>
#include <set>

#include "output/Listing.h"

namespace tool {

namespace {

struct Record {
    std::string matched;   // "tracker.device[name=\"Room\"].target[type=HEAD]"
    std::string concrete;  // "tracker.device[1].target[0]"
    std::string list;      // the list, matched: "tracker.device[name=\"Room\"].target"
    std::size_t firstValue;  // where its values start in the side's values
};

struct Value {
    std::string matched, concrete;
    std::string text;
    std::vector<std::string> records;  // the records that hold it, matched, outermost first
};

bool startsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// The settings of one file, each record named by its record key.
class Side {
public:
    explicit Side(SettingsKeys& keys);

    std::vector<Value> values;    // in the file's order
    std::vector<Record> records;  // in the file's order, each after the records that hold it
    std::map<std::string, std::size_t> valueAt, recordAt;  // by matched name
    std::vector<std::string> lists;                         // matched, in the file's order
    std::map<std::string, std::vector<std::size_t>> recordsOf;  // by matched list

    // The values of a record, by their key below it.
    std::vector<std::string> fieldsOf(const Record& record) const;

private:
    const std::string& identity(const std::string& list, unsigned int index);

    SettingsKeys& keys_;
    std::map<std::string, std::vector<std::string>> identities_;  // by concrete list
};

Side::Side(SettingsKeys& keys) : keys_(keys) {
    for (const std::string& key : keys.getKeys()) {
        Value value;
        value.concrete = key;
        std::size_t from = 0;
        for (std::size_t open = key.find('['); open != std::string::npos; open = key.find('[', from)) {
            const std::size_t close = key.find(']', open);
            const unsigned int index = static_cast<unsigned int>(std::stoul(key.substr(open + 1, close - open - 1)));
            value.matched += key.substr(from, open - from);
            const std::string list = value.matched;
            value.matched += "[" + identity(key.substr(0, open), index) + "]";
            if (recordAt.emplace(value.matched, records.size()).second) {
                if (!recordsOf.count(list)) lists.push_back(list);
                recordsOf[list].push_back(records.size());
                records.push_back({value.matched, key.substr(0, close + 1), list, values.size()});
            }
            value.records.push_back(value.matched);
            from = close + 1;
        }
        value.matched += key.substr(from);
        keys.get(key.c_str(), value.text);
        valueAt[value.matched] = values.size();
        values.push_back(value);
    }
}

// "id=2", "name=\"Room tracker\"", "type=HEAD #2" for the second record of that key, or
// the place of a record in a list of fixed slots ("0").
const std::string& Side::identity(const std::string& list, unsigned int index) {
    std::vector<std::string>& names = identities_[list];
    if (names.empty()) {
        const SettingsKeys::ListDescription* description = keys_.describeList(list.c_str());
        unsigned int count = 0;
        keys_.getRecordCount(list.c_str(), count);
        std::map<std::string, int> seen;
        for (unsigned int i = 0; i < count; ++i) {
            if (!description || description->fixedSize) {
                names.push_back(std::to_string(i));
                continue;
            }
            const std::string field = list + "[" + std::to_string(i) + "]." + description->recordKey;
            const std::string shown = shownValue(keys_, field);
            const int repeat = ++seen[shown];
            names.push_back(std::string(description->recordKey) + "=" + shown +
                            (repeat > 1 ? " #" + std::to_string(repeat) : ""));
        }
    }
    static const std::string none;
    return index < names.size() ? names[index] : none;
}

std::vector<std::string> Side::fieldsOf(const Record& record) const {
    // A record's values follow each other in the file's order.
    std::vector<std::string> fields;
    for (std::size_t i = record.firstValue; i < values.size(); ++i) {
        const Value& value = values[i];
        if (!startsWith(value.concrete, record.concrete + ".") && !startsWith(value.concrete, record.concrete + "["))
            break;
        fields.push_back(value.concrete.substr(record.concrete.size()));
    }
    return fields;
}

// The outermost record that holds `value` and that `other` lacks, or null.
const std::string* missingRecord(const Value& value, const Side& other) {
    for (const std::string& record : value.records)
        if (!other.recordAt.count(record)) return &record;
    return nullptr;
}

Difference missing(const Side& side, const std::string& record, Difference::Kind kind) {
    const Record& held = side.records[side.recordAt.at(record)];
    Difference difference;
    difference.kind = kind;
    difference.key = held.matched;
    (kind == Difference::REMOVED ? difference.keyA : difference.keyB) = held.concrete;
    difference.fields = side.fieldsOf(held);
    return difference;
}

// In a's order: the values of `section` that b holds with another value, and the records
// that b lacks (each once).
void addChangedAndRemoved(const Side& a, const Side& b, const std::string& section, std::vector<Difference>& out) {
    std::set<std::string> listed;
    for (const Value& value : a.values) {
        if (sectionOf(value.matched) != section) continue;
        if (const std::string* record = missingRecord(value, b)) {
            if (listed.insert(*record).second) out.push_back(missing(a, *record, Difference::REMOVED));
            continue;
        }
        const auto there = b.valueAt.find(value.matched);
        if (there == b.valueAt.end() || b.values[there->second].text == value.text) continue;
        Difference difference;
        difference.key = value.matched;
        difference.keyA = value.concrete;
        difference.keyB = b.values[there->second].concrete;
        difference.valueA = value.text;
        difference.valueB = b.values[there->second].text;
        out.push_back(difference);
    }
}

// In b's order: the records of `section` that a lacks (each once).
void addAdded(const Side& a, const Side& b, const std::string& section, std::vector<Difference>& out) {
    std::set<std::string> listed;
    for (const Value& value : b.values) {
        if (sectionOf(value.matched) != section) continue;
        if (const std::string* record = missingRecord(value, a))
            if (listed.insert(*record).second) out.push_back(missing(b, *record, Difference::ADDED));
    }
}

// The records of `list` that both sides hold, in `side`'s order.
std::vector<std::string> sharedOrder(const Side& side, const Side& other, const std::string& list) {
    std::vector<std::string> order;
    const auto records = side.recordsOf.find(list);
    if (records == side.recordsOf.end()) return order;
    for (const std::size_t index : records->second)
        if (other.recordAt.count(side.records[index].matched)) order.push_back(side.records[index].matched);
    return order;
}

void addMoved(const Side& a, const Side& b, const std::string& section, std::vector<Difference>& out) {
    for (const std::string& list : a.lists) {
        if (sectionOf(list) != section) continue;
        Difference difference;
        difference.kind = Difference::MOVED;
        difference.key = list;
        difference.orderA = sharedOrder(a, b, list);
        difference.orderB = sharedOrder(b, a, list);
        if (difference.orderA != difference.orderB) out.push_back(difference);
    }
}

}  // namespace

std::vector<Difference> compareSettings(SettingsKeys& a, SettingsKeys& b) {
    const Side before(a), after(b);
    std::vector<std::string> sections;
    for (const Side* side : {&before, &after})
        for (const Value& value : side->values)
            if (std::find(sections.begin(), sections.end(), sectionOf(value.matched)) == sections.end())
                sections.push_back(sectionOf(value.matched));
    std::vector<Difference> out;
    for (const std::string& section : sections) {
        addChangedAndRemoved(before, after, section, out);
        addAdded(before, after, section, out);
        addMoved(before, after, section, out);
    }
    return out;
}

}  // namespace tool
