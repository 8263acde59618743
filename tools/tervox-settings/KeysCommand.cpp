// keys: every key that set changes, with its type and the values it allows.
#include <algorithm>
#include <cstdio>

#include "Commands.h"
#include "KeyTable.h"
#include "Report.h"

namespace tool {

namespace {

int runKeys() {
    std::size_t keyWidth = 3, typeWidth = 4;
    for (const Key& key : allKeys()) {
        keyWidth = std::max(keyWidth, key.name.size());
        typeWidth = std::max(typeWidth, key.type.size());
    }
    std::printf("%s  %s  %s\n", padded("KEY", keyWidth).c_str(), padded("TYPE", typeWidth).c_str(), "VALUES");
    for (const Key& key : allKeys())
        std::printf("%s  %s  %s\n", padded(key.name, keyWidth).c_str(), padded(key.type, typeWidth).c_str(),
                    key.allowed.c_str());
    std::printf("\nThe lists (display.display[N], display.edid[N], tracker.default.TYPE and\n"
                "tracker.device[N] with its plugin[N] and target[N]) are printed by show and\n"
                "get, and changed with import.\n");
    return EXIT_OK;
}

}  // namespace

Command addKeysCommand(CLI::App& app, const GlobalOptions&) {
    CLI::App* command = app.add_subcommand("keys", "List the keys that set changes");
    command->footer(wrapped("Lists every key that `set` changes, with its type and the values it allows. Writes nothing."));
    return {command, [] { return runKeys(); }};
}

}  // namespace tool
