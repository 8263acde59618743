// import: a JSON document of the show --json form, merged into the file through the key
// model and saved.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "commands/Command.h"
#include "json/Json.h"
#include "output/Report.h"
#include "session/Change.h"

namespace tool {

namespace {

// The two flags meet in the import: replace widens what the import may touch, while force both
// admits implausible values and confirms the resets and removals that replace brings.
struct ImportOptions {
    std::string input;  // a file, or "-" for standard input
    bool replace = false;
    bool force = false;
    bool dryRun = false;
};

// Reads the whole input into memory before anything is parsed. It returns false just when a named
// file cannot be opened, and then leaves bytes as they were; an empty input counts as read and is
// left for the parser to judge.
bool readInput(const std::string& input, std::string& bytes) {
    std::ostringstream text;
    if (input == "-") {
        text << std::cin.rdbuf();
    } else {
        // Binary mode keeps line ends and other bytes as the file has them, with no translation on
        // Windows.
        std::ifstream in(input, std::ios::binary);
        if (!in) return false;
        text << in.rdbuf();
    }
    bytes = text.str();
    return true;
}

// The singular is for exactly 1: counted(1, "value", "values") gives "1 value", and 0 gives "0
// values".
std::string counted(unsigned int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// With --replace: what the document leaves out and the import resets or removes (the
// records as the change shows them: a record with those it holds counts once).
std::string replaced(const ImportOutcome& outcome, const std::vector<Difference>& differences) {
    // An empty text means that nothing here has to be confirmed with --force.
    if (outcome.resets == 0 && outcome.removals == 0) return "";
    unsigned int removed = 0;
    // The removed records are counted from the differences, not taken from outcome.removals, which
    // serves only as a test for any removal. With 2 resets and 1 removed record the text is
    // "resets 2 values and removes 1 record that the document leaves out".
    for (const Difference& d : differences) removed += d.kind == Difference::REMOVED ? 1 : 0;
    std::string what;
    if (outcome.resets) what = "resets " + counted(outcome.resets, "value", "values");
    if (removed) what += (what.empty() ? "removes " : " and removes ") + counted(removed, "record", "records");
    return what + " that the document leaves out";
}

// Reads and parses the document before any settings are opened, so an unreadable or malformed
// input ends here with its own exit code. The merge itself runs inside applyChange, which gets the
// edit, the options and a place for the saved path.
int runImport(const GlobalOptions& global, const ImportOptions& options) {
    std::string bytes;
    if (!readInput(options.input, bytes)) {
        printError(options.input, "cannot open the file");
        return EXIT_UNREADABLE;
    }
    Json document;
    JsonProblem problem;
    if (!parseJson(bytes, document, problem)) {
        // A problem without a path concerns the document as a whole, so the reason then stands
        // alone, without a leading ": ".
        printError(options.input, problem.path.empty() ? problem.reason : problem.path + ": " + problem.reason);
        return EXIT_FAILED;
    }
    // These live outside the edit below because it can be run more than once: they carry over from
    // one run to the next, and on to the messages after it.
    bool warned = false;
    std::string path, saved;
    ImportOutcome trial;
    ChangeOptions change;
    change.dryRun = options.dryRun;
    change.force = options.force;
    // Holds trial by reference, not by value: it is still empty at this point and is filled by the
    // first run of the edit.
    change.needsForce = [&](const std::vector<Difference>& differences) { return replaced(trial, differences); };
    const int result = applyChange(global.file, [&](Session& session, bool first) {
        path = session.path();
        const ImportOutcome outcome = importJson(session.keys(), document, options.replace, options.force);
        // The first run's outcome is the one kept for the --force text; a later run must not
        // replace its counts.
        if (first) trial = outcome;
        for (const JsonProblem& error : outcome.errors) printError(options.input, error.path + ": " + error.reason);
        // Tested after the loop, so that one run names every error in the document and not just
        // the first.
        if (!outcome.errors.empty()) {
            printError(session.path(), "nothing written");
            return int(EXIT_FAILED);
        }
        for (const JsonProblem& warning : outcome.warnings)
            if (!warned) printNote(options.input + ": " + warning.path + ": " + warning.reason);
        // Set after the loop, not in it: the first run prints all its warnings and later runs
        // repeat none.
        warned = true;
        return int(EXIT_OK);
    }, change, &saved);
    // A refused or failed change, and a dry run, must not go on to the lines below, which report a
    // save.
    if (result != EXIT_OK || options.dryRun) return result;
    // An empty saved path after a successful run means that no save took place.
    if (saved.empty()) std::printf("Nothing to change in %s.\n", path.c_str());
    else std::printf("Saved %s.\n", saved.c_str());
    return EXIT_OK;
}

}  // namespace

// The returned function runs after the command line is parsed, so the options sit in a shared
// object that its copy of the pointer keeps alive. The global options are held by reference and
// must outlive it.
Run defineImport(Arguments& arguments, const GlobalOptions& global) {
    auto options = std::make_shared<ImportOptions>();
    arguments.about("Applies a JSON document of the form `show --json` prints and saves what changed. A partial document changes only what it names: the records of a list are matched with the file's by their key (a display's id, a device's name, a target's type, a plug-in's platform) and the others stay; a record that matches none is added. With --replace, what the document leaves out goes back to its default and the records it leaves out are removed: that needs --force, and without it the import says what it would reset and remove and writes nothing. An unknown key, a value of the wrong type and a value the library refuses (and, without --force, one outside the plausible range) are errors, each named by its JSON path, and nothing is written. Importing exactly what show --json printed changes nothing. --dry-run prints the change as diff prints it.");
    arguments.required("FILE", options->input, "The JSON file, or - for standard input");
    arguments.flag("--replace", options->replace, "Reset and remove what the document leaves out");
    arguments.flag("--force", options->force, "Store implausible values; with --replace, remove");
    arguments.flag("--dry-run", options->dryRun, "Print the change as diff prints it; write nothing");
    return [&global, options] { return runImport(global, *options); };
}

}  // namespace tool
