// describe: what a key is - its type, unit, default, allowed and plausible values, what it
// means and where the file holds it.
#include <cstdio>

#include "commands/Command.h"
#include "json/Json.h"
#include "output/Listing.h"
#include "output/Report.h"
#include "session/Change.h"
#include "session/KeyArguments.h"

namespace tool {

namespace {

// Looks one key up in the settings' key model and prints what the model says about it, as text or
// as JSON. runDescribe opens the settings for reading, then tries the key as a value, as a list
// and last as a group; the first match picks the printer. A group in JSON is an array of the same
// objects a single value gives. The options are filled when the command line is parsed, after
// defineDescribe has returned.
struct DescribeOptions {
    std::string key;
    bool json = false;
};

// Nine significant digits without trailing zeros: 0.5 gives "0.5" and 1234567890 gives
// "1.23456789e+09". Even with a sign and a three-digit exponent the text fits the 32 bytes.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// The unit is dereferenced, so it must not be null; an empty one leaves the text without a
// trailing space.
std::string withUnit(const std::string& text, const char* unit) { return *unit ? text + " " + unit : text; }

// The "key" member is the description's pattern, whereas printValue heads its text with the key as
// the user typed it.
Json describeJson(const SettingsKeys::Description& d) {
    Json out = {{"key", d.pattern},     {"type", typeName(d.type)},     {"unit", d.unit},
                // In the form show prints and set takes: a text in quotes, so that the empty one shows.
        {"default", d.type == SettingsKeys::VALUE_TYPE_TEXT ? SettingsKeys::quote(d.defaultValue) : d.defaultValue}, {"allowed", d.allowed},    {"description", d.description},
                {"element", d.element}, {"attributes", d.attributes}, {"read_only", d.readOnly},
                {"section", sectionOf(d.pattern)},
                {"missing", d.type == SettingsKeys::VALUE_TYPE_TEXT ? SettingsKeys::quote(d.missingValue) : d.missingValue}};
    // From here on a member is added only where it applies, so whoever reads the JSON has to test
    // for its presence.
    if (*d.refersTo) out["refers_to"] = d.refersTo;
    if (d.type == SettingsKeys::VALUE_TYPE_VECTOR || d.type == SettingsKeys::VALUE_TYPE_MATRIX)
        out["components"] = d.components;
    // Both bounds go in as one pair, the minimum first; the plausible range below has the same
    // shape.
    if (d.hasRange) out["range"] = {d.minimum, d.maximum};
    if (d.hasPlausibleRange) out["plausible"] = {d.plausibleMinimum, d.plausibleMaximum};
    if (d.choiceCount) {
        Json choices = Json::array();
        for (unsigned int i = 0; i < d.choiceCount; ++i) choices.push_back(d.choices[i]);
        out["choices"] = choices;
    }
    // A maxLength of 0 leaves the member out instead of reporting a limit of 0.
    if (d.maxLength) out["max_length"] = d.maxLength;
    return out;
}

Json describeListJson(const SettingsKeys::ListDescription& d) {
    return {{"list", d.pattern},         {"record_key", d.recordKey}, {"unique_key", d.uniqueKey},
            {"fixed_size", d.fixedSize}, {"read_only", d.readOnly},   {"description", d.description},
            {"element", d.element}};
}

// What the library reads when the file lacks the value: its default, or (a boolean)
// false where the element is there without the attribute.
std::string missingText(const SettingsKeys::Description& d) {
    // Applies the quoting of texts to both values, so that the two can be compared by eye in one
    // sentence.
    const auto shown = [&](const char* value) {
        return d.type == SettingsKeys::VALUE_TYPE_TEXT ? SettingsKeys::quote(value) : std::string(value);
    };
    // Both are C strings; making one a std::string compares their characters, not their addresses.
    // With "false" missing and "true" as default this test fails, and the longer sentence below
    // names both.
    if (std::string(d.missingValue) == d.defaultValue) return "reads as the default, " + shown(d.defaultValue);
    return "reads as " + shown(d.missingValue) + " where " + d.element + " lacks it (the default is " +
           shown(d.defaultValue) + ")";
}

void printValue(const SettingsKeys::Description& d, const std::string& key) {
    // The labels are bare here; the loop before printing indents them and adds the colon, so a
    // line added in between needs neither.
    std::vector<Line> lines = {
        {"type", typeName(d.type) + (d.components > 1 ? " of " + std::to_string(d.components) + " numbers" : std::string())},
        {"unit", *d.unit ? d.unit : "none fixed"},
        // In the form show prints and set takes: a text in quotes, so that the empty one shows.
        {"default", d.type == SettingsKeys::VALUE_TYPE_TEXT ? SettingsKeys::quote(d.defaultValue) : d.defaultValue},
        {"allowed", d.allowed},
    };
    if (d.hasPlausibleRange)
        lines.push_back({"plausible", withUnit(number(d.plausibleMinimum) + " to " + number(d.plausibleMaximum), d.unit)});
    std::string attributes = d.attributes;
    // A space in attributes means several names: "x y z" is introduced by "attributes", "name" by
    // "attribute".
    lines.push_back({"in the file", std::string(d.element) + (attributes.find(' ') == std::string::npos ? ", attribute " : ", attributes ") + attributes});
    lines.push_back({"if absent", missingText(d)});
    if (*d.refersTo) lines.push_back({"refers to", std::string("the record whose ") + d.refersTo + " it is"});
    // A negative section index marks a value kept at the root of the file instead of in a section.
    lines.push_back({"saved by", "the " + sectionOf(d.pattern) + (d.section < 0 ? " (root values)" : " section")});
    if (d.readOnly) lines.push_back({"read-only", "the library never writes it"});
    std::printf("%s\n    %s\n", key.c_str(), d.description);
    // Done before printAligned, so that the indent and the colon count in the column width.
    for (Line& line : lines) line.first = "    " + line.first + ":";
    printAligned(stdout, lines, " ");
}

void printList(const SettingsKeys::ListDescription& d, const std::string& key) {
    std::printf("%s\n    %s\n", key.c_str(), d.description);
    std::vector<Line> lines = {{"    records:", std::string("matched by their ") + d.recordKey +
                                                   (d.uniqueKey ? " (the library finds them by it)" : "")},
                               {"    in the file:", d.element}};
    if (d.fixedSize) lines.push_back({"    fixed:", "a fixed set of slots: records are neither added nor removed"});
    if (d.readOnly) lines.push_back({"    read-only:", "the library never writes it"});
    printAligned(stdout, lines, " ");
}

// A group: the patterns of the keys in it.
void printGroup(SettingsKeys& keys, const std::string& key, const std::vector<std::string>& within, bool json) {
    // JSON carries the full description of each value, while the text form below gives only its
    // pattern or key and the description line.
    if (json) {
        Json out = Json::array();
        for (const std::string& one : within)
            if (const SettingsKeys::Description* d = keys.describe(one.c_str())) out.push_back(describeJson(*d));
        std::printf("%s\n", dumpJson(out).c_str());
        return;
    }
    std::printf("%s: a group of %zu values\n", key.c_str(), within.size());
    std::vector<Line> lines;
    for (const std::string& one : within)
        if (const SettingsKeys::Description* d = keys.describe(one.c_str())) lines.push_back({"    " + one, d->description});
    printAligned(stdout, lines, "  ");
}

int runDescribe(const GlobalOptions& global, const DescribeOptions& options) {
    int code = EXIT_OK;
    // A null session means the reason is already in code, which becomes the exit code.
    std::unique_ptr<Session> session = openToRead(global.file, code);
    if (!session) return code;
    SettingsKeys& keys = session->keys();
    const char* key = options.key.c_str();
    // What a value or list is does not depend on the record: a record the file lacks is
    // described by its pattern.
    const std::string pattern = SettingsKeys::getPattern(key);
    // The key as typed goes first, and the pattern only if that finds nothing:
    // display.display[7].name is still described when the file has no such display.
    const SettingsKeys::Description* value = keys.describe(key);
    // Copied at once, because the lookups that follow can replace the last error. It speaks of the
    // key as typed, not of the pattern tried next.
    const std::string unknown = keys.getLastErrorReason();
    if (const SettingsKeys::Description* d = value ? value : keys.describe(pattern.c_str())) {
        if (options.json) std::printf("%s\n", dumpJson(describeJson(*d)).c_str());
        else printValue(*d, options.key);
        return EXIT_OK;
    }
    // The same two steps for a list: the key itself, then its pattern.
    if (const SettingsKeys::ListDescription* d =
            keys.describeList(key) ? keys.describeList(key) : keys.describeList(pattern.c_str())) {
        if (options.json) std::printf("%s\n", dumpJson(describeListJson(*d)).c_str());
        else printList(*d, options.key);
        return EXIT_OK;
    }
    // Neither a value nor a list, so what remains is a group or an unknown key. The error has to
    // be read right after this call, before another one on keys changes it.
    const std::vector<std::string> within = keys.getKeys(key);
    if (keys.getLastError() == SettingsKeys::ERROR_UNKNOWN_KEY) {
        printError("", unknown);
        return isKeyOfTheSettings(options.key) ? EXIT_NO_RECORD : EXIT_USAGE;  // a record the file lacks
    }
    printGroup(keys, options.key, within, options.json);
    return EXIT_OK;
}

}  // namespace

Run defineDescribe(Arguments& arguments, const GlobalOptions& global) {
    // Shared, because parsing writes into it after this function has returned; the returned
    // function holds its own reference. global is captured by reference and must outlive that
    // function.
    auto options = std::make_shared<DescribeOptions>();
    arguments.about("Prints what KEY holds: its type, unit, default, the values set takes, the plausible range, a description, where the file holds it, what the library reads when the file lacks it (a boolean reads as false where its element is there without it), and the record a value refers to (the primary id a display's id). KEY is any key show prints, a pattern with [N] for an index (display.display[N].offset), a list (tracker.device) or a group (user). Writes nothing.");
    arguments.required("KEY", options->key, "The key, e.g. user.ipd");
    arguments.flag("--json", options->json, "Print the description as JSON");
    return [&global, options] { return runDescribe(global, *options); };
}

}  // namespace tool
