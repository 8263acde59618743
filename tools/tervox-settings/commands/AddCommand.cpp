// add: a record appended to a list.
#include <cstdio>

#include "commands/Command.h"
#include "output/Listing.h"
#include "output/Report.h"
#include "session/Change.h"
#include "session/KeyArguments.h"

namespace tool {

namespace {

// An empty key means that the command line gave no KEY, or an empty one; isNewKey then compares
// the key field's default instead.
struct AddOptions {
    std::string list;
    std::string key;
    bool dryRun = false;
};

// A list whose records the library finds by their key takes no second record with a
// key already in it (that one would never be found): false after saying so.
bool isNewKey(Session& session, const std::string& list, const std::string& key) {
    // The reference belongs to the session, so the session must outlive every use of it here.
    SettingsKeys& keys = session.keys();
    const SettingsKeys::ListDescription* d = keys.describeList(list.c_str());
    // A list that is not described, or whose records may share a key, passes here, which leaves
    // the decision to addRecord.
    if (!d || !d->uniqueKey) return true;
    // With the pattern display.display and the record key id this gives display.display[N].id, the
    // name under which the key field itself is described.
    const std::string field = SettingsKeys::getPattern(list.c_str()) + "[N]." + d->recordKey;
    const SettingsKeys::Description* keyField = keys.describe(field.c_str());
    const bool text = keyField && keyField->type == SettingsKeys::VALUE_TYPE_TEXT;
    // A record added without a key gets the field's default, so that default is what could collide
    // with an existing record.
    const std::string written = key.empty() && keyField ? keyField->defaultValue : key;
    std::string existing;
    // Looks the key up as a selector, e.g. display.display[id=3]; a text key is quoted first, as
    // in tracker.device[name="Room tracker"]. A failed lookup means that no record has the key,
    // and so the new one may be added. On success existing holds the record's key for the message.
    if (!keys.getIndexedKey((list + "[" + d->recordKey + "=" + (text ? SettingsKeys::quote(written.c_str()) : written) + "]").c_str(),
                            existing))
        return true;
    printError(session.path(), list + ": " + existing + " already has the " + d->recordKey + " " +
                                   (text ? SettingsKeys::quote(written.c_str()) : written) +
                                   "; the library finds records by it, so a second one would never be found; nothing written");
    return false;
}

// Checks the arguments first, so that a usage error opens no file, and then hands the change to
// applyChange as a function that works on the session it is given.
int runAdd(const GlobalOptions& global, const AddOptions& options) {
    // Filled by addRecord from inside the lambda, which captures it by reference, and read again
    // for the message after applyChange returns.
    unsigned int index = 0;
    std::string key;
    if (!isKnownKey(options.list) || !argumentValue(options.list, options.key, key)) return EXIT_USAGE;
    ChangeOptions change;
    change.dryRun = options.dryRun;
    // Both returns must have the same type for the lambda's result to be deduced, hence the int()
    // around the exit codes.
    const int result = applyChange(global.file, [&](Session& session, bool) {
        if (!isNewKey(session, options.list, key)) return int(EXIT_FAILED);
        return session.keys().addRecord(options.list.c_str(), key.c_str(), &index) ? int(EXIT_OK) : refused(session);
    }, change);
    // Printed only after a successful change that was not a dry run, when index holds the new
    // record's place.
    if (result == EXIT_OK && !options.dryRun) std::printf("Added %s[%u].\n", options.list.c_str(), index);
    return result;
}

}  // namespace

Run defineAdd(Arguments& arguments, const GlobalOptions& global) {
    auto options = std::make_shared<AddOptions>();
    arguments.about("Appends a new record to LIST, its key field set to KEY and every other field at its default, saves, and prints the new record's key. The key field is the display's id (add display.display 3), the device's name (add tracker.device \"Room tracker\") or the target's type (add tracker.device[0].target HEAD). A key already in use is refused where the library finds records by it (a display's id, a device's name). The plug-in slots are fixed, and the accepted identities are never written. --dry-run prints the change as diff prints it.");
    arguments.required("LIST", options->list, "The list, e.g. display.display");
    arguments.optional("KEY", options->key, "The new record's key (its id, name or type)");
    arguments.flag("--dry-run", options->dryRun, "Print the change as diff prints it; write nothing");
    return [&global, options] { return runAdd(global, *options); };
}

}  // namespace tool
