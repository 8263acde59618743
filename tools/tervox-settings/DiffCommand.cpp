// diff: what differs between the settings of two files, key by key, as diff(1) reports
// files: exit code 0 when they hold the same settings, 1 when they differ, 2 for errors.
#include <charconv>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "Colour.h"
#include "Commands.h"
#include "Comparison.h"
#include "Report.h"
#include "Session.h"

namespace tool {

namespace {

using Json = nlohmann::ordered_json;

// CLI11 fills the fields while it parses the command line, so they hold their final values only
// once runDiff is called.
struct DiffOptions {
    std::string a, b;
    bool json = false;
};

// A value in the keys' text form as people read it: texts in quotes.
std::string shown(SettingsKeys::ValueType type, const std::string& text) {
    // Only texts are quoted, which keeps a text such as "3" or "true" apart from the number or
    // boolean of the same spelling.
    if (type != SettingsKeys::VALUE_TYPE_TEXT) return text;
    std::string out = "\"";
    // A quote or backslash inside the text gets a backslash in front, so a"b is shown as "a\"b"
    // and the closing quote stays unambiguous.
    for (const char c : text) out += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return out + "\"";
}

// Turns one number's text into a JSON number, trying a whole number first so that 3 is printed as
// 3 and not as 3.0. Text that is no number at all, the empty text included, comes back unchanged
// as a JSON string.
Json number(const std::string& text) {
    long long whole = 0;
    const std::from_chars_result asWhole = std::from_chars(text.data(), text.data() + text.size(), whole);
    // The parse must use up the whole text: for "3.5" it stops at the point with 3, and the double
    // parse below takes over. A whole number too large for long long also goes on to the double.
    if (asWhole.ec == std::errc() && asWhole.ptr == text.data() + text.size()) return whole;
    double value = 0;
    const char* end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) return text;  // nan, inf: as text
    return value;
}

// The numbers of "(1, 2, 3)" or "(1, 0, 0; 0, 1, 0; 0, 0, 1)" (one array per row).
Json numbers(const std::string& text) {
    // The outer brackets are cut off and a ";" is added, so the last row ends like the others and
    // the loop needs no step after it. "(1, 0; 0, 1)" is read as "1, 0; 0, 1;".
    Json rows = Json::array(), row = Json::array();
    std::string item;
    for (const char c : text.substr(1, text.size() >= 2 ? text.size() - 2 : 0) + ";") {
        if (c == ',' || c == ';') {
            row.push_back(number(item));
            item.clear();
            // The finished row is stored before it is emptied for the next one; the comma operator
            // fixes that order.
            if (c == ';') rows.push_back(row), row = Json::array();
        } else if (c != ' ') {
            item += c;
        }
    }
    // A vector has one row and becomes a flat array, [1, 2, 3]; a matrix stays an array of rows,
    // [[1, 0], [0, 1]].
    return rows.size() == 1 ? rows[0] : rows;
}

// A value as JSON of its type: booleans, numbers, arrays of numbers, texts.
Json typed(SettingsKeys::ValueType type, const std::string& text) {
    switch (type) {
    case SettingsKeys::VALUE_TYPE_BOOL: return text == "true";
    case SettingsKeys::VALUE_TYPE_INT:
    case SettingsKeys::VALUE_TYPE_FLOAT: return number(text);
    case SettingsKeys::VALUE_TYPE_VECTOR:
    case SettingsKeys::VALUE_TYPE_MATRIX: return numbers(text);
    default: return text;
    }
}

// Builds the object for a record that only one file has, with its fields in the order given. A
// field key's leading dot is dropped, so ".name" becomes "name".
Json recordJson(const std::vector<Difference::Field>& fields) {
    Json record = Json::object();
    for (const Difference::Field& field : fields)
        record[field.key.substr(field.key[0] == '.' ? 1 : 0)] = typed(field.type, field.value);
    return record;
}

// Builds one entry of the "differences" array. What "a" and "b" hold depends on the change: single
// values for a changed key, one object on one side for a removed or added record, and lists of
// texts for a new order.
Json differenceJson(const Difference& d) {
    // Indexed by d.kind, so the names must stay in the order of the enumerators' values.
    static const char* const KINDS[] = {"changed", "removed", "added", "moved"};
    Json out = {{"change", KINDS[d.kind]}, {"key", d.key}};
    if (!d.keyA.empty()) out["a_key"] = d.keyA;
    if (!d.keyB.empty()) out["b_key"] = d.keyB;
    switch (d.kind) {
    case Difference::CHANGED:
        out["a"] = typed(d.type, d.valueA);
        out["b"] = typed(d.type, d.valueB);
        break;
    case Difference::REMOVED: out["a"] = recordJson(d.fields); break;
    case Difference::ADDED: out["b"] = recordJson(d.fields); break;
    case Difference::MOVED:
        out["a"] = d.orderA;
        out["b"] = d.orderB;
        break;
    }
    return out;
}

// Prints the document even when nothing differs; "same" is then true and "differences" is an empty
// array.
void printJson(const DiffOptions& options, const std::vector<Difference>& differences) {
    Json out = {{"a", options.a}, {"b", options.b}, {"same", differences.empty()}, {"differences", Json::array()}};
    for (const Difference& difference : differences) out["differences"].push_back(differenceJson(difference));
    // By default dump throws on text that is not valid UTF-8, which a path or a setting may hold.
    // The replace handler prints a replacement character there instead.
    std::printf("%s\n", out.dump(2, ' ', false, Json::error_handler_t::replace).c_str());
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

// A record only one file has: its key in that file (A or B) and its values.
void printRecord(const Difference& d, char sign, Paint colour) {
    // The sign decides which side is named: '-' takes keyA and "A", any other sign keyB and "B".
    const bool inA = sign == '-';
    std::printf("%s\n", paint(std::string(1, sign) + " " + d.key + "  (" + (inA ? d.keyA : d.keyB) + " in " +
                                  (inA ? "A" : "B") + ")", colour).c_str());
    for (const Difference::Field& field : d.fields)
        std::printf("%s\n", paint("    " + field.key.substr(field.key[0] == '.' ? 1 : 0) + " = " +
                                      shown(field.type, field.value), colour).c_str());
}

// Starts with two heading lines in the style of a unified diff, then gives each difference its own
// form. The last branch takes whatever is not changed, removed or added, which is the moved lists.
void printHuman(const DiffOptions& options, const std::vector<Difference>& differences) {
    std::printf("%s\n%s\n", paint("--- " + options.a, Paint::HEADING).c_str(),
                paint("+++ " + options.b, Paint::HEADING).c_str());
    for (const Difference& d : differences) {
        if (d.kind == Difference::CHANGED)
            std::printf("%s: %s -> %s\n", paint(d.key, Paint::KEY).c_str(), paint(shown(d.type, d.valueA), Paint::OLD).c_str(),
                        paint(shown(d.type, d.valueB), Paint::NEW).c_str());
        else if (d.kind == Difference::REMOVED)
            printRecord(d, '-', Paint::OLD);
        else if (d.kind == Difference::ADDED)
            printRecord(d, '+', Paint::NEW);
        else
            std::printf("%s: the records come in another order: %s -> %s\n", paint(d.key, Paint::KEY).c_str(),
                        paint(joined(d.orderA), Paint::OLD).c_str(), paint(joined(d.orderB), Paint::NEW).c_str());
    }
}

// Returns EXIT_FAILED for files that differ, which is a result here and not an error; errors
// return EXIT_USAGE.
int runDiff(const GlobalOptions& global, const DiffOptions& options) {
    if (global.file) {
        printError("", "diff compares the two files it is given; --file does not apply to it");
        return EXIT_USAGE;
    }
    Failure failure;
    std::unique_ptr<Session> a = Session::openForReading(options.a, failure);
    // B is opened only once A is, so failure still describes A when A could not be opened.
    std::unique_ptr<Session> b = a ? Session::openForReading(options.b, failure) : nullptr;
    if (!a || !b) {
        printError(failure);
        return EXIT_USAGE;  // as diff(1): trouble is 2
    }
    // The sessions are declared before the keys taken from their settings, and so are destroyed
    // after them.
    SettingsKeys keysA(a->settings()), keysB(b->settings());
    const std::vector<Difference> differences = compareSettings(keysA, keysB);
    // With --json a document is always printed, while the readable form prints nothing for equal
    // settings, not even the headings.
    if (options.json) printJson(options, differences);
    else if (!differences.empty()) printHuman(options, differences);
    return differences.empty() ? EXIT_OK : EXIT_FAILED;
}

}  // namespace

Command addDiffCommand(CLI::App& app, const GlobalOptions& global) {
    // CLI11 keeps references to these fields, and the returned function holds a copy of the shared
    // pointer, so they live on after this function returns. global is captured by reference and
    // must outlive the command.
    auto options = std::make_shared<DiffOptions>();
    CLI::App* command = app.add_subcommand("diff", "Show what differs between the settings of two files");
    command->footer(wrapped(
        "Compares the settings of two files key by key, as the library reads them (a value the file lacks counts "
        "as its default): each changed value as `key: old -> new`, each record that only one file has with its "
        "values (- for A, + for B), and lists whose records come in another order. Records are matched by their "
        "record key, not by their place: a display by its id (display.display[id=2]), a tracker device by its "
        "name, a device's target by its type; the two plug-in slots of a device by their place. Prints nothing "
        "when the settings are the same. Exit code 0 when the same, 1 when they differ, 2 for an error (a file "
        "that does not load), as diff(1). Writes nothing."));
    command->add_option("A", options->a, "The first settings file")->required()->type_name("FILE");
    command->add_option("B", options->b, "The second settings file")->required()->type_name("FILE");
    command->add_flag("--json", options->json, "Print the differences as one JSON document");
    return {command, [&global, options] { return runDiff(global, *options); }};
}

}  // namespace tool
