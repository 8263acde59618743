/*
 * Turns keys into the listing people read. printValues cuts the key list into sections, and
 * printGroup gives each a heading and cuts it again into blocks, one per record, which are aligned
 * separately. Both cuts compare a key only with the one before it, so the keys must come in
 * already grouped: a section that returns later gets a second heading.
 */
#include "output/Listing.h"

#include <cstdio>

#include "output/Colour.h"
#include "json/Json.h"
#include "output/Report.h"

namespace tool {

namespace {

// Starts with one part, so an empty path gives a single empty component, not none.
std::vector<std::string> componentsOf(const std::string& path) {
    std::vector<std::string> parts(1);
    for (const char c : path) {
        if (c == '/') parts.emplace_back();
        else parts.back() += c;
    }
    return parts;
}

// What the keys of a section have in common in the file ("Hardware/Calibration").
std::string commonElement(SettingsKeys& keys, const std::vector<std::string>& group) {
    // Keeps the longest run of leading components that all the described keys share; keys without
    // a description are skipped. "R/A/x" and "R/A/y" leave R and A. The root is then dropped from
    // the text, giving "A"; if only the root is shared, it is named instead.
    std::vector<std::string> common;
    bool first = true;
    for (const std::string& key : group) {
        const SettingsKeys::Description* d = keys.describe(key.c_str());
        if (!d) continue;
        const std::vector<std::string> parts = componentsOf(d->element);
        if (first) common = parts;
        first = false;
        std::size_t n = 0;
        while (n < common.size() && n < parts.size() && common[n] == parts[n]) ++n;
        common.resize(n);
    }
    if (common.size() == 1) return "the root element " + common[0];
    std::string text;
    for (std::size_t i = 1; i < common.size(); ++i) text += (i > 1 ? "/" : "") + common[i];
    return text;
}

// The record a key belongs to ("display.display[0]"), or "" for a value of its section.
std::string recordOf(const std::string& key) {
    // The last bracket counts, so a nested key belongs to its innermost record: "a[1].b[0].c"
    // gives "a[1].b[0]".
    const std::size_t bracket = key.rfind(']');
    return bracket == std::string::npos ? "" : key.substr(0, bracket + 1);
}

void printGroup(SettingsKeys& keys, const std::string& name, const std::vector<std::string>& group) {
    std::printf("\n%s\n", paint("# " + name + ": " + commonElement(keys, group), Paint::HEADING).c_str());
    std::vector<Line> block;
    std::string blockRecord;
    for (const std::string& key : group) {
        const std::string record = recordOf(key);
        // The block is printed before the first key of the next record joins it, so a long key in
        // one record does not shift the values of another.
        if (record != blockRecord && !block.empty()) {
            printAligned(stdout, block);
            block.clear();
        }
        blockRecord = record;
        block.push_back({key, shownValue(keys, key)});
    }
    printAligned(stdout, block);
}

}  // namespace

std::string shownValue(SettingsKeys& keys, const std::string& key) {
    std::string value;
    keys.get(key.c_str(), value);
    const SettingsKeys::Description* d = keys.describe(key.c_str());
    // The quotes depend on the described type, not on the value's look; a key without a
    // description is shown unquoted.
    return d && d->type == SettingsKeys::VALUE_TYPE_TEXT ? SettingsKeys::quote(value.c_str()) : value;
}

std::string changeLine(const std::string& key, const std::string& old, const std::string& now) {
    return paint(key, Paint::KEY) + ": " + paint(old, Paint::OLD) + " -> " + paint(now, Paint::NEW);
}

std::string sectionOf(const std::string& key) {
    // Either sign ends the name: "user.x" gives "user" and "display[0].x" gives "display".
    const std::size_t end = key.find_first_of(".[");
    return end == std::string::npos ? "settings" : key.substr(0, end);
}

void printValues(SettingsKeys& keys, const std::vector<std::string>& list) {
    std::vector<std::string> group;
    std::string name;
    for (const std::string& key : list) {
        const std::string section = sectionOf(key);
        if (section != name && !group.empty()) {
            printGroup(keys, name, group);
            group.clear();
        }
        name = section;
        group.push_back(key);
    }
    // The loop prints a group only when the next section begins, so the last one is still waiting
    // here.
    if (!group.empty()) printGroup(keys, name, group);
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

const char* typeName(SettingsKeys::ValueType type) {
    switch (type) {
        case SettingsKeys::VALUE_TYPE_BOOL: return "bool";
        case SettingsKeys::VALUE_TYPE_INT: return "int";
        case SettingsKeys::VALUE_TYPE_FLOAT: return "float";
        case SettingsKeys::VALUE_TYPE_TEXT: return "text";
        case SettingsKeys::VALUE_TYPE_CHOICE: return "choice";
        case SettingsKeys::VALUE_TYPE_VECTOR: return "vector";
        case SettingsKeys::VALUE_TYPE_MATRIX: return "matrix";
    }
    return "?";
}

}  // namespace tool
