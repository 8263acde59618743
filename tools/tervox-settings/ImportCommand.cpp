// import: a JSON document of the show --json form, applied through the setters and list
// operations; each section that changed is saved.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Commands.h"
#include "Json.h"
#include "Report.h"

namespace tool {

namespace {

struct ImportOptions {
    std::string input;  // a file, or "-" for standard input
};

// Reads the whole input before parsing it. On failure it returns false with reason set; empty
// input also ends there, since the parser rejects it.
bool readJson(const std::string& input, Json& document, std::string& reason) {
    std::ostringstream bytes;
    if (input == "-") {
        bytes << std::cin.rdbuf();
    } else {
        // Binary mode hands the bytes to the parser as they are, without line end translation.
        std::ifstream in(input, std::ios::binary);
        if (!in) {
            reason = "cannot open the file";
            return false;
        }
        bytes << in.rdbuf();
    }
    try {
        document = Json::parse(bytes.str());
    } catch (const Json::parse_error& error) {
        // "[json.exception.parse_error.101] parse error at line 1, ...": keep what follows
        const std::string what = error.what();
        // When the marker is not found, the whole message is kept.
        const std::size_t start = what.find("] ");
        reason = "not JSON: " + (start == std::string::npos ? what : what.substr(start + 2));
        return false;
    }
    return true;
}

// The names used in messages about saving. The switch has no default, so a compiler can warn when
// a new Part has no case here.
const char* partName(Part part) {
    switch (part) {
        case Part::ROOT: return "settings";
        case Part::CALIBRATION: return "calibration";
        case Part::CONTROL_PANEL: return "controlpanel";
        case Part::DISPLAY: return "display";
        case Part::TRACKER: return "tracker";
        case Part::USER: return "user";
    }
    return "?";
}

// The root values have a save call of their own; the other parts go through save with their
// section type. A false result makes runImport stop.
bool savePart(Session& session, Part part) {
    switch (part) {
        case Part::ROOT: return session.saveRoot();
        case Part::CALIBRATION: return session.save(SettingsBase::TYPE_CALIBRATION);
        case Part::CONTROL_PANEL: return session.save(SettingsBase::TYPE_CONTROL_PANEL);
        case Part::DISPLAY: return session.save(SettingsBase::TYPE_DISPLAY);
        case Part::TRACKER: return session.save(SettingsBase::TYPE_TRACKER);
        case Part::USER: return session.save(SettingsBase::TYPE_USER);
    }
    return false;
}

// Applies the document; returns the parts whose values it changed, or false after
// printing every error.
bool apply(Session& session, const Json& document, const std::string& input, std::vector<Part>& changed) {
    // Exports every part before the import, to compare with afterwards. A part counts as changed
    // by its values, so setting a value to what it already was does not cause a save.
    std::vector<Json> before;
    for (const Part part : ALL_PARTS) before.push_back(exportPart(session, part));
    std::vector<JsonProblem> errors, warnings;
    importJson(session, document, errors, warnings);
    for (const JsonProblem& error : errors) printError(input, (error.path.empty() ? "/" : error.path) + ": " + error.reason);
    // The session may now hold part of the document, so the caller must drop it without saving.
    // changed is left as it was.
    if (!errors.empty()) return false;
    for (const JsonProblem& warning : warnings) printNote(input + ": " + warning.path + ": " + warning.reason);
    // runImport passes the same vector to both runs, so the trial's result has to go first.
    changed.clear();
    std::size_t index = 0;
    // before was filled in the order of ALL_PARTS, so index must advance for each part, changed or
    // not.
    for (const Part part : ALL_PARTS)
        if (exportPart(session, part) != before[index++]) changed.push_back(part);
    return true;
}

int runImport(const GlobalOptions& global, const ImportOptions& options) {
    Json document;
    std::string reason;
    if (!readJson(options.input, document, reason)) {
        printError(options.input, reason);
        return EXIT_FAILED;
    }
    // First on a session that writes nothing: any error leaves every file as it was.
    Failure failure;
    std::unique_ptr<Session> trial = Session::openExistingForReading(global.file, failure);
    if (!trial) {
        printError(failure);
        return EXIT_FAILED;
    }
    std::vector<Part> changed;
    if (!apply(*trial, document, options.input, changed)) {
        printError(trial->path(), "nothing written");
        return EXIT_FAILED;
    }
    // Ends before any session is opened for writing.
    if (changed.empty()) {
        std::printf("Nothing to change in %s.\n", trial->path().c_str());
        return EXIT_OK;
    }
    // Closes the trial session before the one for writing is opened.
    trial.reset();

    std::unique_ptr<Session> session = Session::openForWriting(global.file, failure);
    if (!session) {
        printError(failure);
        return EXIT_FAILED;
    }
    // The new session has none of the trial's changes, so the document is applied again. Its
    // errors and its list of changed parts count from here, not those of the trial.
    if (!apply(*session, document, options.input, changed)) {
        printError(session->path(), "nothing written");
        return EXIT_FAILED;
    }
    std::string saved;
    // Parts are saved one at a time, and the first failure ends the loop without undoing earlier
    // saves. The error therefore lists them: if user fails after two others, it says "saving user;
    // saved before: calibration, display".
    for (const Part part : changed) {
        if (!savePart(*session, part)) {
            printError(session->documentPath(),
                       session->saveFailure() + " (saving " + partName(part) +
                           (saved.empty() ? "; nothing written)" : "; saved before: " + saved + ")"));
            return EXIT_FAILED;
        }
        saved += (saved.empty() ? "" : ", ") + std::string(partName(part));
    }
    std::printf("Saved %s to %s.\n", saved.c_str(), session->documentPath().c_str());
    return EXIT_OK;
}

}  // namespace

Command addImportCommand(CLI::App& app, const GlobalOptions& global) {
    // Held by the returned function too, so the input path is still there when the command runs.
    auto options = std::make_shared<ImportOptions>();
    CLI::App* command = app.add_subcommand("import", "Apply a JSON document of the show --json form");
    command->footer(wrapped("Applies a JSON document of the form `show --json` prints, through the library's setters and list operations, and saves each section that changed. Values left out stay as they are; a list given (displays, tracker devices, default targets) replaces the whole list. Unknown keys and wrongly typed values are errors, reported with their JSON path; on any error nothing is written."));
    command->add_option("FILE", options->input, "The JSON file, or - for standard input")->required();
    return {command, [&global, options] { return runImport(global, *options); }};
}

}  // namespace tool
