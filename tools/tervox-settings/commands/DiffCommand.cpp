// diff: what differs between the settings of two files, key by key, as diff(1) reports
// files: exit code 0 when they hold the same settings, 1 when they differ, 2 for errors.
#include <cstdio>

#include "commands/Command.h"
#include "json/Json.h"
#include "output/Colour.h"
#include "output/Listing.h"
#include "output/Report.h"
#include "session/Comparison.h"
#include "session/Session.h"

namespace tool {

namespace {

struct DiffOptions {
    std::string a, b;
    bool json = false;
};

// The two files' keys, to print each value in its file's form.
struct Sides {
    SettingsKeys& a;
    SettingsKeys& b;
};

// Every value of a record only one file has, by its key below the record ("name",
// "target[0].position").
Json recordJson(SettingsKeys& keys, const std::string& record, const std::vector<std::string>& fields) {
    Json out = Json::object();
    for (const std::string& field : fields) out[field.substr(field[0] == '.' ? 1 : 0)] = valueJson(keys, record + field);
    return out;
}

Json differenceJson(Sides sides, const Difference& d) {
    static const char* const KINDS[] = {"changed", "removed", "added", "moved"};
    Json out = {{"change", KINDS[d.kind]}, {"key", d.key}};
    if (!d.keyA.empty()) out["a_key"] = d.keyA;
    if (!d.keyB.empty()) out["b_key"] = d.keyB;
    switch (d.kind) {
    case Difference::CHANGED:
        out["a"] = valueJson(sides.a, d.keyA);
        out["b"] = valueJson(sides.b, d.keyB);
        break;
    case Difference::REMOVED: out["a"] = recordJson(sides.a, d.keyA, d.fields); break;
    case Difference::ADDED: out["b"] = recordJson(sides.b, d.keyB, d.fields); break;
    case Difference::MOVED:
        out["a"] = d.orderA;
        out["b"] = d.orderB;
        break;
    }
    return out;
}

void printJson(Sides sides, const DiffOptions& options, const std::vector<Difference>& differences) {
    Json out = {{"a", options.a}, {"b", options.b}, {"same", differences.empty()}, {"differences", Json::array()}};
    for (const Difference& difference : differences) out["differences"].push_back(differenceJson(sides, difference));
    std::printf("%s\n", dumpJson(out).c_str());
}

// A record only one file has: its key in that file (A or B) and its values.
void printRecord(SettingsKeys& keys, const Difference& d, char sign, Paint colour) {
    const std::string& record = sign == '-' ? d.keyA : d.keyB;
    std::printf("%s\n", paint(std::string(1, sign) + " " + d.key + "  (" + record + " in " + (sign == '-' ? "A" : "B") +
                                  ")", colour).c_str());
    for (const std::string& field : d.fields)
        std::printf("%s\n", paint("    " + field.substr(field[0] == '.' ? 1 : 0) + " = " + shownValue(keys, record + field),
                                   colour).c_str());
}

void printHuman(Sides sides, const DiffOptions& options, const std::vector<Difference>& differences) {
    std::printf("%s\n%s\n", paint("--- " + options.a, Paint::HEADING).c_str(),
                paint("+++ " + options.b, Paint::HEADING).c_str());
    for (const Difference& d : differences) {
        if (d.kind == Difference::CHANGED)
            std::printf("%s\n", changeLine(d.key, shownValue(sides.a, d.keyA), shownValue(sides.b, d.keyB)).c_str());
        else if (d.kind == Difference::REMOVED)
            printRecord(sides.a, d, '-', Paint::OLD);
        else if (d.kind == Difference::ADDED)
            printRecord(sides.b, d, '+', Paint::NEW);
        else
            std::printf("%s: the records come in another order: %s -> %s\n", paint(d.key, Paint::KEY).c_str(),
                        paint(joined(d.orderA), Paint::OLD).c_str(), paint(joined(d.orderB), Paint::NEW).c_str());
    }
}

int runDiff(const GlobalOptions& global, const DiffOptions& options) {
    if (global.file) {
        printError("", "diff compares the two files it is given; --file does not apply to it");
        return EXIT_USAGE;
    }
    Failure failure;
    std::unique_ptr<Session> a = Session::openForReading(options.a, failure);
    std::unique_ptr<Session> b = a ? Session::openForReading(options.b, failure) : nullptr;
    if (!a || !b) {
        printError(failure);
        return EXIT_USAGE;  // as diff(1): trouble is 2
    }
    const Sides sides{a->keys(), b->keys()};
    const std::vector<Difference> differences = compareSettings(sides.a, sides.b);
    if (options.json) printJson(sides, options, differences);
    else if (!differences.empty()) printHuman(sides, options, differences);
    return differences.empty() ? EXIT_OK : EXIT_FAILED;
}

}  // namespace

Run defineDiff(Arguments& arguments, const GlobalOptions& global) {
    auto options = std::make_shared<DiffOptions>();
    arguments.about(
        "Compares the settings of two files key by key, as the library reads them (a value the file lacks counts "
        "as its default): each changed value as `key: old -> new`, each record that only one file has with its "
        "values (- for A, + for B), and lists whose records come in another order. Records are matched by their "
        "record key, not by their place: a display by its id (display.display[id=2]), a tracker device by its "
        "name, a device's target by its type; the two plug-in slots of a device by their place. Prints nothing "
        "when the settings are the same. Exit code 0 when the same, 1 when they differ, 2 for an error (a file "
        "that does not load), as diff(1). Writes nothing.");
    arguments.required("A", options->a, "The first settings file", "FILE");
    arguments.required("B", options->b, "The second settings file", "FILE");
    arguments.flag("--json", options->json, "Print the differences as one JSON document");
    return [&global, options] { return runDiff(global, *options); };
}

}  // namespace tool
