// diff: what differs between the settings of two files, key by key, as diff(1) reports
// files: exit code 0 when they hold the same settings, 1 when they differ, 2 for errors.
#include <cstdio>

#include "commands/Command.h"
#include "json/Json.h"
#include "output/Differences.h"
#include "output/Listing.h"
#include "output/Report.h"
#include "session/Comparison.h"
#include "session/Session.h"

namespace tool {

namespace {

// Compares two settings sessions and reports their differences as text or JSON, with the exit code
// telling whether there were any. openSides checks the arguments and opens both sides,
// compareSettings yields the differences, and one of the two printers reports them. A difference
// carries keys and not values, so the JSON functions read the values back from the sessions, which
// therefore stay open until the report is printed.
struct DiffOptions {
    std::string a, b;
    bool json = false;
    bool defaults = false;  // A is what a new file holds; B the file given, or the one a host loads
};

// Every value of a record only one file has, by its key below the record ("name",
// "target[0].position").
Json recordJson(SettingsKeys& keys, const std::string& record, const std::vector<std::string>& fields) {
    // The leading dot joins a field to its record but is no part of its name: ".name" is read as
    // record + ".name" and stored under "name".
    Json out = Json::object();
    for (const std::string& field : fields) out[field.substr(field[0] == '.' ? 1 : 0)] = valueJson(keys, record + field);
    return out;
}

Json differenceJson(Sides sides, const Difference& d) {
    // Indexed by d.kind, so the order must follow the enumerators of Difference.
    static const char* const KINDS[] = {"changed", "removed", "added", "moved"};
    Json out = {{"change", KINDS[d.kind]}, {"key", d.key}};
    // An empty key means the record has no place on that side, and the member is left out.
    if (!d.keyA.empty()) out["a_key"] = d.keyA;
    if (!d.keyB.empty()) out["b_key"] = d.keyB;
    switch (d.kind) {
    // Each side is read by its own key, since records are matched by record key and may have
    // different indexes in the two files.
    case Difference::CHANGED:
        out["a"] = valueJson(sides.a, d.keyA);
        out["b"] = valueJson(sides.b, d.keyB);
        break;
    case Difference::REMOVED: out["a"] = recordJson(sides.a, d.keyA, d.fields); break;
    case Difference::ADDED: out["b"] = recordJson(sides.b, d.keyB, d.fields); break;
    case Difference::MOVED:
        // For a moved entry a and b hold the order on each side, not values.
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

// The two sides: the files given; with --defaults, a new file's settings and the file
// given (or --file, or the one a host loads). Null after saying why; `code` says it.
bool openSides(const GlobalOptions& global, DiffOptions& options, std::unique_ptr<Session>& a,
               std::unique_ptr<Session>& b, int& code) {
    // Set for the early return below. It keeps this value on success too, so it means something
    // only when the result is false.
    code = EXIT_USAGE;
    // With --defaults a second file is refused, and so is naming the one file twice, by --file and
    // by A. Without it both A and B are needed and --file is refused: "diff x" fails because B is
    // empty.
    if (options.defaults ? !options.b.empty() || (global.file && !options.a.empty()) : options.b.empty() || global.file) {
        printError("", options.defaults ? "diff --defaults compares one file with the defaults (diff --defaults [FILE])"
                                        : "diff compares the two files it is given (diff A B), or one with the defaults "
                                          "(diff --defaults [FILE])");
        return false;
    }
    Failure failure;
    if (options.defaults) {
        // Taken before options.a is overwritten below. It stays empty when neither A nor --file is
        // given, which leaves the choice of file to the session.
        const std::optional<std::string> file = !options.a.empty() ? std::optional<std::string>(options.a) : global.file;
        a = Session::createNew("");
        b = Session::openExistingForReading(file, failure);
        // From here on a and b serve as the names of the sides in the report, so b becomes the
        // path really opened. b can still be null; the check below handles that.
        options.b = b ? b->path() : "";
        options.a = "defaults";
    } else {
        a = Session::openForReading(options.a, failure);
        // B is opened only if A was, so failure still tells why A did not open.
        b = a ? Session::openForReading(options.b, failure) : nullptr;
    }
    if (!a || !b) {
        printError(failure);
        code = failure.code;
        return false;
    }
    return true;
}

// Takes the options by value, because openSides rewrites the two names.
int runDiff(const GlobalOptions& global, DiffOptions options) {
    std::unique_ptr<Session> a, b;
    int code = EXIT_OK;
    if (!openSides(global, options, a, b, code)) return code;
    const Sides sides{a->keys(), b->keys()};
    const std::vector<Difference> differences = compareSettings(sides.a, sides.b);
    // JSON is printed even without differences, with "same" true; the text form then prints
    // nothing.
    if (options.json) printJson(sides, options, differences);
    else if (!differences.empty()) printDifferences(stdout, sides, differences, options.a, options.b);
    return differences.empty() ? EXIT_OK : EXIT_FAILED;
}

}  // namespace

Run defineDiff(Arguments& arguments, const GlobalOptions& global) {
    // Shared with the returned function, which reads it only after parsing has filled it.
    auto options = std::make_shared<DiffOptions>();
    arguments.about(
        "Compares the settings of two files key by key, as the library reads them (a value the file lacks counts "
        "as its default): each changed value as `key: old -> new`, each record that only one file has with its "
        "values (- for A, + for B), and lists whose records come in another order. Records are matched by their "
        "record key, not by their place: a display by its id (display.display[id=2]), a tracker device by its "
        "name, a device's target by its type; the two plug-in slots of a device by their place. Prints nothing "
        "when the settings are the same. With --defaults, compares the settings of a new file (tervox-settings "
        "init) with FILE, or with the file a host loads: what differs from the defaults. Exit code 0 when the "
        "same, 1 when they differ, 2 or more for an error (4: a file that does not load), as diff(1) says it. "
        "Writes nothing.");
    arguments.optional("A", options->a, "The first file (with --defaults, the file)", "FILE");
    arguments.optional("B", options->b, "The second settings file", "FILE");
    arguments.flag("--json", options->json, "Print the differences as one JSON document");
    arguments.flag("--defaults", options->defaults, "Compare one file with the defaults");
    return [&global, options] { return runDiff(global, *options); };
}

}  // namespace tool
