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

struct ImportOptions {
    std::string input;  // a file, or "-" for standard input
    bool replace = false;
    bool force = false;
};

bool readInput(const std::string& input, std::string& bytes) {
    std::ostringstream text;
    if (input == "-") {
        text << std::cin.rdbuf();
    } else {
        std::ifstream in(input, std::ios::binary);
        if (!in) return false;
        text << in.rdbuf();
    }
    bytes = text.str();
    return true;
}

int runImport(const GlobalOptions& global, const ImportOptions& options) {
    std::string bytes;
    if (!readInput(options.input, bytes)) {
        printError(options.input, "cannot open the file");
        return EXIT_FAILED;
    }
    Json document;
    JsonProblem problem;
    if (!parseJson(bytes, document, problem)) {
        printError(options.input, problem.path.empty() ? problem.reason : problem.path + ": " + problem.reason);
        return EXIT_FAILED;
    }
    bool warned = false;
    std::string path;
    std::string saved;
    const int result = applyChange(global.file, [&](Session& session, bool) {
        path = session.path();
        const ImportOutcome outcome = importJson(session.keys(), document, options.replace, options.force);
        for (const JsonProblem& error : outcome.errors) printError(options.input, error.path + ": " + error.reason);
        if (!outcome.errors.empty()) {
            printError(session.path(), "nothing written");
            return false;
        }
        for (const JsonProblem& warning : outcome.warnings) {
            if (!warned) printNote(options.input + ": " + warning.path + ": " + warning.reason);
        }
        warned = true;
        return true;
    }, &saved);
    if (result != EXIT_OK) return result;
    if (saved.empty()) std::printf("Nothing to change in %s.\n", path.c_str());
    else std::printf("Saved %s.\n", saved.c_str());
    return EXIT_OK;
}

}  // namespace

Run defineImport(Arguments& arguments, const GlobalOptions& global) {
    auto options = std::make_shared<ImportOptions>();
    arguments.about("Applies a JSON document of the form `show --json` prints and saves what changed. A partial document changes only what it names: the records of a list are matched with the file's by their key (a display's id, a device's name, a target's type, a plug-in's platform) and the others stay; a record that matches none is added. With --replace, what the document leaves out goes back to its default and the records it leaves out are removed. An unknown key, a value of the wrong type and a value the library refuses (and, without --force, one outside the plausible range) are errors, each named by its JSON path, and nothing is written. Importing exactly what show --json printed changes nothing.");
    arguments.required("FILE", options->input, "The JSON file, or - for standard input");
    arguments.flag("--replace", options->replace, "What the document leaves out is reset or removed");
    arguments.flag("--force", options->force, "Store values outside the plausible range");
    return [&global, options] { return runImport(global, *options); };
}

}  // namespace tool
