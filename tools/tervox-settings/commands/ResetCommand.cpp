// reset: a value, a record, a list or a whole section back to its defaults.
#include "commands/Command.h"
#include "output/Report.h"
#include "session/Change.h"
#include "session/KeyArguments.h"

namespace tool {

namespace {

struct ResetOptions {
    std::string key;
    bool force = false;
    bool dryRun = false;
};

// Counts the differences of one kind; an empty list gives 0.
std::size_t countOf(const std::vector<Difference>& differences, Difference::Kind kind) {
    std::size_t count = 0;
    for (const Difference& d : differences) count += d.kind == kind ? 1 : 0;
    return count;
}

// What needs --force: a whole section or list put back, or records removed with the rest
// (a value alone never: a record whose key it puts back is the same record).
std::string needsForce(const std::string& key, SettingsKeys::KeyKind kind, const std::vector<Difference>& differences) {
    // An empty text lets the reset go ahead without --force.
    if (kind == SettingsKeys::KEY_KIND_VALUE) return "";
    const std::size_t removed = countOf(differences, Difference::REMOVED);
    // Empty for no removals, otherwise "removes 1 record" or "removes 3 records"; the texts below
    // add it only when it says something.
    const std::string records = removed == 0 ? "" : "removes " + std::to_string(removed) + (removed == 1 ? " record" : " records");
    // A list needs --force even when no record would go, because the text is never empty here.
    if (kind == SettingsKeys::KEY_KIND_LIST) return "empties the list " + key + (records.empty() ? "" : ": it " + records);
    // A section is a group at the top level, so its key has neither a dot nor a bracket: user is
    // one, user.buttonmap and tracker.device[0] are not.
    if (kind == SettingsKeys::KEY_KIND_GROUP && key.find_first_of(".[") == std::string::npos)
        return "puts back every value of the " + key + " section" + (records.empty() ? "" : " and " + records);
    // What is left, such as a smaller group or a record, needs --force only when records go with
    // it. Resetting a device that holds 2 targets gives "removes 2 records" if both are removed.
    return records;
}

// Returns the exit code of changeKeys as it is and prints no message of its own on success. An
// unknown key is turned away before a file is opened.
int runReset(const GlobalOptions& global, const ResetOptions& options) {
    if (!isKnownKey(options.key)) return EXIT_USAGE;
    // A placeholder until the edit has looked the key up in the opened settings; whether a key
    // names a value, a group or a list is asked of the key model there.
    SettingsKeys::KeyKind kind = SettingsKeys::KEY_KIND_NONE;
    ChangeOptions change;
    change.dryRun = options.dryRun;
    change.force = options.force;
    // Takes kind by reference: a copy made here would still be KEY_KIND_NONE, and the checks for
    // values and lists would never match.
    change.needsForce = [&](const std::vector<Difference>& differences) { return needsForce(options.key, kind, differences); };
    return changeKeys(global.file, [&](SettingsKeys& keys) {
        // Looked up before the reset, while the records that the key may name are still there.
        kind = keys.getKind(options.key.c_str());
        return keys.reset(options.key.c_str());
    }, change);
}

}  // namespace

// The parse fills the shared options after this call returns; the returned function keeps them
// alive and needs the global options to live as long as it does.
Run defineReset(Arguments& arguments, const GlobalOptions& global) {
    auto options = std::make_shared<ResetOptions>();
    arguments.about("Puts the default back (`describe KEY` shows it) and saves. KEY is a value (user.ipd), a group (user.buttonmap: every value in it), a record (tracker.device[0] or tracker.device[name=\"Room tracker\"]: every field but its name), a list (display.display: emptied) or a whole section (calibration; lists in it are emptied). A reset of a list or a section, and one that removes records, is refused without --force, saying what it would remove; --dry-run prints the change as diff prints it. The accepted display identities are never written by the library and are left alone.");
    arguments.required("KEY", options->key, "The key, group, record, list or section");
    arguments.flag("--force", options->force, "Reset a whole list or section, or remove records");
    arguments.flag("--dry-run", options->dryRun, "Print the change as diff prints it; write nothing");
    return [&global, options] { return runReset(global, *options); };
}

}  // namespace tool
