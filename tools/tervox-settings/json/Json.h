// The settings as one JSON document whose nesting follows the keys: "user.ipd" is
// {"user": {"ipd": 0.063}}, "display.display[1].offset" is
// {"display": {"display": [{...}, {"offset": [0.6, 0, -0.1]}]}}. `show --json` writes it and
// `import` reads it back. Booleans, whole numbers, numbers and texts are JSON's own;
// vectors are arrays of numbers and matrices arrays of their rows. A text that is not
// UTF-8 is written {"bytes": "..."}, each character of it standing for the byte of its
// code (U+0000 to U+00FF), and infinite and not-a-number floats as the texts "inf",
// "-inf" and "nan": the output is always valid JSON, and it reads back as it was.
#ifndef TERVOX_TOOL_JSON_H
#define TERVOX_TOOL_JSON_H

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <tervox/SettingsKeys.h>

namespace tool {

using Json = nlohmann::ordered_json;
using tervox::internal::SettingsKeys;

// The value of one key.
Json valueJson(SettingsKeys& keys, const std::string& key);

// Every value within `prefix` ("" for all), nested by its key; the lists of the records
// met are there also when empty.
Json exportJson(SettingsKeys& keys, const std::string& prefix = "");

// A problem of an imported document, at its JSON pointer ("/user/ipd").
struct JsonProblem {
    std::string path;
    std::string reason;
};

// Parses a JSON text. False, with `problem` saying why: a number too large for any value
// at its path, or where the text stops being JSON.
bool parseJson(const std::string& text, Json& document, JsonProblem& problem);

struct ImportOutcome {
    std::vector<JsonProblem> errors;    // nothing is to be saved when there is one
    std::vector<JsonProblem> warnings;  // left as they are, said once
    unsigned int changes = 0;           // values set, records added and removed
    unsigned int resets = 0;            // with `replace`: values the document leaves out, reset
    unsigned int removals = 0;          //   and records it leaves out, removed
};

// Applies a document of exportJson's form. Values it names are set (an unchanged value is
// left alone, also one the setters would refuse); the records of a list are matched with
// those of the file by their key (the n-th with a key to the n-th with that key), and a
// record that matches none is added. With `replace`, every value the document does not
// name goes back to its default and every record it does not name is removed. Unknown
// keys, values of the wrong type and values the library refuses are errors, at their
// path; without `force`, so are values outside the plausible range. After an error the
// settings may hold part of the change and are not to be saved.
ImportOutcome importJson(SettingsKeys& keys, const Json& document, bool replace, bool force);

// The document as text, indented by two: always valid UTF-8 (values hold their bytes in
// the form above; a file name or element name that is not UTF-8 in a message is shown
// with U+FFFD for its stray bytes).
std::string dumpJson(const Json& document);

// The same on one line, without indentation (a line of `watch --json`).
std::string dumpJsonLine(const Json& document);

}  // namespace tool

#endif
