// remove: one record of a list.
#include "commands/Command.h"
#include "output/Report.h"
#include "session/Change.h"
#include "session/KeyArguments.h"

namespace tool {

namespace {

int runRemove(const GlobalOptions& global, const std::string& record) {
    if (!isKnownKey(record)) return EXIT_USAGE;
    const int result = applyChange(global.file, [&](Session& session, bool) {
        if (session.keys().removeRecord(record.c_str())) return true;
        refused(session);
        return false;
    });
    return result;
}

}  // namespace

Run defineRemove(CLI::App& command, const GlobalOptions& global) {
    auto record = std::make_shared<std::string>();
    command.footer(wrapped("Removes one record (remove display.display[1]) and saves; the records after it move up one place."));
    command.add_option("RECORD", *record, "The record, e.g. display.display[1]")->required();
    return [&global, record] { return runRemove(global, *record); };
}

}  // namespace tool
