// remove: one record of a list.
#include "commands/Command.h"
#include "output/Report.h"
#include "session/Change.h"
#include "session/KeyArguments.h"

namespace tool {

namespace {

int runRemove(const GlobalOptions& global, const std::string& record) {
    if (!isKnownKey(record)) return EXIT_USAGE;
    return changeKeys(global.file, [&](SettingsKeys& keys) { return keys.removeRecord(record.c_str()); });
}

}  // namespace

Run defineRemove(Arguments& arguments, const GlobalOptions& global) {
    auto record = std::make_shared<std::string>();
    arguments.about("Removes one record (remove display.display[1]) and saves; the records after it move up one place.");
    arguments.required("RECORD", *record, "The record, e.g. display.display[1]");
    return [&global, record] { return runRemove(global, *record); };
}

}  // namespace tool
