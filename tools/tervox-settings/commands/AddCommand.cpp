// add: a record appended to a list.
#include <cstdio>

#include "commands/Command.h"
#include "output/Report.h"
#include "session/Change.h"
#include "session/KeyArguments.h"

namespace tool {

namespace {

struct AddOptions {
    std::string list;
    std::string key;
};

int runAdd(const GlobalOptions& global, const AddOptions& options) {
    unsigned int index = 0;
    if (!isKnownKey(options.list)) return EXIT_USAGE;
    const int result = changeKeys(global.file, [&](SettingsKeys& keys) {
        return keys.addRecord(options.list.c_str(), options.key.c_str(), &index);
    });
    if (result == EXIT_OK) std::printf("Added %s[%u].\n", options.list.c_str(), index);
    return result;
}

}  // namespace

Run defineAdd(Arguments& arguments, const GlobalOptions& global) {
    auto options = std::make_shared<AddOptions>();
    arguments.about("Appends a new record to LIST, its key field set to KEY and every other field at its default, saves, and prints the new record's key. The key field is the display's id (add display.display 3), the device's name (add tracker.device \"Room tracker\") or the target's type (add tracker.device[0].target HEAD). A display id already in use is refused. The plug-in slots are fixed, and the accepted identities are never written.");
    arguments.required("LIST", options->list, "The list, e.g. display.display");
    arguments.optional("KEY", options->key, "The new record's key (its id, name or type)");
    return [&global, options] { return runAdd(global, *options); };
}

}  // namespace tool
