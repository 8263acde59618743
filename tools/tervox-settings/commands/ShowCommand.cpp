// show: every value as the library reads it, as "key = value" lines or as JSON.
#include <cstdio>

#include "commands/Command.h"
#include "json/Json.h"
#include "output/Colour.h"
#include "output/Listing.h"
#include "output/Report.h"
#include "session/Change.h"
#include "session/KeyArguments.h"

namespace tool {

namespace {

struct ShowOptions {
    std::string prefix;
    bool json = false;
};

// Checks the prefix through getKeys before printing anything, so that the text and the JSON form
// refuse a bad prefix alike.
int runShow(const GlobalOptions& global, const ShowOptions& options) {
    int code = EXIT_OK;
    // Without a session, code holds the reason as an exit code, and that is returned as it is.
    std::unique_ptr<Session> session = openToRead(global.file, code);
    if (!session) return code;
    SettingsKeys& keys = session->keys();
    const std::vector<std::string> list = keys.getKeys(options.prefix.c_str());
    // The error state decides, not an empty list: it belongs to the getKeys call just above, so no
    // other call on keys may come between the two.
    if (keys.getLastError() != SettingsKeys::ERROR_NONE) {
        printError(session->path(), keys.getLastErrorReason());
        // A key that the settings could have gives EXIT_NO_RECORD; one that they never have is a
        // usage error.
        return isKeyOfTheSettings(options.prefix) ? EXIT_NO_RECORD : EXIT_USAGE;  // a record the file lacks
    }
    if (!session->hasFile()) printNote("no settings file at any location; these are the defaults");
    if (options.json) {
        std::string prefix;  // the records by their index, as the JSON's lists hold them
        // Turns a record key into its place in the list: display.display[id=2] becomes
        // display.display[1] if that display is the second one. Without a PREFIX there is nothing
        // to resolve.
        if (!options.prefix.empty()) keys.getIndexedKey(options.prefix.c_str(), prefix);
        std::printf("%s\n", dumpJson(exportJson(keys, prefix)).c_str());
        return EXIT_OK;
    }
    // The heading names the file that was read, so it is left out when the values are just the
    // defaults. It is not printed with --json, where it would break the document.
    if (session->hasFile())
        std::printf("%s\n", paint("# " + session->path() + " (" + sourceName(session->source()) + " location)",
                                 Paint::HEADING).c_str());
    printValues(keys, list);
    return EXIT_OK;
}

}  // namespace

// The returned function runs after the parse, and shares the options object so that it sees the
// values stored there.
Run defineShow(Arguments& arguments, const GlobalOptions& global) {
    auto options = std::make_shared<ShowOptions>();
    arguments.about("Prints the root values and the five sections as the library reads them, every record of every list included: one `key = value` line each, texts in quotes, grouped by section. PREFIX limits it to a section, a group, a list or a record (user, user.buttonmap, display.display, tracker.device[0] or tracker.device[name=\"Room tracker\"]). Every key it prints is taken by get, set, reset and describe. With --json, one JSON document whose nesting follows the keys: the form import reads. Writes nothing.");
    arguments.optional("PREFIX", options->prefix, "Only the values below this key");
    arguments.flag("--json", options->json, "Print one JSON document (the form import reads)");
    return [&global, options] { return runShow(global, *options); };
}

}  // namespace tool
