/*
 * Turns the definitions that the section functions hand to a Builder into the finished table. The
 * Builder keeps a stack of open lists, and a new key or list takes its pattern, its file path and
 * its place among the items from the innermost one, or stands at the top level when none is open.
 * Each entry is also registered by pattern in the node map, along with the groups above it. After
 * the last section, a second pass fills the descriptions with pointers into the stored strings, so
 * entries must neither move nor change from then on. table() runs all this on its first call.
 */
#include "keys/KeyTable.h"

#include <cmath>

namespace tervox {
namespace internal {
namespace keys {

namespace {

KeyDefinition makeDefinition(const std::string& key, ValueType type, unsigned int components, const std::string& about) {
    KeyDefinition definition;
    definition.key = key;
    definition.type = type;
    definition.components = components;
    definition.about = about;
    return definition;
}

// The blank-separated words of `text`.
std::vector<std::string> words(const std::string& text) {
    // Runs of blanks count as one separator, and leading or trailing ones add nothing: " x  y "
    // gives "x" and "y". Text that is empty or all blanks gives no words, as the first search
    // already returns npos.
    std::vector<std::string> out;
    for (std::size_t from = text.find_first_not_of(' '); from != std::string::npos;) {
        const std::size_t end = text.find(' ', from);
        out.emplace_back(text, from, end == std::string::npos ? std::string::npos : end - from);
        from = end == std::string::npos ? end : text.find_first_not_of(' ', end);
    }
    return out;
}

// Whole values lose their decimals (2.0 becomes "2"). The 1e15 bound keeps the cast to long long
// in range and sends infinities to shortestFloat(), as does a NaN, which is not equal to its own
// floor.
std::string number(double value) {
    if (value == std::floor(value) && std::fabs(value) < 1e15) return std::to_string(static_cast<long long>(value));
    return shortestFloat(static_cast<float>(value));
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// The allowed values in words, where the section's function gave none.
std::string allowedText(const KeyDefinition& definition) {
    // Computed before the switch because two types use it: a range of 0 to 10 reads "0 to 10". It
    // stays empty without a range, and the cases then choose their own words.
    const std::string range = definition.hasRange ? number(definition.minimum) + " to " + number(definition.maximum) : "";
    switch (definition.type) {
        case SettingsKeys::VALUE_TYPE_BOOL: return "true, false";
        case SettingsKeys::VALUE_TYPE_INT: return definition.hasRange ? range : "any whole number";
        case SettingsKeys::VALUE_TYPE_FLOAT: return definition.hasRange ? range : "any number";
        case SettingsKeys::VALUE_TYPE_TEXT:
            // A maxLength of 0 means that no limit was given.
            return definition.maxLength ? "any text up to " + std::to_string(definition.maxLength) + " bytes" : "any text";
        case SettingsKeys::VALUE_TYPE_CHOICE: return joined(definition.choices);
        case SettingsKeys::VALUE_TYPE_VECTOR: return std::to_string(definition.components) + " numbers";
        case SettingsKeys::VALUE_TYPE_MATRIX: return "9 numbers, row by row";
    }
    return "";
}

// The groups above `pattern`, from the nearest: every node's groups are in the table, so
// the first one there ends the walk.
void addGroups(Table& table, const std::string& pattern) {
    // Nodes already present are left as they are, since emplace does not overwrite. For
    // "tracker.device[N].target" the first step finds the record node "tracker.device[N]" and
    // stops; for "display.display" it adds the group "display" and runs out of dots. The dot > 0
    // test keeps dot - 1 from wrapping around.
    for (std::size_t dot = pattern.rfind('.'); dot != std::string::npos && dot > 0; dot = pattern.rfind('.', dot - 1))
        if (!table.nodes.emplace(pattern.substr(0, dot), Node{NodeKind::GROUP, -1}).second) return;
}

// The description owns no text: its pointers lead into the strings of this same Field. It may only
// be filled once those strings are final, and the Field must stay at its address, because a short
// string can keep its characters inside the object itself.
void describeField(Field& field) {
    const KeyDefinition& definition = field.definition;
    for (const std::string& choice : definition.choices) field.choicePointers.push_back(choice.c_str());
    SettingsKeys::Description& d = field.description;
    d.pattern = field.pattern.c_str();
    d.type = definition.type;
    d.components = definition.components;
    d.unit = definition.unit.c_str();
    d.defaultValue = field.defaultText.c_str();
    d.allowed = definition.allowed.c_str();
    d.hasRange = definition.hasRange;
    d.minimum = definition.minimum;
    d.maximum = definition.maximum;
    d.hasPlausibleRange = definition.hasPlausibleRange;
    d.plausibleMinimum = definition.plausibleMinimum;
    d.plausibleMaximum = definition.plausibleMaximum;
    d.choiceCount = static_cast<unsigned int>(field.choicePointers.size());
    // Taken after the last push_back, since a growing vector would move the array away from under
    // the pointer.
    d.choices = field.choicePointers.empty() ? nullptr : field.choicePointers.data();
    d.maxLength = definition.maxLength;
    d.readOnly = definition.readOnly;
    d.description = definition.about.c_str();
    d.element = field.element.c_str();
    d.attributes = definition.attributes.c_str();
    d.section = field.part == ROOT_PART ? -1 : field.part;
    // The file's boolean reader makes a missing attribute false; every other reader
    // leaves the value as it was: a new section's, or a new record's.
    d.missingValue = definition.type == SettingsKeys::VALUE_TYPE_BOOL ? "false" : d.defaultValue;
    // Unlike the other texts, this is a plain pointer in the definition as well, so the text a
    // section passes to refers() must live as long as the table.
    d.refersTo = definition.refersTo;
}

void describeList(List& list) {
    SettingsKeys::ListDescription& d = list.description;
    d.pattern = list.pattern.c_str();
    d.recordKey = list.definition.recordKey.c_str();
    d.uniqueKey = list.definition.uniqueKey;
    d.fixedSize = list.definition.fixedSize;
    d.readOnly = list.definition.readOnly;
    d.description = list.definition.about.c_str();
    d.element = list.element.c_str();
}

// Joins two element paths, leaving out the slash when either side is empty. A field with an empty
// element thus lands on its record's own element, and one outside any list keeps its path
// unchanged.
std::string within(const std::string& outer, const std::string& inner) {
    if (outer.empty()) return inner;
    if (inner.empty()) return outer;
    return outer + "/" + inner;
}

}  // namespace

// These makers settle only the type and the number of components: 1 for a single value, the
// caller's count for a vector, 9 for a matrix. Range, unit, element and the rest keep their
// defaults until the section sets them on the result.
KeyDefinition boolKey(const std::string& key, const std::string& about) {
    return makeDefinition(key, SettingsKeys::VALUE_TYPE_BOOL, 1, about);
}
KeyDefinition intKey(const std::string& key, const std::string& about) {
    return makeDefinition(key, SettingsKeys::VALUE_TYPE_INT, 1, about);
}
KeyDefinition floatKey(const std::string& key, const std::string& about) {
    return makeDefinition(key, SettingsKeys::VALUE_TYPE_FLOAT, 1, about);
}
KeyDefinition textKey(const std::string& key, const std::string& about) {
    return makeDefinition(key, SettingsKeys::VALUE_TYPE_TEXT, 1, about);
}
KeyDefinition choiceKey(const std::string& key, const std::string& about, std::vector<std::string> choices) {
    KeyDefinition definition = makeDefinition(key, SettingsKeys::VALUE_TYPE_CHOICE, 1, about);
    definition.choices = std::move(choices);
    return definition;
}
KeyDefinition vectorKey(const std::string& key, unsigned int components, const std::string& about) {
    return makeDefinition(key, SettingsKeys::VALUE_TYPE_VECTOR, components, about);
}
KeyDefinition matrixKey(const std::string& key, const std::string& about) {
    return makeDefinition(key, SettingsKeys::VALUE_TYPE_MATRIX, 9, about);
}

// The uniqueKey, fixedSize and readOnly flags stay false here. A section must set them before
// beginList(), which stores a copy of the definition.
ListDefinition listDefinition(const std::string& key, const std::string& element, const std::string& recordKey,
                  const std::string& noun, const std::string& about) {
    ListDefinition definition;
    definition.key = key;
    definition.element = element;
    definition.recordKey = recordKey;
    definition.noun = noun;
    definition.about = about;
    return definition;
}

void Builder::addField(const KeyDefinition& definition, std::unique_ptr<FieldAccess> access) {
    std::unique_ptr<Field> field(new Field());
    field->definition = definition;
    // Words given by the section win over the generated ones.
    if (field->definition.allowed.empty()) field->definition.allowed = allowedText(definition);
    const List* list = open_.empty() ? nullptr : table_.lists[open_.back()].get();
    // For the list "display.display" and the key "offset" this gives "display.display[N].offset".
    field->pattern = list ? list->pattern + "[N]." + definition.key : definition.key;
    const std::string path = within(list ? list->element : "", definition.element);
    field->element = readablePath(path);
    field->path = parseFilePath(path);
    field->attributeNames = words(definition.attributes);
    // Inside a list the part is the one in force when the list was begun; a later part() call does
    // not change it for the list's fields.
    field->part = list ? list->part : part_;
    field->list = list ? open_.back() : -1;
    field->access = std::move(access);
    Value defaults;
    // Goes through field->access because the parameter was emptied by the move above.
    field->access->getDefault(defaults);
    field->defaultText = formatValue(defaults);

    // The position the field will get from the push_back at the end. The node, the list's keyField
    // and the item all store it, so nothing else may be added to fields in between.
    const int index = static_cast<int>(table_.fields.size());
    if (list && definition.key == list->definition.recordKey) table_.lists[open_.back()]->keyField = index;
    table_.nodes[field->pattern] = Node{NodeKind::FIELD, index};
    addGroups(table_, field->pattern);
    (list ? table_.lists[open_.back()]->items : table_.top).push_back(Item{false, index});
    table_.fields.push_back(std::move(field));
}

void Builder::beginList(const ListDefinition& definition, ListAccess access) {
    std::unique_ptr<List> list(new List());
    const List* parent = open_.empty() ? nullptr : table_.lists[open_.back()].get();
    list->definition = definition;
    list->pattern = parent ? parent->pattern + "[N]." + definition.key : definition.key;
    const std::string path = within(parent ? parent->element : "", definition.element);
    // Kept in the raw form, not made readable as a field's is, because within() extends it for the
    // fields and lists inside before they are parsed.
    list->element = path;
    list->path = parseFilePath(path);
    list->part = part_;
    list->parent = parent ? open_.back() : -1;
    // The number of lists around this one: 0 at the top level, 1 for "tracker.device[N].target",
    // whose records are therefore counted by indices[1].
    list->depth = static_cast<int>(open_.size());
    list->access = std::move(access);

    const int index = static_cast<int>(table_.lists.size());
    table_.nodes[list->pattern] = Node{NodeKind::LIST, index};
    // The list and its record share one index and differ only in kind. The record node is also
    // where addGroups() stops for keys inside the list.
    table_.nodes[list->pattern + "[N]"] = Node{NodeKind::RECORD, index};
    addGroups(table_, list->pattern);
    (parent ? table_.lists[open_.back()]->items : table_.top).push_back(Item{true, index});
    table_.lists.push_back(std::move(list));
    // Comes last, because until here open_.back() still has to mean the enclosing list.
    open_.push_back(index);
}

// Must pair with a beginList(), innermost list first; with no list open, pop_back() is undefined.
// Keys added next belong to the enclosing list or to the top level.
void Builder::endList() { open_.pop_back(); }

namespace {

Table buildTable() {
    Table built;
    Builder keys(built);
    addRootKeys(keys);
    addCalibrationKeys(keys);
    addControlPanelKeys(keys);
    addDisplayKeys(keys);
    addTrackerKeys(keys);
    addUserKeys(keys);
    // Fields and lists are held by unique_ptr, so returning the table hands over the pointers
    // while the objects, and the texts their descriptions point to, stay in place.
    for (const std::unique_ptr<Field>& field : built.fields) describeField(*field);
    for (const std::unique_ptr<List>& list : built.lists) describeList(*list);
    return built;
}

}  // namespace

// Callers that arrive together on first use wait for one build, as the language guarantees for a
// local static. The section functions must not call this while they add their keys, since
// re-entering the initialization is undefined.
const Table& table() {
    // Built once and kept for the life of the process: a program that exits does not
    // pay for taking it apart.
    static const Table* const built = new Table(buildTable());
    return *built;
}

}  // namespace keys
}  // namespace internal
}  // namespace tervox
