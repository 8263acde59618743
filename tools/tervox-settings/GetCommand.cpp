// get: one value by its key, bare, for scripts.
#include <cstdio>

#include "Commands.h"
#include "Listing.h"
#include "Report.h"

namespace tool {

namespace {

struct GetOptions {
    std::string key;
};

// Looks the key up in the full listing of values rather than asking the section for it, so the
// keys it knows are those that listValues produces.
int runGet(const GlobalOptions& global, const GetOptions& options) {
    Failure failure;
    std::unique_ptr<Session> session = Session::openForReading(global.file, failure);
    if (!session) {
        printError(failure);
        return EXIT_FAILED;
    }
    // Having no file is not a failure: the lookup goes on, and a key that is found still ends with
    // EXIT_OK.
    if (!session->hasFile()) printNote("no settings file at any location; this is the default");
    // Kept in a local because entry is a pointer found by searching it and is used until the value
    // is printed.
    const std::vector<Group> groups = listValues(*session);
    const Entry* entry = findEntry(groups, options.key);
    if (!entry) {
        printError(session->path(), "no value under the key " + options.key +
                                        " (tervox-settings keys lists the keys, show every value)");
        return EXIT_FAILED;
    }
    std::printf("%s\n", entry->value.c_str());
    return EXIT_OK;
}

}  // namespace

Command addGetCommand(CLI::App& app, const GlobalOptions& global) {
    // Shared with the returned function, so the field that CLI11 writes to is still there when the
    // command runs.
    auto options = std::make_shared<GetOptions>();
    CLI::App* command = app.add_subcommand("get", "Print one value");
    command->footer(wrapped("Prints one value bare (texts without quotes), for scripts. KEY is any key that `show` prints, e.g. user.ipd or display.display[0].name. Exit code 1 when the file holds no value under KEY. Writes nothing."));
    command->add_option("KEY", options->key, "The key of the value")->required();
    return {command, [&global, options] { return runGet(global, *options); }};
}

}  // namespace tool
