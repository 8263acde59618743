// edit: the settings file in the user's editor, as git config --edit and visudo do: a
// copy is edited, checked when the editor ends, and what the edit changed is merged into
// the file as it is then, under its lock, through the key model (EditMerge.h). An edit
// that does not check is refused with the reason and kept for another try.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>

#include <tervox/Settings.h>

#include "commands/Command.h"
#include "output/Report.h"
#include "session/Change.h"
#include "session/EditMerge.h"
#include "shell/Editor.h"
#include "shell/Terminal.h"

namespace tool {

namespace {

struct EditOptions {
    std::string resume;  // --resume FILE: an edit kept earlier
    bool force = false;
    bool dryRun = false;
};

// The copy as it was before the edit, beside the edit.
std::string originalOf(const std::string& edit) { return edit + ".orig"; }

bool readBytes(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

// The copy to edit: a kept edit, or a new copy of the file (--file, or the one a host
// loads) beside the original bytes. Empty after saying why, with the exit code in `code`.
std::string startEdit(const GlobalOptions& global, const EditOptions& options, int& code) {
    std::string bytes;
    if (!options.resume.empty()) {
        if (readBytes(options.resume, bytes) && readBytes(originalOf(options.resume), bytes)) return options.resume;
        printError(options.resume, "is no edit that tervox-settings edit kept (its " + originalOf(options.resume) +
                                       " is missing)");
        code = EXIT_USAGE;
        return "";
    }
    Failure failure;
    std::unique_ptr<Session> copy = Session::openCopy(global.file, failure);
    const std::string edit = copy ? copy->keepCopy() : "";
    if (!copy) {
        printError(failure);
        code = failure.code;
    } else if (!readBytes(edit, bytes) || !writeBytes(originalOf(edit), bytes)) {
        printError(edit, "cannot keep the file's copy for the edit");
        removeFolderOf(edit);
        code = EXIT_UNWRITABLE;
        return "";
    }
    return edit;
}

// The problems of the edited copy that the copy before the edit did not have; each said
// as check says it. False when there is one that --force does not take (an error).
bool checkNewProblems(SettingsKeys& before, SettingsKeys& after, const std::string& edit, bool force) {
    std::map<std::string, int> had;
    for (const SettingsKeys::Problem& problem : before.findProblems()) ++had[problem.key + "\n" + problem.message];
    bool ok = true;
    for (const SettingsKeys::Problem& problem : after.findProblems()) {
        if (had[problem.key + "\n" + problem.message]-- > 0) continue;
        const bool warning = problem.severity == SettingsKeys::SEVERITY_WARNING;
        printError(edit + ":" + std::to_string(problem.line) + ":" + std::to_string(problem.column),
                   (problem.key.empty() ? "" : problem.key + ": ") + (warning ? "warning: " : "") + problem.message);
        ok = ok && warning && force;
    }
    return ok;
}

// Checks the edit and merges it into the file; the exit code.
int merge(const GlobalOptions& global, const EditOptions& options, const std::string& edit) {
    Failure failure;
    std::unique_ptr<Session> before = Session::openForReading(originalOf(edit), failure);
    std::unique_ptr<Session> after = before ? Session::openForReading(edit, failure) : nullptr;
    if (!after) {
        printError(failure.file, "the edit does not load: " + failure.reason);
        return EXIT_FAILED;
    }
    if (!checkNewProblems(before->keys(), after->keys(), edit, options.force)) {
        printError(edit, "the edit has problems the file did not have (--force takes one that has warnings only)");
        return EXIT_FAILED;
    }
    const std::vector<Difference> differences = compareSettings(before->keys(), after->keys());
    ChangeOptions change;
    change.dryRun = options.dryRun;
    std::string saved;
    const int code = applyChange(global.file, [&](Session& session, bool) {
        std::string why;
        if (mergeEdit(session.keys(), after->keys(), differences, options.force, why)) return int(EXIT_OK);
        if (why.empty()) return refused(session);
        printError(edit, why);
        return int(EXIT_FAILED);
    }, change, &saved);
    if (code == EXIT_OK && !saved.empty()) std::printf("Saved %s.\n", saved.c_str());
    return code;
}

// Whether the person at the terminal wants to edit the refused copy again.
bool editAgain() {
    if (!isColourTerminal(0) && !isColourTerminal(2)) return false;
    std::fputs("Edit it again? [Y/n] ", stderr);
    std::string answer;
    if (!std::getline(std::cin, answer)) return false;
    return answer.empty() || answer[0] == 'y' || answer[0] == 'Y';
}

int runEdit(const GlobalOptions& global, const EditOptions& options) {
    int code = EXIT_OK;
    const std::string edit = startEdit(global, options, code);
    if (edit.empty()) return code;
    for (;;) {
        std::string why, now, was;
        if (!runEditor(editorCommand(), edit, why)) {
            printError("", "the editor " + editorCommand() + " did not end well: " + why);
            code = EXIT_FAILED;
        } else if (readBytes(edit, now) && readBytes(originalOf(edit), was) && now == was) {
            printNote("the edit changes nothing; nothing written");
            removeFolderOf(edit);
            return EXIT_OK;
        } else {
            code = merge(global, options, edit);
        }
        if (code == EXIT_OK && !options.dryRun) {
            removeFolderOf(edit);
            return code;
        }
        if (code == EXIT_OK || !editAgain()) break;
    }
    printNote("the edit is kept in " + edit + ": tervox-settings " + (global.file ? "--file " + *global.file + " " : "") +
              "edit --resume " + edit + " opens it again");
    return code;
}

}  // namespace

Run defineEdit(Arguments& arguments, const GlobalOptions& global) {
    auto options = std::make_shared<EditOptions>();
    arguments.about("Opens a copy of the settings file (--file, or the one a host loads) in $VISUAL, else $EDITOR, else vi. When the editor ends, the copy is checked: it must load, have no problem that check would report and the file did not have, and every value it changes must be one set takes. Then what the edit changed - values, records added and removed - is merged into the file as it is then, under its lock, so that what other programs saved meanwhile stays; elements no section reads and comments of the edit are not carried over. An edit that does not check is refused with the reason, and kept: at a terminal the tool asks to edit it again, and `edit --resume FILE` opens it later. --force takes values outside the plausible range and new problems that are warnings; --dry-run prints the change as diff prints it and keeps the edit.");
    arguments.option("--resume", options->resume, "Open an edit that was kept, instead of a new copy", "FILE");
    arguments.flag("--force", options->force, "Take implausible values, and new warnings");
    arguments.flag("--dry-run", options->dryRun, "Print the change as diff prints it; write nothing");
    return [&global, options] { return runEdit(global, *options); };
}

}  // namespace tool
