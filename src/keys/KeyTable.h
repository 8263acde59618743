// The table of every value of the settings file: one entry per value key (its pattern,
// description, place in the file and how its record reads and changes it) and one per
// list, in the order of the file. Each section's keys are added by one function of its
// own (RootKeys.cpp, CalibrationKeys.cpp, ...); the table is built once.
#ifndef TERVOX_KEYS_KEYTABLE_H
#define TERVOX_KEYS_KEYTABLE_H

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <tervox/SettingsKeys.h>

#include "keys/FilePath.h"
#include "keys/KeyValue.h"
#include "keys/Parts.h"

namespace tervox {
namespace internal {
namespace keys {

class ProblemFinder;

// Reads and changes one field of every record of its kind.
class FieldAccess {
public:
    virtual ~FieldAccess() = default;
    virtual bool get(Parts& parts, const Indices& indices, Value& value) const = 0;
    // False, with `why` set when the section refuses it (or the record is missing).
    virtual bool set(Parts& parts, const Indices& indices, const Value& value, std::string& why) const = 0;
    // The value of a fresh record or section.
    virtual void getDefault(Value& value) const = 0;
};

template <typename Record>
class RecordField : public FieldAccess {
public:
    using Getter = void (*)(const Record&, Value&);
    // Changes the record; false, with `why`, when the value cannot be taken.
    using Setter = bool (*)(Record&, const Value&, std::string& why);

    RecordField(Getter get, Setter set) : get_(get), set_(set) {}

    bool get(Parts& parts, const Indices& indices, Value& value) const override {
        return Records<Record>::read(parts, indices, [&](const Record& record) { get_(record, value); });
    }
    bool set(Parts& parts, const Indices& indices, const Value& value, std::string& why) const override {
        if (!set_) return false;
        return Records<Record>::modify(
            parts, indices, [&](Record& record, std::string& reason) { return set_(record, value, reason); }, why);
    }
    void getDefault(Value& value) const override {
        Records<Record>::fresh([&](const Record& record) { get_(record, value); });
    }

private:
    Getter get_;
    Setter set_;
};

// Counts, adds and removes the records of one list.
struct ListAccess {
    std::function<unsigned int(Parts&, const Indices& parent)> count;
    // Appends a record whose key field holds `key`; its index goes to `index`. Null for
    // a list whose records are never added or removed.
    std::function<bool(Parts&, const Indices& parent, const Value& key, unsigned int& index, std::string& why)> add;
    std::function<bool(Parts&, const Indices& record, std::string& why)> remove;
};

// What a section's function says about one value key; the table completes it.
struct KeyDefinition {
    std::string key;      // in a list, relative to its record: "offset"
    ValueType type = SettingsKeys::VALUE_TYPE_TEXT;
    unsigned int components = 1;
    std::string unit;
    std::string about;    // the one-line description
    std::string element;  // in a list, relative to its record's element ("" for it)
    std::string attributes;
    bool hasRange = false;
    double minimum = 0, maximum = 0;
    bool hasPlausibleRange = false;
    double plausibleMinimum = 0, plausibleMaximum = 0;
    std::vector<std::string> choices;    // the names set() takes
    std::vector<std::string> fileTexts;  // the texts of the file that name a value
    bool fileTextsIgnoreCase = false;    // whether the section reads them in any case
    unsigned int maxLength = 0;
    bool readOnly = false;
    std::string allowed;  // in words; made from the range or choices when empty
    int fixedIndex = -1;  // an index the key does not spell (a default target's type)
    // The value names a record by its key field: the pattern of that field
    // ("display.display[N].id"). With `refersWithin`, among the records of the record that
    // another key of the same record names ("device_name": the targets of that device).
    const char* refersTo = "";
    const char* refersWithin = "";

    KeyDefinition& unitIs(const std::string& text) { unit = text; return *this; }
    KeyDefinition& in(const std::string& elementPath, const std::string& names) {
        element = elementPath;
        attributes = names;
        return *this;
    }
    KeyDefinition& range(double low, double high) { hasRange = true; minimum = low; maximum = high; return *this; }
    KeyDefinition& refers(const char* pattern, const char* within = "") {
        refersTo = pattern;
        refersWithin = within;
        return *this;
    }
    KeyDefinition& plausible(double low, double high) {
        hasPlausibleRange = true;
        plausibleMinimum = low;
        plausibleMaximum = high;
        return *this;
    }
};

KeyDefinition boolKey(const std::string& key, const std::string& about);
KeyDefinition intKey(const std::string& key, const std::string& about);
KeyDefinition floatKey(const std::string& key, const std::string& about);
KeyDefinition textKey(const std::string& key, const std::string& about);
KeyDefinition choiceKey(const std::string& key, const std::string& about, std::vector<std::string> choices);
KeyDefinition vectorKey(const std::string& key, unsigned int components, const std::string& about);
KeyDefinition matrixKey(const std::string& key, const std::string& about);

// What a section's function says about a list.
struct ListDefinition {
    std::string key;       // relative to the enclosing record: "target"
    std::string element;   // of the records, relative to the enclosing record's element
    std::string recordKey; // the field records are matched by
    std::string noun;      // one record, for messages: "display"
    std::string about;
    bool uniqueKey = false;
    bool fixedSize = false;
    bool readOnly = false;
};

ListDefinition listDefinition(const std::string& key, const std::string& element, const std::string& recordKey,
                  const std::string& noun, const std::string& about);

struct Field {
    KeyDefinition definition;
    std::string pattern;     // "display.display[N].offset"
    std::string element;     // the whole file path, readable
    FilePath path;
    std::vector<std::string> attributeNames;
    std::string defaultText;
    int part = ROOT_PART;
    int list = -1;           // the list whose records hold it
    std::unique_ptr<FieldAccess> access;
    std::vector<const char*> choicePointers;
    SettingsKeys::Description description{};
};

// An item of a record (or of the top level): a value key or a list.
struct Item {
    bool isList;
    int index;
};

struct List {
    ListDefinition definition;
    std::string pattern;  // "tracker.device[N].target"
    std::string element;
    FilePath path;        // of the record elements
    int part = ROOT_PART;
    int parent = -1;
    int keyField = -1;
    int depth = 0;        // its records' index is indices[depth]
    ListAccess access;
    std::vector<Item> items;
    SettingsKeys::ListDescription description{};
};

// What a key names.
enum class NodeKind { FIELD, LIST, RECORD, GROUP };
struct Node {
    NodeKind kind;
    int index;  // the field or list; -1 for a group
};

using Check = std::function<void(ProblemFinder&)>;

struct Table {
    std::vector<std::unique_ptr<Field>> fields;
    std::vector<std::unique_ptr<List>> lists;
    std::vector<Item> top;
    std::unordered_map<std::string, Node> nodes;  // by pattern
    std::vector<Check> checks;                    // rules of one section's own
    std::vector<std::string> rebuilt;             // elements whose content a save rebuilds
};

// Builds the table: each section's function adds its keys through it, in file order.
class Builder {
public:
    explicit Builder(Table& table) : table_(table) {}

    // The part whose save() writes the keys added next.
    void part(int part) { part_ = part; }

    template <typename Record>
    void add(const KeyDefinition& definition, typename RecordField<Record>::Getter get,
             typename RecordField<Record>::Setter set) {
        addField(definition, std::unique_ptr<FieldAccess>(new RecordField<Record>(get, set)));
    }

    // Keys added until endList() are fields of the list's records.
    void beginList(const ListDefinition& definition, ListAccess access);
    void endList();

    // A rule of `findProblems` that only this section has.
    void addCheck(Check check) { table_.checks.push_back(std::move(check)); }

    // The section's save empties the element at `path` and writes it anew: what it holds
    // beyond the section's values is lost then.
    void rebuiltOnSave(const std::string& path) { table_.rebuilt.push_back(path); }

private:
    void addField(const KeyDefinition& definition, std::unique_ptr<FieldAccess> access);

    Table& table_;
    int part_ = ROOT_PART;
    std::vector<int> open_;  // the lists being filled, outermost first
};

// The table, built on first use.
const Table& table();

// Each section's keys, in file order.
void addRootKeys(Builder& keys);
void addCalibrationKeys(Builder& keys);
void addControlPanelKeys(Builder& keys);
void addDisplayKeys(Builder& keys);
void addTrackerKeys(Builder& keys);
void addUserKeys(Builder& keys);

}  // namespace keys
}  // namespace internal
}  // namespace tervox

#endif
