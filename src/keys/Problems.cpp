/*
 * Compares a parsed settings file with the key table and collects whatever the library would
 * ignore, misread, drop at a save or leave unreachable. One part walks the XML tree beside a
 * schema built once from the table; another reads each key through its field and compares the
 * result with the raw attribute text; others look at root elements, repeated record keys and
 * characters. They share `problems_`, to which they append through reportAt when the XML node is
 * known and through report when only the key is. A document has to exist before run() is called,
 * since its pointer is used untested.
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

// `text` must not be null. An all-blank text is handled first, so that the second search surely
// finds a character. For " 12" and a newline, the first and last positions are 1 and 2, so two
// characters are kept: "12".
std::string trimmed(const char* text) {
    std::string value = text;
    const std::size_t first = value.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
}

// Clean means that the whole trimmed text is one int and equals `read`, the number the library
// got. "12px" fails because parsing stops at the p, and "3000000000" fails because it overflows a
// 32-bit int.
bool isCleanInt(const char* raw, int read) {
    const std::string text = trimmed(raw);
    // from_chars takes a minus sign but not a plus, so one leading plus is stepped over.
    const char* first = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
    int value = 0;
    const std::from_chars_result result = std::from_chars(first, text.data() + text.size(), value);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size() && value == read;
}

// Judges the form only, without comparing against the value the library read. "1,5" fails at the
// comma, and "1e400" fails because it is beyond a double.
bool isCleanFloat(const char* raw) {
    const std::string text = trimmed(raw);
    if (text == "inf" || text == "-inf" || text == "nan") return true;  // what the library writes for them
    const char* first = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
    double value = 0;
    const std::from_chars_result result = std::from_chars(first, text.data() + text.size(), value);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// An empty name is shown as two quote marks. That also keeps the separators right: after the first
// name the text is no longer empty, whatever the name was.
std::string listOf(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + (name.empty() ? "\"\"" : name);
    return text;
}

// Returns the node and not its text, because the reports need the row and column of the attribute.
// A null element gives null.
const TiXmlAttribute* attributeNode(const TiXmlElement* element, const std::string& name) {
    for (const TiXmlAttribute* a = element ? element->FirstAttribute() : nullptr; a; a = a->Next())
        if (a->NameTStr() == name) return a;
    return nullptr;
}

// The element of the file, as the table knows it: the attributes and children the
// sections read, and how its parent picks it among its namesakes.
struct SchemaNode {
    // Includes the selector attribute, so that it is not reported as unknown.
    std::set<std::string> attributes;
    std::map<std::string, SchemaNode> children;
    // The map sorts its names; this keeps them in the order the table introduced them, for the
    // suggestions.
    std::vector<std::string> childOrder;
    PathStep::Pick pick = PathStep::Pick::FIRST;
    // Empty for elements that are picked by position.
    std::string selector;              // SLOT, OVERRIDE: the attribute that picks
    // For a slot, the position in this list is the index used in the key, so the order matters.
    std::vector<std::string> choices;  // its texts, in slot order
    // Still holds "[N]" marks; concreteKey fills them with the indices met on the way down.
    std::string keyPattern;            // the keys it holds have this in common
    bool rebuilt = false;              // its section's save writes its content anew
    std::string section;               // the section that saves it ("display")
};

bool isBoundary(char c) { return c == '.' || c == '['; }

// The part of two keys that both share, up to a dot or an index.
std::string commonPrefix(const std::string& a, const std::string& b) {
    // Cuts only where a part of the key ends. "tracker.name" and "tracker.note" agree up to
    // "tracker.n", and stepping back to the dot leaves "tracker". "tracker.device" and
    // "tracker.device[N]" give "tracker.device", as the shorter one ends right before a bracket.
    // Keys without a shared part give an empty text.
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    if (n == a.size() && n == b.size()) return a;
    if ((n == a.size() && isBoundary(b[n])) || (n == b.size() && isBoundary(a[n]))) return a.substr(0, n);
    while (n > 0 && !isBoundary(a[n])) --n;
    return a.substr(0, n);
}

// `pattern` up to its `count`-th index: the keys an element holds once `count` of its
// ancestors picked a record.
std::string withIndices(const std::string& pattern, std::size_t count) {
    // Looks for the mark after the last one allowed and cuts there. With
    // "tracker.device[N].target[N].name", a count of 0 gives "tracker.device" and 1 gives
    // "tracker.device[N].target"; with 2 there is no third mark, so the pattern comes back whole.
    std::size_t at = 0;
    for (std::size_t k = 0; k <= count; ++k) {
        at = pattern.find("[N]", k == 0 ? 0 : at + 3);
        if (at == std::string::npos) return pattern;
    }
    return pattern.substr(0, at);
}

// A part that is none of the five sections, such as ROOT_PART, is called "settings".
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

// Follows one path from the root, adding the elements it lacks and merging into those that earlier
// paths made. The attributes belong to the last element of the path.
void addPath(SchemaNode& root, const FilePath& path, const std::vector<std::string>& attributes,
             const std::string& pattern, int part) {
    SchemaNode* node = &root;
    // Counts the steps that put an index into the key. FIRST and OVERRIDE steps add none, and the
    // walk in checkElements pushes its indices by the same rule; the two have to stay in step.
    std::size_t consumed = 0;
    for (const PathStep& step : path.steps) {
        // Has to be asked before operator[] below, which creates the child.
        const bool isNew = node->children.find(step.name) == node->children.end();
        if (isNew) node->childOrder.push_back(step.name);
        SchemaNode& child = node->children[step.name];
        if (step.pick == PathStep::Pick::NTH || step.pick == PathStep::Pick::SLOT) ++consumed;
        const std::string keys = withIndices(pattern, consumed);
        if (isNew) {
            child.keyPattern = keys;
            child.pick = step.pick;
            child.selector = step.attribute;
        } else {
            // An element shared by several keys keeps just what they have in common:
            // "tracker.device[N].name" and "tracker.device[N].type" leave "tracker.device[N]".
            child.keyPattern = commonPrefix(child.keyPattern, keys);
        }
        for (const std::string& value : step.values)
            if (std::find(child.choices.begin(), child.choices.end(), value) == child.choices.end())
                child.choices.push_back(value);
        if (!step.attribute.empty()) child.attributes.insert(step.attribute);
        child.section = sectionName(part);
        // The pointer stays valid while more children are added, because std::map does not move
        // its values.
        node = &child;
    }
    for (const std::string& attribute : attributes) node->attributes.insert(attribute);
}

SchemaNode buildSchema() {
    SchemaNode root;
    for (const auto& field : table().fields)
        addPath(root, field->path, field->attributeNames, field->pattern, field->part);
    // A list adds no attributes, but makes its element known even where no field does. The
    // appended "[N]" stands for the record itself.
    for (const auto& list : table().lists) addPath(root, list->path, {}, list->pattern + "[N]", list->part);
    // Comes last, when the elements exist: operator[] would otherwise make an empty node that is
    // missing from `childOrder`.
    for (const std::string& text : table().rebuilt) {
        SchemaNode* node = &root;
        for (const PathStep& step : parseFilePath(text).steps) node = &node->children[step.name];
        node->rebuilt = true;
    }
    return root;
}

// Built on the first call and kept for the life of the program, so later changes to the table
// would not show here.
const SchemaNode& schema() {
    static const SchemaNode built = buildSchema();
    return built;
}

std::vector<std::string> namesOf(const std::set<std::string>& names) {
    return std::vector<std::string>(names.begin(), names.end());
}

// Empty when nearest() finds nothing close enough, so the result can be added to a message as it
// is. `open` and `close` put angle brackets around element names.
std::string meant(const std::string& name, const std::vector<std::string>& known, const char* open,
                  const char* close) {
    const std::string best = nearest(name, known);
    return best.empty() ? "" : std::string(" (did you mean ") + open + best + close + "?)";
}

}  // namespace

// `pattern` has to match the field's pattern exactly, with its "[N]" marks; the result has one
// concrete key for each set of indices that forEachKey visits.
std::vector<std::string> ProblemFinder::keysOf(const std::string& pattern) {
    std::vector<std::string> found;
    forEachKey(parts_, nullptr, [&](const Field& field, const Indices& indices) {
        if (field.pattern == pattern) found.push_back(concreteKey(field.pattern, indices));
    });
    return found;
}

// A null `place` leaves line and column at 0, which TinyXML does not use for a known position, as
// it counts from 1.
void ProblemFinder::reportAt(const TiXmlBase* place, const std::string& key, Severity severity,
                             const std::string& message) {
    SettingsKeys::Problem problem{severity, key, 0, 0, message};
    if (place) {
        problem.line = place->Row();
        problem.column = place->Column();
    }
    problems_.push_back(problem);
}

// For checks that know a key but no XML node: the place is looked up from the key, and line and
// column start at 0 in case none is filled in.
void ProblemFinder::report(const std::string& key, Severity severity, const std::string& message) {
    SettingsKeys::Problem problem{severity, key, 0, 0, message};
    keys_.getFilePlace(key.c_str(), problem.line, problem.column);
    problems_.push_back(problem);
}

// The order of the calls is the order in which the problems are listed.
void ProblemFinder::run() {
    checkRoot();
    checkElements();
    checkValues();
    checkRepeatedKeys();
    for (const Check& check : table().checks) check(*this);
    checkCharacters();
}

void ProblemFinder::checkRoot() {
    const TiXmlDocument* document = parts_.document();
    int roots = 0;
    for (const TiXmlElement* root = document->FirstChildElement(); root; root = root->NextSiblingElement()) {
        // The counter is raised inside the condition, so the name is tested for the first root
        // only. A third root adds no further report, and a file without a root gives none here.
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

void ProblemFinder::checkValues() {
    ElementFinder elements(parts_.document());
    forEachKey(parts_, nullptr, [&](const Field& field, const Indices& indices) {
        const std::string key = concreteKey(field.pattern, indices);
        const KeyDefinition& definition = field.definition;
        Value value;
        // A key whose value cannot be read has nothing to compare with.
        if (!field.access->get(parts_, accessIndices(field, indices), value)) return;
        // Stays false when the file has none of the attributes; the value then does not come from
        // the file and its range is not checked.
        bool present = false;
        // Comparing with this size later tells whether this key has already been reported.
        const std::size_t reported = problems_.size();
        const TiXmlAttribute* first = nullptr;
        for (std::size_t i = 0; i < field.attributeNames.size(); ++i) {
            const std::string& name = field.attributeNames[i];
            const TiXmlElement* element = elements.find(field.path, indices, name.c_str());
            const TiXmlAttribute* attribute = attributeNode(element, name);
            // Part of a vector or matrix may be missing; the attributes that are there are still
            // checked.
            if (!attribute) continue;
            present = true;
            if (!first) first = attribute;
            const char* raw = attribute->Value();
            // Names the attribute when several make up one value, so that the message tells which
            // number is meant.
            const std::string which = field.attributeNames.size() > 1 ? name + ": " : "";
            switch (definition.type) {
                case SettingsKeys::VALUE_TYPE_BOOL: {
                    bool meansFalse = false;
                    for (const char* word : FALSE_WORDS) meansFalse = meansFalse || equalIgnoringCase(raw, word);
                    // Words the library takes as true pass untested. What remains is a text read
                    // as false that is no word for false, such as a misspelt "true".
                    if (!value.flag && !meansFalse)
                        reportAt(attribute, key, ERROR, quoted(raw) + " is not a yes or no word; the library reads it as false");
                    break;
                }
                case SettingsKeys::VALUE_TYPE_INT:
                    if (!isCleanInt(raw, value.integer))
                        reportAt(attribute, key, ERROR,
                                 quoted(raw) + " is not a whole number; the library reads it as " + std::to_string(value.integer));
                    break;
                case SettingsKeys::VALUE_TYPE_FLOAT:
                case SettingsKeys::VALUE_TYPE_VECTOR:
                case SettingsKeys::VALUE_TYPE_MATRIX:
                    // Attribute i holds float i, so the table has to list the names in the order
                    // of the floats.
                    if (!isCleanFloat(raw))
                        reportAt(attribute, key, ERROR,
                                 which + quoted(raw) + " is not a number; the library reads it as " +
                                     shortestFloat(value.floats[i]));
                    break;
                case SettingsKeys::VALUE_TYPE_TEXT:
                    // Any difference is explained as a cut: a text of 300 bytes of which 255 were
                    // kept is reported with both counts.
                    if (value.text != raw)
                        reportAt(attribute, key, ERROR,
                                 "the text has " + std::to_string(std::strlen(raw)) +
                                     " bytes, more than its field holds; the library keeps the first " +
                                     std::to_string(value.text.size()));
                    break;
                case SettingsKeys::VALUE_TYPE_CHOICE: {
                    // No listed texts means that there is nothing to hold the raw text against.
                    if (definition.fileTexts.empty()) break;
                    bool names = false;
                    for (const std::string& text : definition.fileTexts)
                        names = names || (definition.fileTextsIgnoreCase ? equalIgnoringCase(raw, text) : text == raw);
                    if (!names)
                        reportAt(attribute, key, ERROR,
                                 quoted(raw) + " is not one of " + listOf(definition.fileTexts) +
                                     (definition.fileTextsIgnoreCase ? "" : " (letter case counts)") +
                                     "; the library reads it as " + formatValue(value));
                    break;
                }
            }
        }
        // The ranges of a value whose text is not clean would only repeat what was said.
        if (!present || problems_.size() != reported || definition.type == SettingsKeys::VALUE_TYPE_BOOL ||
            definition.type == SettingsKeys::VALUE_TYPE_TEXT || definition.type == SettingsKeys::VALUE_TYPE_CHOICE)
            return;
        std::vector<double> numbers;
        if (definition.type == SettingsKeys::VALUE_TYPE_INT) numbers.push_back(value.integer);
        // The type test in the loop condition switches the loop off for an int, which was added
        // above.
        for (unsigned int i = 0; definition.type != SettingsKeys::VALUE_TYPE_INT && i < value.count; ++i)
            numbers.push_back(value.floats[i]);
        const std::string unit = definition.unit.empty() ? "" : " " + definition.unit;
        for (const double number : numbers) {
            const std::string text = definition.type == SettingsKeys::VALUE_TYPE_INT
                                         ? std::to_string(value.integer) : shortestFloat(static_cast<float>(number));
            // Written as a negated "inside" test on purpose: not-a-number fails both comparisons
            // and so counts as outside, while testing for below or above would let it pass.
            if (definition.hasRange && !(number >= definition.minimum && number <= definition.maximum)) {
                reportAt(first, key, ERROR, text + " is outside " + definition.allowed +
                                                "; the library keeps it, but refuses to set it");
                // One range report per key is enough: the first number outside either range ends
                // the check. The strict range is tested first, so a number outside both gives the
                // error and not the warning.
                return;
            }
            if (definition.hasPlausibleRange && !(number >= definition.plausibleMinimum && number <= definition.plausibleMaximum)) {
                reportAt(first, key, WARNING,
                         text + unit + " is outside the plausible range " + shortestFloat(static_cast<float>(definition.plausibleMinimum)) +
                             " to " + shortestFloat(static_cast<float>(definition.plausibleMaximum)) + unit);
                return;
            }
        }
    });
}

// Goes through the lists whose records are looked up by a key and compares the key values among
// the records of one parent. With target ids 0, 1, 0 in device 1, the record at index 2 is
// reported as repeating tracker.device[1].target[0].
void ProblemFinder::checkRepeatedKeys() {
    const auto noFields = [](const Field&, const Indices&) {};
    walk(parts_, nullptr, noFields, [&](const List& list, const Indices& parent) {
        // `keyField` is an index into the table's fields; a negative one means that the list has
        // none.
        if (!list.definition.uniqueKey || list.keyField < 0) return true;
        const Field& keyField = *table().fields[list.keyField];
        // Made anew for each parent, so equal ids in two different devices do not clash.
        std::map<std::string, unsigned int> first;
        const unsigned int count = list.access.count(parts_, parent);
        for (unsigned int r = 0; r < count; ++r) {
            Indices record = parent;
            record.push_back(r);
            Value key;
            if (!keyField.access->get(parts_, record, key)) continue;
            // emplace leaves an existing entry alone, so the map keeps the first record with the
            // value, and a third one is also compared with that first. The text form serves as map
            // key for values of different types.
            const auto seen = first.emplace(formatValue(key), r);
            if (seen.second) continue;
            Indices earlier = parent;
            earlier.push_back(seen.first->second);
            // Texts are quoted so that an empty one or one with blanks can be seen in the message.
            const std::string shown = keyField.definition.type == SettingsKeys::VALUE_TYPE_TEXT ? quoted(key.text) : formatValue(key);
            report(concreteKey(keyField.pattern, record), ERROR,
                   keyField.definition.key + " " + shown + " repeats that of " + concreteKey(list.pattern + "[N]", earlier) +
                       "; the library's lookups by " + keyField.definition.key + " never reach this " + list.definition.noun);
        }
        return true;
    });
}

// Descends the XML tree and the schema side by side, which finds what reading by key cannot: names
// that no key leads to, and elements that the library passes over.
void ProblemFinder::checkElements() {
    // Walks the elements the sections know, with the indices of the records met.
    // `droppedBy` names the section whose save drops what no section reads here (inside
    // an element it rebuilds), or is empty.
    struct Walker {
        ProblemFinder& finder;
        // Keyed by the parent node first, so the same slot in two devices is not taken for a
        // repeat.
        std::map<const TiXmlNode*, std::map<std::string, const TiXmlElement*>> lastOfSlot;

        std::string fate(const std::string& droppedBy) const {
            return droppedBy.empty() ? "; it is kept as it is, but nothing reads it"
                                     : "; the next save of the " + droppedBy + " section drops it";
        }

        // `indices` holds one entry for each record picked on the way here, which is as many as
        // the node's key pattern can need.
        void element(const TiXmlElement* element, const SchemaNode& node, Indices& indices,
                     const std::string& droppedBy) {
            const std::string key = concreteKey(node.keyPattern, indices);
            // What merely goes unread is a warning; what the next save would delete is an error.
            const Severity severity = droppedBy.empty() ? WARNING : ERROR;
            for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
                if (node.attributes.count(a->NameTStr())) continue;
                finder.reportAt(a, key, severity,
                                "unknown attribute " + a->NameTStr() + " of <" + element->ValueStr() + ">" +
                                    meant(a->NameTStr(), namesOf(node.attributes), "", "") + fate(droppedBy));
            }
            // Once inside a rebuilt element, everything deeper shares its fate. The element's own
            // attributes were judged above by the outer value, because a rebuild concerns the
            // content.
            const std::string inside = !droppedBy.empty() ? droppedBy : node.rebuilt ? node.section : "";
            std::map<std::string, unsigned int> seen;
            for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
                const auto known = node.children.find(child->ValueStr());
                if (known == node.children.end()) {
                    // The walk does not enter an unknown element, so one report covers all that it
                    // contains.
                    finder.reportAt(child, key, inside.empty() ? WARNING : ERROR,
                                    "unknown element <" + child->ValueStr() + "> in <" + element->ValueStr() + ">" +
                                        meant(child->ValueStr(), node.childOrder, "<", ">") + fate(inside));
                    continue;
                }
                const SchemaNode& childNode = known->second;
                // Counts among children of the same name, so other elements in between do not
                // shift the index: Device, Display, Device get 0, 0, 1.
                const unsigned int nth = seen[child->ValueStr()]++;
                switch (childNode.pick) {
                    case PathStep::Pick::FIRST:
                        // The `this->` is needed because the parameter `element` hides the method.
                        // A later namesake is reported but not entered, since nothing in it is
                        // read.
                        if (nth == 0) this->element(child, childNode, indices, inside);
                        else
                            finder.reportAt(child, concreteKey(childNode.keyPattern, indices), WARNING,
                                            "a second <" + child->ValueStr() + "> in <" + element->ValueStr() +
                                                ">; the library reads only the first");
                        break;
                    case PathStep::Pick::NTH:
                        // The vector is shared by the whole walk, so this entry has to be removed
                        // again before the next sibling.
                        indices.push_back(nth);
                        this->element(child, childNode, indices, inside);
                        indices.pop_back();
                        break;
                    case PathStep::Pick::SLOT:
                    case PathStep::Pick::OVERRIDE: slotted(child, childNode, indices, inside); break;
                }
            }
        }

        // An element its parent picks by an attribute: ignored when the attribute names no
        // slot; a later one of a slot replaces or overrides an earlier one.
        void slotted(const TiXmlElement* child, const SchemaNode& node, Indices& indices, const std::string& droppedBy) {
            const char* text = child->Attribute(node.selector.c_str());
            // A missing attribute is searched as an empty text to avoid building a string from
            // null; the test below still tells the two apart.
            const auto slot = std::find(node.choices.begin(), node.choices.end(), text ? text : "");
            if (!text || slot == node.choices.end()) {
                bool empty = !child->FirstChild();  // how a save writes a slot that was never filled
                for (const TiXmlAttribute* a = child->FirstAttribute(); a; a = a->Next()) empty = empty && !*a->Value();
                // An ignored element has no slot index, so the final "[N]" is cut off:
                // "tracker.device[N].plugin[N]" in device 1 is reported under
                // tracker.device[1].plugin.
                const std::string list = node.keyPattern.size() > 3 && node.keyPattern.compare(node.keyPattern.size() - 3, 3, "[N]") == 0
                                             ? node.keyPattern.substr(0, node.keyPattern.size() - 3) : node.keyPattern;
                if (!empty)
                    finder.reportAt(child, concreteKey(list, indices), ERROR,
                                    "a <" + child->ValueStr() + "> with " +
                                        (text ? node.selector + " " + quoted(text) : "no " + node.selector) +
                                        " is ignored (the library knows " + listOf(node.choices) + ", letter case counts)");
                return;
            }
            const bool bySlot = node.pick == PathStep::Pick::SLOT;
            // The position among the choices is the index in the key. An OVERRIDE element adds
            // none, so it must not push one.
            if (bySlot) indices.push_back(static_cast<unsigned int>(slot - node.choices.begin()));
            // A reference into the map: null at the first visit, and set to this child below, so a
            // third element is compared with the second.
            const TiXmlElement*& earlier = lastOfSlot[child->Parent()][*slot];
            if (earlier)
                finder.reportAt(child, concreteKey(node.keyPattern, indices), ERROR,
                                "a second <" + child->ValueStr() + "> with " + node.selector + " " + *slot +
                                    (bySlot ? "; it replaces the earlier one whole"
                                            : "; its attributes override the earlier one's"));
            earlier = child;
            // Entered even when it repeats a slot, so that unknown names inside it are reported
            // too.
            element(child, node, indices, droppedBy);
            if (bySlot) indices.pop_back();
        }
    };
    const TiXmlElement* root = parts_.document()->FirstChildElement();
    const auto settings = schema().children.find("Settings");
    // With another root name the schema does not apply; checkRoot has already reported it, and
    // listing all its content as unknown would add nothing.
    if (!root || settings == schema().children.end() || root->ValueStr() != "Settings") return;
    Walker walker{*this, {}};
    Indices indices;
    walker.element(root, settings->second, indices, "");
}

// Visits the whole tree, including elements the schema does not know, because one bad character
// makes other readers refuse the entire file. The reports carry no key for that reason, just the
// place.
void ProblemFinder::checkCharacters() {
    struct Walker {
        ProblemFinder& finder;
        // In a file with another encoding such bytes may be proper characters, so strayByte then
        // finds nothing.
        const bool utf8;  // the file's encoding is UTF-8
        // "the byte 0xE9" for the first byte of `text` that is not UTF-8, or empty.
        std::string strayByte(const std::string& text) const {
            std::size_t position = 0;
            const std::string stray = utf8 ? strayUtf8Byte(text, position) : std::string();
            return stray.empty() ? stray : "the byte " + stray;
        }
        void node(const TiXmlNode* node) {
            const char* refused = ", a character XML 1.0 forbids: other XML readers refuse the file";
            const char* notUtf8 = ", which is not UTF-8 in a file whose encoding is UTF-8: other XML readers refuse the file";
            if (const TiXmlElement* element = node->ToElement()) {
                for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
                    // A lambda, so that the text is put together only when there is something to
                    // report.
                    const auto holder = [&] { return "the attribute " + a->NameTStr() + " of <" + element->ValueStr() + "> holds "; };
                    const std::string forbidden = forbiddenXmlCharacter(a->ValueStr());
                    if (!forbidden.empty()) finder.reportAt(a, "", ERROR, holder() + forbidden + refused);
                    // Independent of the test above: one attribute can give both reports, but at
                    // most one of each kind.
                    const std::string stray = strayByte(a->ValueStr());
                    if (!stray.empty()) finder.reportAt(a, "", ERROR, holder() + stray + notUtf8);
                }
            } else if (node->ToText()) {
                const std::string forbidden = forbiddenXmlCharacter(node->ValueStr());
                if (!forbidden.empty()) finder.reportAt(node, "", ERROR, "a text holds " + forbidden + refused);
                const std::string stray = strayByte(node->ValueStr());
                if (!stray.empty()) finder.reportAt(node, "", ERROR, "a text holds " + stray + notUtf8);
            }
            // Runs for any kind of node, so the document node, which is neither element nor text,
            // just passes the walk on to its children.
            for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) this->node(child);
        }
    };
    Walker walker{*this, isUtf8Document(parts_.document())};
    walker.node(parts_.document());
}

}  // namespace keys
}  // namespace internal
}  // namespace tervox
