// reset: a value, a record, a list or a whole section back to its defaults.
#include "commands/Command.h"
#include "output/Report.h"
#include "session/Change.h"
#include "session/KeyArguments.h"

namespace tool {

namespace {

int runReset(const GlobalOptions& global, const std::string& key) {
    if (!isKnownKey(key)) return EXIT_USAGE;
    return changeKeys(global.file, [&](SettingsKeys& keys) { return keys.reset(key.c_str()); });
}

}  // namespace

Run defineReset(Arguments& arguments, const GlobalOptions& global) {
    auto key = std::make_shared<std::string>();
    arguments.about("Puts the default back (`describe KEY` shows it) and saves. KEY is a value (user.ipd), a group or a section (user.buttonmap, calibration: every value in it; lists in it are emptied), a list (display.display: emptied) or a record (tracker.device[0]: every field but its name). The accepted display identities are never written by the library and are left alone.");
    arguments.required("KEY", *key, "The key, group or section");
    return [&global, key] { return runReset(global, *key); };
}

}  // namespace tool
