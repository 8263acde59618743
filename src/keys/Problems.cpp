/*
 * Checks a parsed settings document against the key table and appends what it finds to the
 * caller's problem list, leaving the document as it is. Two views of the table do the work. One
 * goes from keys to the file, reading a value through its field's access and comparing that with
 * the attribute text, the ranges, the default and other records. The other goes from the file to
 * the keys, walking the elements along a tree of known names built once from the table's paths.
 * Problems found at a node take their line and column from it, while those known only by key have
 * their place looked up. Nothing is sorted afterwards, so the order of the steps in run() is the
 * order of the report.
 */
#include "keys/Problems.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include <tinyxml.h>

#include "keys/KeyIndex.h"
#include "keys/KeyTable.h"
#include "util/XmlText.h"
#include "keys/Suggest.h"

namespace tervox {
namespace internal {
namespace keys {

namespace {

using Severity = SettingsKeys::Severity;
const Severity ERROR = SettingsKeys::SEVERITY_ERROR;
const Severity WARNING = SettingsKeys::SEVERITY_WARNING;

// Every text that the library reads as false and that a person means as false; the
// texts it reads as true are all meant so.
const char* const FALSE_WORDS[] = {"false", "f", "no", "n", "off", "disabled", "0"};

// Only the ends are cut, and a text of nothing but whitespace becomes empty. Inner blanks stay, so
// " 1 2 " becomes "1 2", which the number checks then refuse because parsing stops after the 1.
std::string trimmed(const char* text) {
    std::string value = text;
    const std::size_t first = value.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
}

// True when the whole text is one decimal int and equals what the library read. "12abc" fails
// because parsing stops at the a, "99999999999" because it overflows an int, and an empty text
// because there is nothing to parse.
bool isCleanInt(const char* raw, int read) {
    const std::string text = trimmed(raw);
    // from_chars takes neither leading whitespace nor a plus sign, so the text is trimmed and a
    // leading plus stepped over before it is called.
    const char* first = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
    int value = 0;
    const std::from_chars_result result = std::from_chars(first, text.data() + text.size(), value);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size() && value == read;
}

// Unlike isCleanInt this does not compare with the value read; it only asks that the whole text
// parse as a number. "1,5" fails because parsing stops at the comma whatever the locale, and
// "1e999" because it is out of range even for a double.
bool isCleanFloat(const char* raw) {
    const std::string text = trimmed(raw);
    if (text == "inf" || text == "-inf" || text == "nan") return true;  // what the library writes for them
    const char* first = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
    double value = 0;
    const std::from_chars_result result = std::from_chars(first, text.data() + text.size(), value);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

std::string listOf(const std::vector<std::string>& names) {
    std::string text;
    // An empty name is shown as two quote marks. That keeps it visible, and it also keeps the
    // separator right, since `text` can then be empty only before the first name: "" and a give
    // `"", a`.
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + (name.empty() ? "\"\"" : name);
    return text;
}

// Gives the node and not just its text, because the node also carries the row and column that
// reportAt needs. A null element gives null, so callers need not test for one first.
const TiXmlAttribute* attributeNode(const TiXmlElement* element, const std::string& name) {
    for (const TiXmlAttribute* a = element ? element->FirstAttribute() : nullptr; a; a = a->Next())
        if (a->NameTStr() == name) return a;
    return nullptr;
}

// The element of the file, as the table knows it: the attributes and children the
// sections read, and how its parent picks it among its namesakes.
struct SchemaNode {
    // Holds the picking attribute as well as those that carry values, or else the walker would
    // report the selector itself as unknown.
    std::set<std::string> attributes;
    std::map<std::string, SchemaNode> children;
    // The names in the order the table first mentions them, which the sorted map cannot give; they
    // are the candidates for spelling hints.
    std::vector<std::string> childOrder;
    PathStep::Pick pick = PathStep::Pick::FIRST;
    std::string selector;              // SLOT, OVERRIDE: the attribute that picks
    std::vector<std::string> choices;  // its texts, in slot order
    std::string keyPattern;            // the keys it holds have this in common
    bool rebuilt = false;              // its section's save writes its content anew
    std::string section;               // the section that saves it ("display")
};

bool isBoundary(char c) { return c == '.' || c == '['; }

// The part of two keys that both share, up to a dot or an index.
std::string commonPrefix(const std::string& a, const std::string& b) {
    // "a.b.x" and "a.b.y" first differ at the last letter, and stepping back to the dot before it
    // gives "a.b". The result never ends in that dot, and it is empty when the two keys do not
    // even share their first name.
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    if (n == a.size() && n == b.size()) return a;
    // One key is the whole beginning of the other and ends at a name's end: "a.b" with "a.b.c"
    // gives "a.b". "a.b" with "a.bc" does not qualify and is cut back to "a" below. There `n` may
    // equal a.size(), where a std::string yields a null character, which is no boundary.
    if ((n == a.size() && isBoundary(b[n])) || (n == b.size() && isBoundary(a[n]))) return a.substr(0, n);
    while (n > 0 && !isBoundary(a[n])) --n;
    return a.substr(0, n);
}

// `pattern` up to its `count`-th index: the keys an element holds once `count` of its
// ancestors picked a record.
std::string withIndices(const std::string& pattern, std::size_t count) {
    // For "display.edid[N].string", a count of 0 stops at the first index and gives
    // "display.edid". A count of 1 looks for a second index, finds none and gives the whole
    // pattern; commonPrefix later shortens that to what all keys of the record share.
    std::size_t at = 0;
    for (std::size_t k = 0; k <= count; ++k) {
        at = pattern.find("[N]", k == 0 ? 0 : at + 3);
        if (at == std::string::npos) return pattern;
    }
    return pattern.substr(0, at);
}

// A part that is none of the five sections is called "settings".
const char* sectionName(int part) {
    switch (part) {
        case SettingsBase::TYPE_CALIBRATION: return "calibration";
        case SettingsBase::TYPE_CONTROL_PANEL: return "controlpanel";
        case SettingsBase::TYPE_DISPLAY: return "display";
        case SettingsBase::TYPE_TRACKER: return "tracker";
        case SettingsBase::TYPE_USER: return "user";
    }
    return "settings";
}

// Merges one path into the tree, adding the elements it lacks. Where paths share an element, its
// pick and selector stay as the first path gave them, its choices and attributes are joined, its
// key pattern shrinks to the common part, and its section is that of the path added last.
void addPath(SchemaNode& root, const FilePath& path, const std::vector<std::string>& attributes,
             const std::string& pattern, int part) {
    SchemaNode* node = &root;
    std::size_t consumed = 0;
    for (const PathStep& step : path.steps) {
        // Must be asked before the operator[] below, which creates the child and would make every
        // step look known.
        const bool isNew = node->children.find(step.name) == node->children.end();
        if (isNew) node->childOrder.push_back(step.name);
        SchemaNode& child = node->children[step.name];
        // Counts just the picks for which ElementWalker pushes an index, so that the pattern kept
        // here has as many [N] as the walker has indices when it asks for the concrete key.
        if (step.pick == PathStep::Pick::NTH || step.pick == PathStep::Pick::SLOT) ++consumed;
        const std::string keys = withIndices(pattern, consumed);
        if (isNew) {
            child.keyPattern = keys;
            child.pick = step.pick;
            child.selector = step.attribute;
        } else {
            child.keyPattern = commonPrefix(child.keyPattern, keys);
        }
        // The order matters as well as the set: a text's position here is the slot index that
        // ElementWalker::slotted puts into the key.
        for (const std::string& value : step.values)
            if (std::find(child.choices.begin(), child.choices.end(), value) == child.choices.end())
                child.choices.push_back(value);
        if (!step.attribute.empty()) child.attributes.insert(step.attribute);
        child.section = sectionName(part);
        node = &child;
    }
    // The value attributes belong to the last element of the path, where `node` now points; the
    // elements on the way get only their selectors.
    for (const std::string& attribute : attributes) node->attributes.insert(attribute);
}

SchemaNode buildSchema() {
    SchemaNode root;
    for (const auto& field : table().fields)
        addPath(root, field->path, field->attributeNames, field->pattern, field->part);
    // A list adds no attributes, but it brings in the key of the record itself. A record whose
    // only field is "display.edid[N].string" would otherwise keep that field's key as its own;
    // merged with "display.edid[N]" it gets the record's key.
    for (const auto& list : table().lists) addPath(root, list->path, {}, list->pattern + "[N]", list->part);
    // Has to follow the two loops above. operator[] creates a missing element, and addPath would
    // then take it for a known one and skip its key pattern, pick and selector.
    for (const std::string& text : table().rebuilt) {
        SchemaNode* node = &root;
        for (const PathStep& step : parseFilePath(text).steps) node = &node->children[step.name];
        node->rebuilt = true;
    }
    return root;
}

const SchemaNode& schema() {
    // Built on the first call and shared from then on, so the table must be complete before anyone
    // asks for the schema. Later changes to the table would not show here.
    static const SchemaNode built = buildSchema();
    return built;
}

std::vector<std::string> namesOf(const std::set<std::string>& names) {
    return std::vector<std::string>(names.begin(), names.end());
}

// A hint such as " (did you mean <Display>?)", ready to be put into a message; empty when
// `nearest` offers no name.
std::string meant(const std::string& name, const std::vector<std::string>& known, const char* open,
                  const char* close) {
    const std::string best = nearest(name, known);
    return best.empty() ? "" : std::string(" (did you mean ") + open + best + close + "?)";
}

}  // namespace

// Walks all keys of the document and keeps those whose field has exactly this pattern, with their
// indices filled in. A pattern that no field has, or a list without records, gives an empty
// vector.
std::vector<std::string> ProblemFinder::keysOf(const std::string& pattern) {
    std::vector<std::string> found;
    forEachKey(parts_, nullptr, [&](const Field& field, const Indices& indices) {
        if (field.pattern == pattern) found.push_back(concreteKey(field.pattern, indices));
    });
    return found;
}

void ProblemFinder::reportAt(const TiXmlBase* place, const std::string& key, Severity severity,
                             const std::string& message) {
    // Line and column stay 0 when there is no node to point at.
    SettingsKeys::Problem problem{severity, key, 0, 0, message};
    if (place) {
        problem.line = place->Row();
        problem.column = place->Column();
    }
    problems_.push_back(problem);
}

// For callers that have a key but no node, as when the attribute in question is absent; the place
// comes from the key instead.
void ProblemFinder::report(const std::string& key, Severity severity, const std::string& message) {
    SettingsKeys::Problem problem{severity, key, 0, 0, message};
    keys_.getFilePlace(key.c_str(), problem.line, problem.column);
    problems_.push_back(problem);
}

void ProblemFinder::run() {
    // A wrong or second root does not end the run: the later checks still go ahead, and
    // checkElements tests the root again for itself.
    checkRoot();
    checkElements();
    checkValues();
    checkRepeatedKeys();
    checkReferences();
    for (const Check& check : table().checks) check(*this);
    checkCharacters();
}

void ProblemFinder::checkRoot() {
    const TiXmlDocument* document = parts_.document();
    // Only the first two roots matter: the first for its name, the second for being there at all.
    // A third adds no further problem, and a document without elements gives none here.
    int roots = 0;
    for (const TiXmlElement* root = document->FirstChildElement(); root; root = root->NextSiblingElement()) {
        if (++roots == 1 && root->ValueStr() != "Settings")
            reportAt(root, "", ERROR,
                     "the root element is <" + root->ValueStr() + ">, not <Settings>: this is not a settings document, "
                     "and a host reads none of its values");
        else if (roots == 2)
            reportAt(root, "", ERROR,
                     "a second root element <" + root->ValueStr() + ">: an XML file holds one, so other XML readers "
                     "refuse this file, and the library reads only the first");
    }
}

namespace {

// What is wrong with the text of one attribute of `field`, which the library read as
// `value` (component `component` of it); empty when the text says what the library read.
std::string textProblem(const Field& field, const char* raw, const Value& value, std::size_t component) {
    const KeyDefinition& definition = field.definition;
    switch (definition.type) {
        // The word list is consulted for the false reading alone. "off" read as false passes,
        // while "maybe" read as false is reported, since the writer may well have meant something
        // else.
        case SettingsKeys::VALUE_TYPE_BOOL: {
            bool meansFalse = false;
            for (const char* word : FALSE_WORDS) meansFalse = meansFalse || equalIgnoringCase(raw, word);
            return value.flag || meansFalse ? "" : quoted(raw) + " is not a yes or no word; the library reads it as false";
        }
        case SettingsKeys::VALUE_TYPE_INT:
            return isCleanInt(raw, value.integer)
                       ? "" : quoted(raw) + " is not a whole number; the library reads it as " + std::to_string(value.integer);
        case SettingsKeys::VALUE_TYPE_FLOAT:
        case SettingsKeys::VALUE_TYPE_VECTOR:
        case SettingsKeys::VALUE_TYPE_MATRIX:
            // `component` is the position of the attribute in the field's attribute list, which is
            // also the position of its number in the value, so the message shows the number read
            // from this very attribute.
            return isCleanFloat(raw) ? "" : quoted(raw) + " is not a number; the library reads it as " +
                                               shortestFloat(value.floats[component]);
        case SettingsKeys::VALUE_TYPE_TEXT:
            // A difference between the file's text and the one kept is taken as a cut at the
            // field's size. Both counts are bytes, so a letter that takes two bytes in UTF-8
            // counts as two.
            return value.text == raw ? "" : "the text has " + std::to_string(std::strlen(raw)) +
                                                " bytes, more than its field holds; the library keeps the first " +
                                                std::to_string(value.text.size());
        // Choices leave the switch and are compared with the texts of their definition below; the
        // other types listed have returned by then.
        case SettingsKeys::VALUE_TYPE_CHOICE: break;
    }
    // Starts out true for a definition without file texts, so a choice that lists none is never
    // reported. Otherwise one match is enough, with letter case ignored only where the definition
    // says so.
    bool names = definition.fileTexts.empty();
    for (const std::string& text : definition.fileTexts)
        names = names || (definition.fileTextsIgnoreCase ? equalIgnoringCase(raw, text) : text == raw);
    return names ? "" : quoted(raw) + " is not one of " + listOf(definition.fileTexts) +
                            (definition.fileTextsIgnoreCase ? "" : " (letter case counts)") + "; the library reads it as " +
                            formatValue(value);
}

// What is wrong with a number of `field` that the file holds cleanly: outside the allowed
// range (an error) or the plausible one (a warning); empty when neither.
std::string rangeProblem(const Field& field, const Value& value, Severity& severity) {
    const KeyDefinition& definition = field.definition;
    std::vector<double> numbers;
    if (definition.type == SettingsKeys::VALUE_TYPE_INT) numbers.push_back(value.integer);
    // The type test in the condition makes this loop do nothing for an int, whose single number
    // was added above; other types bring one number for each component.
    for (unsigned int i = 0; definition.type != SettingsKeys::VALUE_TYPE_INT && i < value.count; ++i)
        numbers.push_back(value.floats[i]);
    const std::string unit = definition.unit.empty() ? "" : " " + definition.unit;
    for (const double number : numbers) {
        // An int is printed from the integer itself, because a float cannot hold every int:
        // 16777217 would come out as 16777216.
        const std::string text = definition.type == SettingsKeys::VALUE_TYPE_INT ? std::to_string(value.integer)
                                                                                 : shortestFloat(static_cast<float>(number));
        // `severity` is set before each test so that it fits whichever message is returned. It
        // means something to the caller only when the result is not empty.
        severity = ERROR;
        // Written as "not inside" and not as "below or above" because every comparison with NaN is
        // false. A "nan" in the file passes isCleanFloat and is then caught here as outside the
        // range.
        if (definition.hasRange && !(number >= definition.minimum && number <= definition.maximum))
            return text + " is outside " + definition.allowed + "; the library keeps it, but refuses to set it";
        severity = WARNING;
        if (definition.hasPlausibleRange && !(number >= definition.plausibleMinimum && number <= definition.plausibleMaximum))
            return text + unit + " is outside the plausible range " +
                   shortestFloat(static_cast<float>(definition.plausibleMinimum)) + " to " +
                   shortestFloat(static_cast<float>(definition.plausibleMaximum)) + unit;
    }
    return "";
}

// True for ints, floats, vectors and matrices: the types whose ranges can be checked and whose
// parts are named in messages.
bool isNumeric(SettingsKeys::ValueType type) {
    return type != SettingsKeys::VALUE_TYPE_BOOL && type != SettingsKeys::VALUE_TYPE_TEXT &&
           type != SettingsKeys::VALUE_TYPE_CHOICE;
}

}  // namespace

void ProblemFinder::checkValues() {
    ElementFinder elements(parts_.document());
    forEachKey(parts_, nullptr, [&](const Field& field, const Indices& indices) { checkValue(elements, field, indices); });
}

// The texts of one value's attributes, then its ranges (unless a text was reported: the
// ranges would only repeat it); and a value the file lacks that reads as another than
// its default.
void ProblemFinder::checkValue(ElementFinder& elements, const Field& field, const Indices& indices) {
    const std::string key = concreteKey(field.pattern, indices);
    Value value;
    // Without a value read there is nothing to hold the texts against, so the key is passed over.
    if (!field.access->get(parts_, accessIndices(field, indices), value)) return;
    // The first attribute that the file really has. It is the place for a range problem, and while
    // it is null the value does not come from the file at all and its range is not checked.
    const TiXmlAttribute* first = nullptr;
    std::string lacking;  // the attributes the file lacks where it has their element: "<User> lacks x"
    bool reported = false;
    for (std::size_t i = 0; i < field.attributeNames.size(); ++i) {
        const std::string& name = field.attributeNames[i];
        const TiXmlElement* element = elements.find(field.path, indices, name.c_str());
        const TiXmlAttribute* attribute = attributeNode(element, name);
        if (!attribute) {
            // Only an attribute missing from an element that exists counts; a missing element adds
            // nothing. For x and y missing from the same value this builds "<User> has no x, y".
            if (element) lacking += (lacking.empty() ? "<" + element->ValueStr() + "> has no " : ", ") + name;
            continue;
        }
        if (!first) first = attribute;
        const std::string problem = textProblem(field, attribute->Value(), value, i);
        // Names the attribute when a numeric value is spread over several, since its key alone
        // would not tell which number is meant.
        const std::string which = field.attributeNames.size() > 1 && isNumeric(field.definition.type) ? name + ": " : "";
        if (!problem.empty()) reportAt(attribute, key, ERROR, which + problem);
        reported = reported || !problem.empty();
    }
    // Comes before the early return below, so a missing attribute is looked at even when another
    // attribute of the same value already has a problem.
    if (!lacking.empty()) checkMissing(field, key, value, lacking);
    if (!first || reported || !isNumeric(field.definition.type)) return;
    Severity severity = WARNING;
    const std::string problem = rangeProblem(field, value, severity);
    if (!problem.empty()) reportAt(first, key, severity, problem);
}

// A value whose attribute the file lacks, where the library reads another value than a
// new section's (or record's) default: the next save of its section writes that value.
void ProblemFinder::checkMissing(const Field& field, const std::string& key, const Value& value,
                                 const std::string& lacking) {
    // The default is kept as text, so the value is brought to the same form for comparison. When
    // they agree the missing attribute changes nothing, and there is nothing to say.
    if (formatValue(value) == field.defaultText) return;
    const std::string section = field.part == ROOT_PART ? "the settings" : "the " + std::string(sectionName(field.part)) + " section";
    report(key, WARNING,
           lacking + ": the library reads " + formatValue(value) + ", not the default " +
               field.defaultText + ", and the next save of " + section + " writes " + formatValue(value));
}

void ProblemFinder::checkRepeatedKeys() {
    const auto noFields = [](const Field&, const Indices&) {};
    walk(parts_, nullptr, noFields, [&](const List& list, const Indices& parent) {
        // Lists that allow equal keys, or have no key field, are passed over.
        if (!list.definition.uniqueKey || list.keyField < 0) return true;
        const Field& keyField = *table().fields[list.keyField];
        // Maps a key's text to the first record that has it. It is made anew for each list below
        // each parent, so equal keys below different parents do not clash.
        std::map<std::string, unsigned int> first;
        forEachRecord(parts_, keyField, parent, [&](unsigned int r, const Value& key) {
            Indices record = parent;
            record.push_back(r);
            // emplace leaves an existing entry alone, so every repeat is measured against the
            // first holder. Keys 1, 2, 1, 1 report records 2 and 3, both as repeating record 0.
            const auto seen = first.emplace(formatValue(key), r);
            if (seen.second) return true;
            Indices earlier = parent;
            earlier.push_back(seen.first->second);
            const std::string shown = keyField.definition.type == SettingsKeys::VALUE_TYPE_TEXT ? quoted(key.text) : formatValue(key);
            report(concreteKey(keyField.pattern, record), ERROR,
                   keyField.definition.key + " " + shown + " repeats that of " + concreteKey(list.pattern + "[N]", earlier) +
                       "; the library's lookups by " + keyField.definition.key + " never reach this " + list.definition.noun);
            return true;
        });
        return true;
    });
}

namespace {

std::string shownKey(const Field& keyField, const Value& value) {
    return keyField.definition.type == SettingsKeys::VALUE_TYPE_TEXT ? quoted(value.text) : formatValue(value);
}

// "the ids are 1, 2", at most eight of them; "there are no displays" for none.
std::string keysInWords(const List& list, const Field& keyField, const std::vector<std::string>& shown) {
    // The plural is the noun with an s. One value gives "the id is 1", while nine give the first
    // eight followed by ", ...".
    if (shown.empty()) return "there are no " + list.definition.noun + "s";
    std::string text;
    for (std::size_t i = 0; i < shown.size() && i < 8; ++i) text += (i ? ", " : "") + shown[i];
    const std::string& field = keyField.definition.key;
    return (shown.size() == 1 ? "the " + field + " is " : "the " + field + "s are ") + text +
           (shown.size() > 8 ? ", ..." : "");
}

}  // namespace

// The record of the list of `keyField` below `parent` whose `keyField` is `key`, or false;
// the values of that field, as people read them, go to `shown`.
bool ProblemFinder::findRecord(const Field& keyField, const Indices& parent, const Value& key, Indices& record,
                               std::vector<std::string>* shown) {
    bool found = false;
    forEachRecord(parts_, keyField, parent, [&](unsigned int r, const Value& value) {
        // Returning false ends the walk at the match, so `found` keeps its value; another record
        // would overwrite it.
        found = value == key;
        // `record` is written only on a match and otherwise keeps what it held. `shown` gets the
        // values passed on the way, so it lists all records only when the result is false, which
        // is when checkReference uses it.
        if (found) (record = parent).push_back(r);
        else if (shown) shown->push_back(shownKey(keyField, value));
        return !found;
    });
    return found;
}

void ProblemFinder::checkReferences() {
    forEachKey(parts_, nullptr, [&](const Field& field, const Indices& indices) {
        // An empty `refersTo` marks a field that names no record; it is a C string, tested by its
        // first character, so it must not be null.
        if (*field.definition.refersTo) checkReference(field, indices);
    });
}

// A value that names a record by its key (the primary id, a default target's device and
// target) where no record has that key: hosts that look it up find nothing. An empty
// name names nothing; nor does a default value while there are no records to name.
void ProblemFinder::checkReference(const Field& field, const Indices& indices) {
    Value value;
    if (!field.access->get(parts_, accessIndices(field, indices), value) ||
        (value.type == SettingsKeys::VALUE_TYPE_TEXT && value.text.empty()))
        return;
    // `refersTo` is the pattern of the key field that the value is matched against. It must be in
    // the table, since at() throws for a pattern it lacks, and the field must belong to a list.
    const Field& keyField = *table().fields[table().nodes.at(field.definition.refersTo).index];
    const List& list = *table().lists[keyField.list];
    Indices parent, record;
    std::string owner;
    if (*field.definition.refersWithin) {
        // Swaps the last name of the pattern for the sibling that names the outer record:
        // "a.b[N].target" with `refersWithin` "device" becomes "a.b[N].device". A sibling has the
        // same indices, so they serve for both.
        const std::string pattern = field.pattern.substr(0, field.pattern.rfind('.') + 1) + field.definition.refersWithin;
        const Field& other = *table().fields[table().nodes.at(pattern).index];
        const Field& outerKey = *table().fields[table().nodes.at(other.definition.refersTo).index];
        const List& outer = *table().lists[outerKey.list];
        Value name;
        // Finds the outer record from the top level and leaves its index in `parent`, so that the
        // search below looks only among the records inside it.
        if (!other.access->get(parts_, accessIndices(other, indices), name) || !findRecord(outerKey, {}, name, parent))
            return;  // that name is said for its own key
        owner = "the " + outer.definition.noun + " " + shownKey(other, name);
    }
    std::vector<std::string> shown;
    if (findRecord(keyField, parent, value, record, &shown)) return;
    // With an owner this exception does not apply: a named outer record that holds no inner
    // records is still reported, even for a default value.
    if (shown.empty() && owner.empty() && formatValue(value) == field.defaultText) return;
    const std::string what = "the " + keyField.definition.key + " " + shownKey(keyField, value);
    report(concreteKey(field.pattern, indices), WARNING,
           (owner.empty() ? "no " + list.definition.noun + " has " + what
                          : owner + " has no " + list.definition.noun + " with " + what) +
               " (" + keysInWords(list, keyField, shown) + "): hosts that look it up find none");
}

namespace {

// Walks the elements the sections know, with the indices of the records met, and reports
// the elements and attributes no section reads, and the elements a section ignores or
// overrides. `droppedBy` names the section whose save drops what no section reads here
// (inside an element it rebuilds), or is empty.
struct ElementWalker {
    ProblemFinder& finder;
    // The latest element for each slot text, kept apart by parent, so the same slot below another
    // parent starts afresh. The nodes serve as keys, so the document must not change during the
    // walk.
    std::map<const TiXmlNode*, std::map<std::string, const TiXmlElement*>> lastOfSlot;

    static std::string fate(const std::string& droppedBy) {
        return droppedBy.empty() ? "; it is kept as it is, but nothing reads it"
                                 : "; the next save of the " + droppedBy + " section drops it";
    }

    void element(const TiXmlElement* element, const SchemaNode& node, Indices& indices, const std::string& droppedBy) {
        // The element's own attributes are judged by what surrounds it, and only its children by
        // `inside`: a rebuilt element has its content written anew, which does not touch its
        // attributes.
        attributes(element, node, concreteKey(node.keyPattern, indices), droppedBy);
        // The outermost rebuilt element decides. Once a section's name is set it is handed down
        // unchanged, even through further rebuilt elements.
        const std::string inside = !droppedBy.empty() ? droppedBy : node.rebuilt ? node.section : "";
        std::map<std::string, unsigned int> seen;
        for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
            const auto known = node.children.find(child->ValueStr());
            if (known == node.children.end()) {
                // Inside rebuilt content the next save loses the element, hence an error;
                // elsewhere it is kept, hence a warning. Either way its own content is not walked,
                // so an unknown subtree gives one problem and not one for each node.
                finder.reportAt(child, concreteKey(node.keyPattern, indices), inside.empty() ? WARNING : ERROR,
                                "unknown element <" + child->ValueStr() + "> in <" + element->ValueStr() + ">" +
                                    meant(child->ValueStr(), node.childOrder, "<", ">") + fate(inside));
                continue;
            }
            // The count is raised after use, so the first of a name gets 0. `this->` is needed
            // because the loop variable `child` hides the method of that name.
            this->child(element, child, known->second, seen[child->ValueStr()]++, indices, inside);
        }
    }

    void attributes(const TiXmlElement* element, const SchemaNode& node, const std::string& key,
                    const std::string& droppedBy) {
        for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
            if (node.attributes.count(a->NameTStr())) continue;
            finder.reportAt(a, key, droppedBy.empty() ? WARNING : ERROR,
                            "unknown attribute " + a->NameTStr() + " of <" + element->ValueStr() + ">" +
                                meant(a->NameTStr(), namesOf(node.attributes), "", "") + fate(droppedBy));
        }
    }

    // A known child, the `nth` of its name in its parent.
    void child(const TiXmlElement* parent, const TiXmlElement* child, const SchemaNode& node, unsigned int nth,
               Indices& indices, const std::string& droppedBy) {
        switch (node.pick) {
            case PathStep::Pick::FIRST:
                if (nth == 0) element(child, node, indices, droppedBy);
                else
                    finder.reportAt(child, concreteKey(node.keyPattern, indices), WARNING,
                                    "a second <" + child->ValueStr() + "> in <" + parent->ValueStr() +
                                        ">; the library reads only the first");
                break;
            case PathStep::Pick::NTH:
                // Pushed for the time of this subtree and popped after it, so that the next
                // sibling starts with its parent's indices again. concreteKey relies on them
                // matching the [N] of the pattern.
                indices.push_back(nth);
                element(child, node, indices, droppedBy);
                indices.pop_back();
                break;
            case PathStep::Pick::SLOT:
            case PathStep::Pick::OVERRIDE: slotted(child, node, indices, droppedBy); break;
        }
    }

    // An element its parent picks by an attribute: ignored when the attribute names no
    // slot; a later one of a slot replaces or overrides an earlier one.
    void slotted(const TiXmlElement* child, const SchemaNode& node, Indices& indices, const std::string& droppedBy) {
        const char* text = child->Attribute(node.selector.c_str());
        const auto slot = std::find(node.choices.begin(), node.choices.end(), text ? text : "");
        // The null test is needed besides the search: a missing attribute is searched for as an
        // empty text, which could match an empty choice.
        if (!text || slot == node.choices.end()) return ignored(child, node, text, indices);
        const bool bySlot = node.pick == PathStep::Pick::SLOT;
        // The index is the slot's place among the choices and not the element's place in the file:
        // with choices "left" and "right", a "right" that comes first still gets index 1. An
        // override gets no index, since its pattern has none for it.
        if (bySlot) indices.push_back(static_cast<unsigned int>(slot - node.choices.begin()));
        // A new entry starts as null, which means that the slot was not met yet. The reference
        // stays valid because a std::map does not move its entries, and it is set below, so a
        // third element is reported as well.
        const TiXmlElement*& earlier = lastOfSlot[child->Parent()][*slot];
        if (earlier)
            finder.reportAt(child, concreteKey(node.keyPattern, indices), ERROR,
                            "a second <" + child->ValueStr() + "> with " + node.selector + " " + *slot +
                                (bySlot ? "; it replaces the earlier one whole" : "; its attributes override the earlier one's"));
        earlier = child;
        element(child, node, indices, droppedBy);
        if (bySlot) indices.pop_back();
    }

    // An element whose picking attribute names no slot: reported unless it is as a save
    // writes a slot that was never filled (every attribute empty).
    void ignored(const TiXmlElement* child, const SchemaNode& node, const char* text, const Indices& indices) {
        // Any child node, even a comment or a text, means the element is not an unfilled slot, and
        // so does one attribute with a text.
        bool empty = !child->FirstChild();
        for (const TiXmlAttribute* a = child->FirstAttribute(); a; a = a->Next()) empty = empty && !*a->Value();
        if (empty) return;
        const std::string& pattern = node.keyPattern;
        // No slot was found, so there is no index for this record. The trailing [N] is cut and the
        // problem goes to the list: "a.b[N]" becomes "a.b".
        const bool record = pattern.size() > 3 && pattern.compare(pattern.size() - 3, 3, "[N]") == 0;
        finder.reportAt(child, concreteKey(record ? pattern.substr(0, pattern.size() - 3) : pattern, indices), ERROR,
                        "a <" + child->ValueStr() + "> with " +
                            (text ? node.selector + " " + quoted(text) : "no " + node.selector) +
                            " is ignored (the library knows " + listOf(node.choices) + ", letter case counts)");
    }
};

}  // namespace

void ProblemFinder::checkElements() {
    const TiXmlElement* root = parts_.document()->FirstChildElement();
    const auto settings = schema().children.find("Settings");
    // Without the expected root nearly every element would come out as unknown; checkRoot has
    // already reported a wrong name, so the walk is left out.
    if (!root || settings == schema().children.end() || root->ValueStr() != "Settings") return;
    ElementWalker walker{*this, {}};
    Indices indices;
    walker.element(root, settings->second, indices, "");
}

void ProblemFinder::checkCharacters() {
    struct Walker {
        ProblemFinder& finder;
        const bool utf8;  // the file's encoding is UTF-8
        // "the byte 0xE9" for the first byte of `text` that is not UTF-8, or empty.
        std::string strayByte(const std::string& text) const {
            std::size_t position = 0;
            // Files in another encoding are not tested for stray bytes, as those bytes may be
            // proper letters there; forbidden characters are looked for in either case.
            const std::string stray = utf8 ? strayUtf8Byte(text, position) : std::string();
            return stray.empty() ? stray : "the byte " + stray;
        }
        void node(const TiXmlNode* node) {
            const char* refused = ", a character XML 1.0 forbids: other XML readers refuse the file";
            const char* notUtf8 = ", which is not UTF-8 in a file whose encoding is UTF-8: other XML readers refuse the file";
            // Only attribute values and texts are examined. The document node is neither, nor is a
            // comment, so for these just the children are visited.
            if (const TiXmlElement* element = node->ToElement()) {
                for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
                    // A lambda, so that the wording is put together only for attributes that have
                    // a problem. Each attribute or text can give two: one forbidden character and
                    // one stray byte.
                    const auto holder = [&] { return "the attribute " + a->NameTStr() + " of <" + element->ValueStr() + "> holds "; };
                    const std::string forbidden = forbiddenXmlCharacter(a->ValueStr());
                    if (!forbidden.empty()) finder.reportAt(a, "", ERROR, holder() + forbidden + refused);
                    const std::string stray = strayByte(a->ValueStr());
                    if (!stray.empty()) finder.reportAt(a, "", ERROR, holder() + stray + notUtf8);
                }
            } else if (node->ToText()) {
                const std::string forbidden = forbiddenXmlCharacter(node->ValueStr());
                if (!forbidden.empty()) finder.reportAt(node, "", ERROR, "a text holds " + forbidden + refused);
                const std::string stray = strayByte(node->ValueStr());
                if (!stray.empty()) finder.reportAt(node, "", ERROR, "a text holds " + stray + notUtf8);
            }
            for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) this->node(child);
        }
    };
    // The encoding is settled once for the whole document before the walk begins at the document
    // node, so every root is covered, unlike in checkElements.
    Walker walker{*this, isUtf8Document(parts_.document())};
    walker.node(parts_.document());
}

}  // namespace keys
}  // namespace internal
}  // namespace tervox
