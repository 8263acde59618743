/*
 * Gives access to the settings through textual keys: a key is resolved against the tables of
 * fields and lists, and the field's accessor then reads or writes the value. The setters turn
 * their argument into a Value and hand it to storeValue(), which runs the shared tests before it
 * writes. Adding and removing records goes to the list's accessors instead. State holds the last
 * error and a changed flag for each part; a write sets the flag, and save() writes the flagged
 * parts. New values and record changes need a document, so the settings must be loaded or saved
 * first.
 */
#include <tervox/SettingsKeys.h>

#include <cmath>

#include <tinyxml.h>

#include "keys/KeyIndex.h"
#include "keys/KeyTable.h"
#include "util/XmlText.h"
#include "keys/Problems.h"
#include "keys/Suggest.h"
#include "util/ValueText.h"

namespace tervox {
namespace internal {

using keys::Field;
using keys::Indices;
using keys::List;
using keys::NodeKind;
using keys::Resolved;
using keys::Value;

// What the methods share: the way to the settings, the outcome of the last call and the parts
// still to be saved. The helpers report through fail() and succeed(), so a public method can
// return their result as its own.
struct SettingsKeys::State {
    explicit State(Settings& settings) : parts(settings) {}

    keys::Parts parts;
    Error error = ERROR_NONE;
    std::string reason;
    // One flag for each part, set after a successful write or a change of records. save() clears a
    // flag once that part is saved.
    bool changed[keys::PART_COUNT] = {};
    // While true, new texts skip the UTF-8 test; the tests for NUL, forbidden XML characters and
    // length still apply.
    bool takesBytes = false;

    // Returns false so that a caller can record the error and leave in one statement.
    bool fail(Error kind, const std::string& why) {
        error = kind;
        reason = why;
        return false;
    }
    // Clears the error of an earlier call, which would otherwise still be reported after a
    // success.
    bool succeed() {
        error = ERROR_NONE;
        reason.clear();
        return true;
    }

    // `patterns` is passed on to resolveKey(). describe() passes true, as it needs no particular
    // record; the calls that read or store a value pass false.
    bool resolveField(const char* key, bool patterns, const Field*& field, Indices& indices);
    bool readValue(const Field& field, const Indices& indices, Value& value);
    // Takes its own copy of the value, because a choice is rewritten to the spelling of its key.
    bool storeValue(const Field& field, const Indices& indices, Value value, bool force);
    bool wrongType(const Field& field, const Indices& indices, const char* given);

    // A value that a reset puts back to its default.
    struct Reset {
        // Points into keys::table(), which owns the field; a Reset never deletes it.
        const Field* field;
        Indices indices;
    };
    // The values below `scope` that a reset puts back (not read-only ones, nor the key of
    // a record of `named`), into `resets`; the lists below it (but fixed ones) emptied.
    bool collectResets(const Resolved& scope, const List* named, std::vector<Reset>& resets);
    // Puts each value back to its default; those the section refuses for now (a sensor
    // value beside one outside its range) are tried again after the others.
    bool storeDefaults(std::vector<Reset> resets);

    // Whether a new text must be UTF-8: the document's encoding is, and the caller has
    // not named bytes on purpose.
    bool mustBeUtf8() const { return !takesBytes && isUtf8Document(parts.document()); }
};

namespace {

// The names carry their article because wrongType() puts them into a sentence, such as "... is a
// boolean, not a whole number".
const char* typeName(SettingsKeys::ValueType type) {
    switch (type) {
        case SettingsKeys::VALUE_TYPE_BOOL: return "a boolean";
        case SettingsKeys::VALUE_TYPE_INT: return "a whole number";
        case SettingsKeys::VALUE_TYPE_FLOAT: return "a number";
        case SettingsKeys::VALUE_TYPE_TEXT: return "a text";
        case SettingsKeys::VALUE_TYPE_CHOICE: return "a choice";
        case SettingsKeys::VALUE_TYPE_VECTOR: return "a vector";
        case SettingsKeys::VALUE_TYPE_MATRIX: return "a matrix";
    }
    // Reached only by a number that is none of the enumerators. The switch has no default, so a
    // compiler can warn when a new type lacks a name.
    return "a value";
}

// Leaves no trailing space when the field has no unit: "5" stays "5", while "5" with "mm" becomes
// "5 mm".
std::string withUnit(const std::string& number, const std::string& unit) {
    return unit.empty() ? number : number + " " + unit;
}

// Writes a whole bound without decimals or exponent, so 2000000.0 gives "2000000". The limit of
// 1e15 keeps the cast to long long in range and sends infinity to shortestFloat(), as the floor
// test does with NaN.
std::string bound(double value) {
    if (value == std::floor(value) && std::fabs(value) < 1e15) return std::to_string(static_cast<long long>(value));
    return keys::shortestFloat(static_cast<float>(value));
}

// The numbers of a value, as doubles, for the range tests.
std::vector<double> numbersOf(const Value& value) {
    // An integer lives in its own member, the other numbers in the first `count` floats. With a
    // count of 0 the list is empty and the range tests pass.
    std::vector<double> numbers;
    if (value.type == SettingsKeys::VALUE_TYPE_INT) numbers.push_back(value.integer);
    else
        for (unsigned int i = 0; i < value.count; ++i) numbers.push_back(value.floats[i]);
    return numbers;
}

// An integer is printed from the value itself, not from `number`: as a float, 16777217 would
// become 16777216 and the message would name the wrong number.
std::string numberText(const Value& value, double number) {
    return value.type == SettingsKeys::VALUE_TYPE_INT ? std::to_string(value.integer)
                                                      : keys::shortestFloat(static_cast<float>(number));
}

// Why the value cannot be stored (the range, the file's number form, the text), or
// empty; the plausible range apart. `utf8`: a text must be UTF-8.
std::string refusal(const Field& field, const Value& value, bool utf8) {
    const keys::KeyDefinition& definition = field.definition;
    // Texts have tests of their own and return before the number tests below.
    if (definition.type == SettingsKeys::VALUE_TYPE_TEXT) {
        // Setters may take the text as a C string, as those of the root values do, and a NUL would
        // cut it short there.
        if (value.text.find('\0') != std::string::npos) return "a text cannot hold a NUL character";
        const std::string forbidden = forbiddenXmlCharacter(value.text);
        if (!forbidden.empty())
            return "the text holds the character " + forbidden + ", which an XML 1.0 file cannot hold";
        // The position is filled in by strayUtf8Byte() and used only when it finds a byte; without
        // `utf8` the search is skipped and `stray` stays empty.
        std::size_t position = 0;
        const std::string stray = utf8 ? strayUtf8Byte(value.text, position) : std::string();
        if (!stray.empty())
            return "the text is not UTF-8 (byte " + stray + " at " + std::to_string(position) +
                   "), which the file's encoding cannot hold";
        // A maxLength of 0 means no limit. The length is in bytes, not characters: "é" in UTF-8
        // counts as 2.
        if (definition.maxLength && value.text.size() > definition.maxLength)
            return "the text has " + std::to_string(value.text.size()) + " bytes; the field holds " +
                   std::to_string(definition.maxLength);
        return "";
    }
    // Both bounds belong to the range. For a vector or matrix each component is tested, and the
    // first one outside is named. NaN passes here, since its comparisons are false; the finite
    // test below catches it.
    for (const double number : numbersOf(value)) {
        if (definition.hasRange && (number < definition.minimum || number > definition.maximum))
            return withUnit(numberText(value, number), definition.unit) + " is outside " + definition.allowed;
    }
    // Integers are skipped, as they are not held in `floats` and have no decimals to lose.
    for (unsigned int i = 0; value.type != SettingsKeys::VALUE_TYPE_INT && i < value.count; ++i) {
        if (!std::isfinite(value.floats[i])) return keys::shortestFloat(value.floats[i]) + " is not a finite number";
        float readBack = 0;
        // With six decimals 0.0000004 would be written as 0.000000. fitsFileForm() also gives the
        // number that would come back, so that the message can show the loss.
        if (!keys::fitsFileForm(value.floats[i], readBack))
            return keys::shortestFloat(value.floats[i]) + " cannot be stored: the file keeps six decimals, so it would "
                   "read back as " + keys::shortestFloat(readBack);
    }
    return "";
}

// Kept apart from refusal() because `force` may override this answer but not that one. Empty means
// plausible, or that the field has no plausible range.
std::string implausibility(const Field& field, const Value& value) {
    const keys::KeyDefinition& definition = field.definition;
    if (!definition.hasPlausibleRange) return "";
    for (const double number : numbersOf(value)) {
        // The bounds themselves are plausible. With a range of 1 to 10, both 1 and 10 pass and
        // 10.5 is reported.
        if (number < definition.plausibleMinimum || number > definition.plausibleMaximum)
            return withUnit(numberText(value, number), definition.unit) + " is outside the plausible range " +
                   withUnit(bound(definition.plausibleMinimum) + " to " + bound(definition.plausibleMaximum), definition.unit);
    }
    return "";
}

// The choice name as the key spells it, for a name in any letter case.
bool canonicalChoice(const Field& field, Value& value) {
    // The first match wins and replaces the text, so "ABC" becomes "abc" if the key lists "abc".
    // Without a match the value stays as it was, and the caller can quote it in its message.
    for (const std::string& choice : field.definition.choices) {
        if (keys::equalIgnoringCase(choice, value.text)) {
            value.text = choice;
            return true;
        }
    }
    return false;
}

}  // namespace

SettingsKeys::SettingsKeys(Settings& settings) : state(new State(settings)) {}
// Defaulted here and not in the header, because State is complete only in this file; an owner such
// as std::unique_ptr needs the complete type to delete it.
SettingsKeys::~SettingsKeys() = default;

unsigned int SettingsKeys::getDescriptionCount() {
    return static_cast<unsigned int>(keys::table().fields.size());
}

const SettingsKeys::Description& SettingsKeys::getDescription(unsigned int index) {
    const auto& fields = keys::table().fields;
    // An index past the end gives the last description instead of failing: with 40 fields, index
    // 40 gives number 39. This relies on a table that is not empty.
    return fields[index < fields.size() ? index : fields.size() - 1]->description;
}

unsigned int SettingsKeys::getListCount() { return static_cast<unsigned int>(keys::table().lists.size()); }

const SettingsKeys::ListDescription& SettingsKeys::getListDescription(unsigned int index) {
    const auto& lists = keys::table().lists;
    // Clamped in the same way as the index of a field, so a caller should loop up to
    // getListCount() and not wait for a failure.
    return lists[index < lists.size() ? index : lists.size() - 1]->description;
}

// A null text is quoted as an empty one.
std::string SettingsKeys::quote(const char* text) { return keys::quoted(text ? text : ""); }

bool SettingsKeys::isUtf8(const char* text, std::size_t size) {
    // Null is accepted only as an empty text.
    if (!text) return size == 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    // Moves on by whole characters. utf8Length() is given the end of the buffer and returns 0
    // where no valid character starts, which must end the loop since `at` would no longer move.
    for (std::size_t at = 0; at < size;) {
        const std::size_t length = utf8Length(p + at, p + size);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

bool SettingsKeys::unquote(const char* quoted, std::string& text) {
    if (!quoted || *quoted != '"') return false;
    const std::string form = quoted;
    std::string read, why;
    // The quoted form must span the whole input: readQuoted() returns the position where it
    // stopped, so text after the closing quote makes the call fail. `text` is written only after
    // this test.
    if (keys::readQuoted(form, 0, read, why) != form.size()) return false;
    text = read;
    return true;
}

std::string SettingsKeys::getPattern(const char* key) { return keys::patternOf(key ? key : ""); }

// Resolves the key and spells it anew from the pattern and the indices found, so the result names
// records by index however the key named them. `indexed` is left alone on failure.
bool SettingsKeys::getIndexedKey(const char* key, std::string& indexed) {
    Resolved resolved;
    std::string why;
    if (!keys::resolveKey(state->parts, key, false, resolved, why)) return state->fail(ERROR_UNKNOWN_KEY, why);
    indexed = keys::concreteKey(resolved.pattern, resolved.indices);
    return state->succeed();
}

std::string SettingsKeys::suggestKey(const char* key) { return keys::suggestKey(key ? key : ""); }

std::string SettingsKeys::suggestName(const char* name, const std::vector<std::string>& names) {
    return keys::nearest(name ? name : "", names);
}

SettingsKeys::Error SettingsKeys::getLastError() const { return state->error; }
// The pointer leads into the stored reason, so it holds only until a later call records its own
// outcome. Copy the text to keep it.
const char* SettingsKeys::getLastErrorReason() const { return state->reason.c_str(); }

// Looks up a key that must name a value; the field and indices on success.
bool SettingsKeys::State::resolveField(const char* key, bool patterns, const Field*& field,
                         Indices& indices) {
    Resolved resolved;
    std::string why;
    if (!keys::resolveKey(parts, key, patterns, resolved, why))
        return fail(SettingsKeys::ERROR_UNKNOWN_KEY, why);
    // A list, record or group resolves as well, but its node index does not count fields, so the
    // kind must be tested before the index is used below.
    if (resolved.node.kind != NodeKind::FIELD)
        return fail(SettingsKeys::ERROR_UNKNOWN_KEY,
                      std::string(key) + " names a group of values, not one value");
    field = keys::table().fields[resolved.node.index].get();
    indices = resolved.indices;
    return true;
}

// Reads the value; false (never expected: the indices were checked) when the record is
// missing.
bool SettingsKeys::State::readValue(const Field& field, const Indices& indices, Value& value) {
    // The accessor takes the indices that accessIndices() derives for the field, while messages
    // use the full ones from the key.
    if (field.access->get(parts, keys::accessIndices(field, indices), value)) return true;
    return fail(SettingsKeys::ERROR_UNKNOWN_KEY, keys::concreteKey(field.pattern, indices) + ": no such record");
}

// Stores a value of the field's type through the section, after the tests of set().
bool SettingsKeys::State::storeValue(const Field& field, const Indices& indices, Value value, bool force) {
    // Messages name the key as rebuilt from pattern and indices, since the caller's spelling is
    // not passed in.
    const std::string key = keys::concreteKey(field.pattern, indices);
    Value current;
    if (!readValue(field, indices, current)) return false;
    // A choice equal to the current text is let through even if the key does not list it, so an
    // unusual value can be stored back unchanged. Otherwise the name must be listed and takes its
    // listed spelling.
    if (field.definition.type == SettingsKeys::VALUE_TYPE_CHOICE && current != value && !canonicalChoice(field, value))
        return fail(SettingsKeys::ERROR_REFUSED, key + ": " + keys::quoted(value.text) + " is not one of " +
                                                      field.definition.allowed);
    // Storing what is already there succeeds before the read-only and document tests and marks
    // nothing as changed. This follows the choice test, so a name that differs only in letter case
    // from the listed current one is no change either.
    if (current == value) return succeed();
    if (field.definition.readOnly)
        return fail(SettingsKeys::ERROR_REFUSED, key + ": read-only; the library never writes it");
    if (!parts.hasDocument())
        return fail(SettingsKeys::ERROR_REFUSED, key + ": the settings have no document yet (load or save them first)");
    // `force` has no say here: what the range or the file cannot hold stays refused.
    const std::string refused = refusal(field, value, mustBeUtf8());
    if (!refused.empty()) return fail(SettingsKeys::ERROR_REFUSED, key + ": " + refused);
    const std::string implausible = implausibility(field, value);
    // A kind of error of its own, which tells the caller that the same call with `force` can get
    // past this test.
    if (!implausible.empty() && !force) return fail(SettingsKeys::ERROR_IMPLAUSIBLE, key + ": " + implausible);
    std::string why;
    // The section has the last word and may refuse without giving a reason, as the setter of
    // "version" does; the message then falls back to a general text.
    if (!field.access->set(parts, keys::accessIndices(field, indices), value, why))
        return fail(SettingsKeys::ERROR_REFUSED, key + ": " + (why.empty() ? "the section refuses the value" : why));
    // Set only after the accessor has stored the value, so that a refused one does not cause a
    // save.
    changed[field.part] = true;
    return succeed();
}

// `given` is what the caller asked for, with its article. The result is always false, ready to be
// returned.
bool SettingsKeys::State::wrongType(const Field& field, const Indices& indices, const char* given) {
    return fail(SettingsKeys::ERROR_WRONG_TYPE, keys::concreteKey(field.pattern, indices) + " is " +
                                                      typeName(field.definition.type) + ", not " + given);
}

const SettingsKeys::Description* SettingsKeys::describe(const char* key) {
    const Field* field = nullptr;
    Indices indices;
    // With patterns allowed, the indices may not name a record; they are not used here.
    if (!state->resolveField(key, true, field, indices)) return nullptr;
    state->succeed();
    // The description belongs to the table, so the caller must not delete it. Null means failure,
    // with the reason in getLastErrorReason().
    return &field->description;
}

const SettingsKeys::ListDescription* SettingsKeys::describeList(const char* key) {
    Resolved resolved;
    std::string why;
    if (!keys::resolveKey(state->parts, key, true, resolved, why)) {
        state->fail(ERROR_UNKNOWN_KEY, why);
        return nullptr;
    }
    // The node index is a position in the table of lists only for a list or a record, and a record
    // is not accepted here.
    if (resolved.node.kind != NodeKind::LIST) {
        state->fail(ERROR_UNKNOWN_KEY, std::string(key) + " is not a list");
        return nullptr;
    }
    state->succeed();
    return &keys::table().lists[resolved.node.index]->description;
}

SettingsKeys::KeyKind SettingsKeys::getKind(const char* key) {
    Resolved resolved;
    std::string why;
    // Patterns are allowed, so the kind of a key can be asked without an existing record.
    // KEY_KIND_NONE is returned only when the key does not resolve.
    if (!keys::resolveKey(state->parts, key, true, resolved, why)) {
        state->fail(ERROR_UNKNOWN_KEY, why);
        return KEY_KIND_NONE;
    }
    state->succeed();
    switch (resolved.node.kind) {
        case NodeKind::FIELD: return KEY_KIND_VALUE;
        case NodeKind::LIST: return KEY_KIND_LIST;
        case NodeKind::RECORD: return KEY_KIND_RECORD;
        case NodeKind::GROUP: break;
    }
    return KEY_KIND_GROUP;
}

std::vector<std::string> SettingsKeys::getKeys(const char* prefix) {
    std::vector<std::string> found;
    Resolved scope;
    // A null or empty prefix stands for the whole tree; `scope` then stays unresolved and
    // forEachKey() gets null in its place.
    const bool all = !prefix || !*prefix;
    if (!all) {
        std::string why;
        if (!keys::resolveKey(state->parts, prefix, false, scope, why)) {
            // The empty list alone does not tell an unknown prefix from one with nothing below it;
            // the recorded error does.
            state->fail(ERROR_UNKNOWN_KEY, why);
            return found;
        }
    }
    keys::forEachKey(state->parts, all ? nullptr : &scope, [&](const Field& field, const Indices& indices) {
        found.push_back(keys::concreteKey(field.pattern, indices));
    });
    state->succeed();
    return found;
}

bool SettingsKeys::getRecordCount(const char* list, unsigned int& count) {
    Resolved resolved;
    std::string why;
    if (!keys::resolveKey(state->parts, list, false, resolved, why)) return state->fail(ERROR_UNKNOWN_KEY, why);
    if (resolved.node.kind != NodeKind::LIST) return state->fail(ERROR_UNKNOWN_KEY, std::string(list) + " is not a list");
    // For a list inside records, the resolved indices say which outer record's list is counted.
    // `count` is written only on this path.
    count = keys::table().lists[resolved.node.index]->access.count(state->parts, resolved.indices);
    return state->succeed();
}

bool SettingsKeys::get(const char* key, std::string& text) {
    const Field* field = nullptr;
    Indices indices;
    Value value;
    // The order matters: readValue() uses the field that resolveField() sets, and || skips it if
    // the key failed. `text` then keeps its old content.
    if (!state->resolveField(key, false, field, indices) || !state->readValue(*field, indices, value)) return false;
    text = keys::formatValue(value);
    return state->succeed();
}

bool SettingsKeys::getBool(const char* key, bool& out) {
    const Field* field = nullptr;
    Indices indices;
    Value value;
    if (!state->resolveField(key, false, field, indices)) return false;
    // The type is tested before the read, so a wrong type is reported as such and `out` stays
    // untouched.
    if (field->definition.type != VALUE_TYPE_BOOL) return state->wrongType(*field, indices, "a boolean");
    if (!state->readValue(*field, indices, value)) return false;
    out = value.flag;
    return state->succeed();
}

bool SettingsKeys::getInt(const char* key, int& out) {
    const Field* field = nullptr;
    Indices indices;
    Value value;
    if (!state->resolveField(key, false, field, indices)) return false;
    // A float field is refused even if it holds a whole number; getFloat() is the more lenient one
    // and takes both types.
    if (field->definition.type != VALUE_TYPE_INT) return state->wrongType(*field, indices, "a whole number");
    if (!state->readValue(*field, indices, value)) return false;
    out = value.integer;
    return state->succeed();
}

bool SettingsKeys::getFloat(const char* key, double& out) {
    const Field* field = nullptr;
    Indices indices;
    Value value;
    if (!state->resolveField(key, false, field, indices)) return false;
    if (field->definition.type != VALUE_TYPE_FLOAT && field->definition.type != VALUE_TYPE_INT)
        return state->wrongType(*field, indices, "a number");
    if (!state->readValue(*field, indices, value)) return false;
    // Any int fits a double exactly, so only the float needs a conversion of its own.
    out = value.type == VALUE_TYPE_INT ? value.integer : keys::floatAsDouble(value.real());
    return state->succeed();
}

bool SettingsKeys::getFloats(const char* key, float* values, unsigned int count) {
    const Field* field = nullptr;
    Indices indices;
    Value value;
    if (!state->resolveField(key, false, field, indices)) return false;
    const ValueType type = field->definition.type;
    if (type != VALUE_TYPE_FLOAT && type != VALUE_TYPE_VECTOR && type != VALUE_TYPE_MATRIX)
        return state->wrongType(*field, indices, "floats");
    if (!values) return state->fail(ERROR_WRONG_TYPE, std::string(key) + ": no place for the floats");
    if (!state->readValue(*field, indices, value)) return false;
    // Copies no more than the smaller of the two counts. Asked for 4 floats of a vector of 3, it
    // fills values[0] to values[2], leaves values[3] alone and still succeeds.
    for (unsigned int i = 0; i < count && i < value.count; ++i) values[i] = value.floats[i];
    return state->succeed();
}

bool SettingsKeys::getDoubles(const char* key, double* values, unsigned int count) {
    // Room for nine components, a 3x3 matrix. `n` is cut to the field's components below, so a key
    // with more than nine would need a larger array.
    float floats[9] = {};
    const Field* field = nullptr;
    Indices indices;
    if (!state->resolveField(key, false, field, indices)) return false;
    const unsigned int n = count < field->definition.components ? count : field->definition.components;
    if (!values) return state->fail(ERROR_WRONG_TYPE, std::string(key) + ": no place for the numbers");
    // Resolves the key a second time and also tests the type, which is not done here. It records
    // the outcome too, so the return below needs no succeed().
    if (!getFloats(key, floats, n)) return false;
    for (unsigned int i = 0; i < n; ++i) values[i] = keys::floatAsDouble(floats[i]);
    return true;
}

bool SettingsKeys::getOrigin(const char* key, Origin& origin) {
    const Field* field = nullptr;
    Indices indices;
    if (!state->resolveField(key, false, field, indices)) return false;
    origin = ORIGIN_FILE;
    // One missing attribute is enough for ORIGIN_DEFAULT: a vector with two of its three
    // attributes in the file counts as a default. The element is looked up for each attribute,
    // since the name is part of the search.
    for (const std::string& attribute : field->attributeNames) {
        const TiXmlElement* element = keys::findElement(state->parts.document(), field->path, indices, attribute.c_str());
        if (!element || !element->Attribute(attribute.c_str())) origin = ORIGIN_DEFAULT;
    }
    return state->succeed();
}

bool SettingsKeys::getFilePlace(const char* key, int& line, int& column) {
    const Field* field = nullptr;
    Indices indices;
    if (!state->resolveField(key, false, field, indices)) return false;
    // A value spread over several attributes is located by the first one.
    const char* attribute = field->attributeNames.empty() ? nullptr : field->attributeNames.front().c_str();
    const TiXmlElement* element = keys::findElement(state->parts.document(), field->path, indices, attribute);
    if (!element) return state->fail(ERROR_UNKNOWN_KEY, std::string(key) + ": not in the file");
    // Starts with the element as the place and narrows it to the attribute if that is present, so
    // an element without the attribute still gives a position.
    const TiXmlBase* place = element;
    for (const TiXmlAttribute* a = element->FirstAttribute(); a && attribute; a = a->Next())
        if (a->NameTStr() == attribute) place = a;
    // TinyXML counts rows and columns from 1 and gives 0 for a node or attribute that was not
    // parsed from a text.
    line = place->Row();
    column = place->Column();
    return state->succeed();
}

bool SettingsKeys::set(const char* key, const char* text, bool force) {
    const Field* field = nullptr;
    Indices indices;
    if (!state->resolveField(key, false, field, indices)) return false;
    // Only null counts as no value; an empty text goes on to parseValue(), which decides by the
    // field's type.
    if (!text) return state->fail(ERROR_WRONG_TYPE, std::string(key) + ": no value given");
    Value value;
    std::string why;
    if (!keys::parseValue(field->definition.type, field->definition.components, text, value, why))
        return state->fail(ERROR_WRONG_TYPE, std::string(key) + ": " + why);
    return state->storeValue(*field, indices, value, force);
}

// Stays in force until the next call of this method and affects both set() and the key text of
// addRecord().
void SettingsKeys::setTakesBytes(bool takes) { state->takesBytes = takes; }

bool SettingsKeys::setBool(const char* key, bool value, bool force) {
    const Field* field = nullptr;
    Indices indices;
    if (!state->resolveField(key, false, field, indices)) return false;
    // Numbers are not converted: a 0 or 1 for a boolean field has to come through this method as a
    // bool.
    if (field->definition.type != VALUE_TYPE_BOOL) return state->wrongType(*field, indices, "a boolean");
    return state->storeValue(*field, indices, Value::ofBool(value), force);
}

bool SettingsKeys::setInt(const char* key, int value, bool force) {
    const Field* field = nullptr;
    Indices indices;
    if (!state->resolveField(key, false, field, indices)) return false;
    if (field->definition.type == VALUE_TYPE_INT) return state->storeValue(*field, indices, Value::ofInt(value), force);
    if (field->definition.type != VALUE_TYPE_FLOAT) return state->wrongType(*field, indices, "a whole number");
    const float real = static_cast<float>(value);
    // Both sides are compared as doubles, which hold every int and every float exactly. 16777217
    // rounds to 16777216 as a float and is refused; 16777216 passes.
    if (static_cast<double>(real) != static_cast<double>(value))
        return state->fail(ERROR_REFUSED, keys::concreteKey(field->pattern, indices) + ": " +
                                              std::to_string(value) + " has more digits than a 32-bit float holds");
    return state->storeValue(*field, indices, Value::ofFloat(real), force);
}

bool SettingsKeys::setFloat(const char* key, double value, bool force) {
    const Field* field = nullptr;
    Indices indices;
    if (!state->resolveField(key, false, field, indices)) return false;
    const std::string name = keys::concreteKey(field->pattern, indices);
    if (field->definition.type == VALUE_TYPE_INT) {
        // Accepts 3.0 as 3 and refuses 2.5. NaN fails the first test, as it never equals itself,
        // and infinity the bounds, so the cast below has a defined result.
        if (value != std::floor(value) || value < -2147483648.0 || value > 2147483647.0)
            return state->fail(ERROR_WRONG_TYPE, name + " is a whole number, not " + keys::shortestFloat(static_cast<float>(value)));
        return state->storeValue(*field, indices, Value::ofInt(static_cast<int>(value)), force);
    }
    if (field->definition.type != VALUE_TYPE_FLOAT) return state->wrongType(*field, indices, "a number");
    const float real = roundToFloat(value);
    // A finite value whose float is not finite, such as 1e300, is too large; the message tells it
    // apart from a NaN or infinity that the caller passed in.
    if (!std::isfinite(value) || !std::isfinite(real))
        return state->fail(ERROR_REFUSED, name + ": " + (std::isfinite(value) ? "outside the range of a 32-bit float"
                                                                            : "not a finite number"));
    // A value such as 1e-60 would silently turn into 0 as a float. A true 0 passes.
    if (real == 0.0f && value != 0.0)
        return state->fail(ERROR_REFUSED, name + ": too small for a 32-bit float; it would read back as 0");
    return state->storeValue(*field, indices, Value::ofFloat(real), force);
}

bool SettingsKeys::setFloats(const char* key, const float* values, unsigned int count, bool force) {
    const Field* field = nullptr;
    Indices indices;
    if (!state->resolveField(key, false, field, indices)) return false;
    const ValueType type = field->definition.type;
    if (type != VALUE_TYPE_FLOAT && type != VALUE_TYPE_VECTOR && type != VALUE_TYPE_MATRIX)
        return state->wrongType(*field, indices, "floats");
    // The count must match exactly, unlike in getFloats(): a vector of 3 takes neither 2 nor 4
    // floats, so no component is left without a value.
    if (!values || count != field->definition.components)
        return state->fail(ERROR_WRONG_TYPE, keys::concreteKey(field->pattern, indices) + " takes " +
                                                 std::to_string(field->definition.components) + " floats");
    Value value = type == VALUE_TYPE_FLOAT ? Value::ofFloat(values[0]) : Value::ofFloats(values, count);
    // Tested ahead of storeValue(), whose range test comes first and would report an infinity as
    // outside the range.
    for (unsigned int i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return state->fail(ERROR_REFUSED, keys::concreteKey(field->pattern, indices) + ": not a finite number");
    return state->storeValue(*field, indices, value, force);
}

bool SettingsKeys::reset(const char* key) {
    Resolved scope;
    std::string why;
    if (!keys::resolveKey(state->parts, key, false, scope, why)) return state->fail(ERROR_UNKNOWN_KEY, why);
    // A single value takes the path of a normal write, forced so that a default outside the
    // plausible range is accepted. Read-only values are still refused unless they already hold the
    // default.
    if (scope.node.kind == NodeKind::FIELD) {
        const Field& field = *keys::table().fields[scope.node.index];
        Value defaults;
        field.access->getDefault(defaults);
        return state->storeValue(field, scope.indices, defaults, true);
    }
    // For a list or a record the node index leads to the list concerned; a group has none. Fields
    // have returned above.
    const List* named = scope.node.kind == NodeKind::GROUP ? nullptr : keys::table().lists[scope.node.index].get();
    if (named && named->definition.readOnly)
        return state->fail(ERROR_REFUSED, std::string(key) + ": read-only; the library never writes it");
    // storeValue() has this test too, but the records are removed before it is reached, so the
    // document must be checked first.
    if (!state->parts.hasDocument())
        return state->fail(ERROR_REFUSED, std::string(key) + ": the settings have no document yet (load or save them first)");

    std::vector<State::Reset> resets;
    // Lists are emptied first and the remaining values stored afterwards. If a removal is refused,
    // the records already removed stay removed and no default is stored.
    if (!state->collectResets(scope, named, resets)) return false;
    if (!state->storeDefaults(std::move(resets))) return false;
    return state->succeed();
}

// Walks the scope with two callbacks: the first notes fields to put back, the second empties
// lists. The second returns false for a list whose records need no visit.
bool SettingsKeys::State::collectResets(const Resolved& scope, const List* named, std::vector<Reset>& resets) {
    bool ok = true;
    keys::walk(
        parts, &scope,
        [&](const Field& field, const Indices& indices) {
            // True for the field that identifies the record being reset. It is kept, so the record
            // remains the same one; a fixed slot is emptied with its key. `named` is set whenever
            // the scope is a record, so it can be used here.
            const bool recordKey = scope.node.kind == NodeKind::RECORD && field.list == scope.node.index &&
                                   keys::table().lists[field.list]->keyField >= 0 &&
                                   keys::table().fields[keys::table().lists[field.list]->keyField].get() == &field &&
                                   !named->definition.fixedSize;
            if (!field.definition.readOnly && !recordKey) resets.push_back({&field, indices});
        },
        [&](const List& list, const Indices& indices) {
            // A read-only list is passed over, while a fixed one is entered so that the values in
            // its slots are reset.
            if (list.definition.readOnly || list.definition.fixedSize) return !list.definition.readOnly;
            const unsigned int count = list.access.count(parts, indices);
            // Removes from the last record to the first, so that the indices still to come stay
            // valid: 3 records go as 2, 1, 0. `r` is unsigned and stops at 0, hence r - 1 in the
            // body. Once a removal fails, `ok` also stops those in later lists.
            for (unsigned int r = count; r > 0 && ok; --r) {
                Indices record = indices;
                record.push_back(r - 1);
                std::string reason;
                ok = list.access.remove(parts, record, reason);
                if (!ok) fail(ERROR_REFUSED, keys::concreteKey(list.pattern + "[N]", record) + ": " + reason);
            }
            // Marked even if a removal failed, because others before it may have succeeded and
            // need saving.
            if (count > 0) changed[list.part] = true;
            return false;
        });
    return ok;
}

// Each pass tries all the values left. Of three values, if the first is refused until the second
// is stored, one is left after the first pass and the next one stores it.
bool SettingsKeys::State::storeDefaults(std::vector<Reset> resets) {
    while (!resets.empty()) {
        std::vector<Reset> refused;
        for (const Reset& reset : resets) {
            Value defaults;
            reset.field->access->getDefault(defaults);
            if (!storeValue(*reset.field, reset.indices, defaults, true)) refused.push_back(reset);
        }
        // A pass that stored nothing ends the loop, as another would go the same way. The error
        // then is that of the last value refused; after a later success, reset() clears such
        // leftovers.
        if (refused.size() == resets.size()) return false;
        resets.swap(refused);
    }
    return true;
}

bool SettingsKeys::addRecord(const char* list, const char* keyText, unsigned int* index) {
    Resolved resolved;
    std::string why;
    if (!keys::resolveKey(state->parts, list, false, resolved, why)) return state->fail(ERROR_UNKNOWN_KEY, why);
    if (resolved.node.kind != NodeKind::LIST) return state->fail(ERROR_UNKNOWN_KEY, std::string(list) + " is not a list");
    const List& target = *keys::table().lists[resolved.node.index];
    // A list without an add function is treated like a fixed one. This also comes before the use
    // of keyField below, which must be a valid index for any list that takes records.
    if (target.definition.readOnly || target.definition.fixedSize || !target.access.add)
        return state->fail(ERROR_REFUSED, std::string(list) + (target.definition.readOnly
                                                                   ? ": read-only; the library never writes it"
                                                                   : ": a fixed set of slots; records are neither added nor removed"));
    if (!state->parts.hasDocument())
        return state->fail(ERROR_REFUSED, std::string(list) + ": the settings have no document yet (load or save them first)");
    const Field& keyField = *keys::table().fields[target.keyField];
    Value key;
    // The default is the key when the caller gives a null or empty text; otherwise parseValue()
    // replaces it.
    keyField.access->getDefault(key);
    if (keyText && *keyText && !keys::parseValue(keyField.definition.type, keyField.definition.components, keyText, key, why))
        return state->fail(ERROR_WRONG_TYPE, std::string(list) + ": " + why);
    if (keyField.definition.type == VALUE_TYPE_CHOICE && !canonicalChoice(keyField, key))
        return state->fail(ERROR_REFUSED, std::string(list) + ": " + keys::quoted(key.text) + " is not one of " +
                                              keyField.definition.allowed);
    // The accessor creates the record without storeValue(), so the key must pass these tests here.
    // The plausible range is not tested, and there is no `force`.
    const std::string refused = refusal(keyField, key, state->mustBeUtf8());
    if (!refused.empty()) return state->fail(ERROR_REFUSED, std::string(list) + ": " + refused);
    unsigned int added = 0;
    if (!target.access.add(state->parts, resolved.indices, key, added, why))
        return state->fail(ERROR_REFUSED, std::string(list) + ": " + why);
    state->changed[target.part] = true;
    // The index is optional; null means that the caller does not want it. It is written only on
    // success.
    if (index) *index = added;
    return state->succeed();
}

bool SettingsKeys::removeRecord(const char* record) {
    Resolved resolved;
    std::string why;
    if (!keys::resolveKey(state->parts, record, false, resolved, why)) return state->fail(ERROR_UNKNOWN_KEY, why);
    if (resolved.node.kind != NodeKind::RECORD)
        return state->fail(ERROR_UNKNOWN_KEY, std::string(record) + " is not a record (write it display.display[0])");
    // A record's node index names its list; the record itself is the last of the resolved indices,
    // after those of any outer records.
    const List& list = *keys::table().lists[resolved.node.index];
    if (list.definition.readOnly || list.definition.fixedSize || !list.access.remove)
        return state->fail(ERROR_REFUSED, std::string(record) + (list.definition.readOnly
                                                                     ? ": read-only; the library never writes it"
                                                                     : ": a fixed slot; reset empties it"));
    if (!state->parts.hasDocument())
        return state->fail(ERROR_REFUSED, std::string(record) + ": the settings have no document yet (load or save them first)");
    // Goes straight to the accessor, so the part has to be marked as changed by hand below.
    if (!list.access.remove(state->parts, resolved.indices, why))
        return state->fail(ERROR_REFUSED, std::string(record) + ": " + why);
    state->changed[list.part] = true;
    return state->succeed();
}

// Tells of writes, not of differences: a value changed from 1 to 2 and back to 1 still counts as
// changed until save().
bool SettingsKeys::isChanged() const {
    for (const bool changed : state->changed)
        if (changed) return true;
    return false;
}

bool SettingsKeys::save() {
    for (int part = 0; part < keys::PART_COUNT; ++part) {
        if (!state->changed[part]) continue;
        std::string why;
        // Stops at the first part that fails. Parts saved before it have lost their flag, this one
        // and the later ones keep theirs, so another call continues with what is left.
        if (!state->parts.save(part, why)) return state->fail(ERROR_NOT_SAVED, why);
        state->changed[part] = false;
    }
    return state->succeed();
}

std::vector<SettingsKeys::Problem> SettingsKeys::findProblems() {
    std::vector<Problem> problems;
    if (state->parts.hasDocument()) {
        // The finder works through this object, whose methods record their outcome; succeed()
        // below clears any error its look-ups leave. Without a document the list stays empty.
        keys::ProblemFinder finder(*this, state->parts, problems);
        finder.run();
    }
    state->succeed();
    return problems;
}

}  // namespace internal
}  // namespace tervox
