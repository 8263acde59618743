// set: one value through its section's setter and that section's save().
#include <cstdio>

#include "Commands.h"
#include "KeyTable.h"
#include "Report.h"

namespace tool {

namespace {

// The parser fills both strings through references, so one SetOptions has to stay in place from
// addSetCommand until runSet reads it.
struct SetOptions {
    std::string key;
    std::string value;
};

// Root values belong to no section, so key.root is tested first and key.section counts only when
// it is false.
bool saveKey(Session& session, const Key& key) { return key.root ? session.saveRoot() : session.save(key.section); }

// Runs the same setter twice: first on a session that cannot write, then on the one that is saved.
// An unknown key ends with EXIT_USAGE before any file is opened; every later failure gives
// EXIT_FAILED.
int runSet(const GlobalOptions& global, const SetOptions& options) {
    const Key* key = findKey(options.key);
    if (!key) {
        printError("", options.key + " is not a key that set changes (tervox-settings keys lists them; "
                                     "lists are changed with import)");
        return EXIT_USAGE;
    }
    // The value is tried on a session that writes nothing, so that a refused value leaves
    // every file as it was, also the copy a host's walk might make.
    Failure failure;
    // A session holding only defaults would accept the value with no file to save it in, so the
    // call that fails without a file is used.
    std::unique_ptr<Session> trial = Session::openExistingForReading(global.file, failure);
    if (!trial) {
        printError(failure);
        return EXIT_FAILED;
    }
    std::string why;
    if (!key->set(*trial, options.value, why)) {
        printError(trial->path(), key->name + ": " + why + "; nothing written");
        return EXIT_FAILED;
    }
    // The tried value lives only in this session's memory; the writing session below reads the
    // file afresh.
    trial.reset();

    std::unique_ptr<Session> session = Session::openForWriting(global.file, failure);
    if (!session) {
        printError(failure);
        return EXIT_FAILED;
    }
    if (!key->set(*session, options.value, why)) {  // the file changed in between
        printError(session->path(), key->name + ": " + why + "; nothing written");
        return EXIT_FAILED;
    }
    // Until this call the new value exists only in memory. The error names documentPath(), where
    // saves go, which may differ from the path() the values came from.
    if (!saveKey(*session, *key)) {
        printError(session->documentPath(), session->saveFailure());
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

}  // namespace

// The lambda shares ownership of the options, which keeps them alive after this function returns;
// global is held by reference and must outlive the command.
Command addSetCommand(CLI::App& app, const GlobalOptions& global) {
    auto options = std::make_shared<SetOptions>();
    CLI::App* command = app.add_subcommand("set", "Change one value and save its section");
    command->footer(wrapped("Changes one value through the library's setter and saves its section. A value the library refuses (a sensor value out of range, an unknown name, text where a number belongs) is an error, and nothing is written. `tervox-settings keys` lists the keys and their values. Without --file the file is the one a host loads, and the change is saved where a host saves it. A value that begins with a dash follows --: set user.audio.output_device -- -x. A key that set does not know is a usage error (exit code 2)."));
    command->add_option("KEY", options->key, "The key, e.g. user.hand")->required();
    command->add_option("VALUE", options->value, "The new value, e.g. left")->required();
    return {command, [&global, options] { return runSet(global, *options); }};
}

}  // namespace tool
