// keys: every key the settings have, as patterns, with its type, unit and values.
#include <algorithm>
#include <cstdio>

#include "commands/Command.h"
#include "json/Json.h"
#include "json/JsonKeys.h"
#include "output/Listing.h"
#include "output/Report.h"
#include "session/Change.h"
#include "session/KeyArguments.h"

namespace tool {

namespace {

struct KeysOptions {
    std::string prefix;
    bool json = false;
};

// Works from the library's table of key descriptions alone; no settings file is opened, so the
// result is the same whatever a file holds.
int runKeys(const KeysOptions& options) {
    // A record's index stands for every record: display.display[0] lists display.display[N].
    const std::string prefix = SettingsKeys::getPattern(options.prefix.c_str());
    // Pointers to the library's own descriptions, not copies: they are used only within this call.
    // The table's order is kept in both forms of output.
    std::vector<const SettingsKeys::Description*> shown;
    for (unsigned int i = 0; i < SettingsKeys::getDescriptionCount(); ++i) {
        const SettingsKeys::Description& d = SettingsKeys::getDescription(i);
        if (isWithin(d.pattern, prefix)) shown.push_back(&d);
    }
    // Nothing matched, which is a usage error either way. The message here is for a prefix that
    // isKnownKey accepts but that has no key below it; when it returns false, nothing is added to
    // the output here.
    if (shown.empty()) {
        if (isKnownKey(options.prefix)) printError("", "no key below " + options.prefix + " (tervox-settings keys lists them all)");
        return EXIT_USAGE;
    }
    // The JSON form returns before the table and its closing notes, so that standard output holds
    // a single JSON document.
    if (options.json) {
        Json out = Json::array();
        for (const SettingsKeys::Description* d : shown)
            out.push_back({{"key", d->pattern}, {"type", typeName(d->type)}, {"unit", d->unit}, {"allowed", d->allowed}});
        std::printf("%s\n", dumpJson(out).c_str());
        return EXIT_OK;
    }
    // The starting widths are the lengths of the headings KEY, TYPE and UNIT, so a column is never
    // narrower than its title: if the longest unit has 2 characters, the column is still 4 wide.
    // VALUES comes last and needs no width.
    std::size_t keyWidth = 3, typeWidth = 4, unitWidth = 4;
    for (const SettingsKeys::Description* d : shown) {
        keyWidth = std::max(keyWidth, std::string(d->pattern).size());
        typeWidth = std::max(typeWidth, std::string(typeName(d->type)).size());
        unitWidth = std::max(unitWidth, std::string(d->unit).size());
    }
    std::printf("%s  %s  %s  %s\n", padded("KEY", keyWidth).c_str(), padded("TYPE", typeWidth).c_str(),
                padded("UNIT", unitWidth).c_str(), "VALUES");
    // Uses the same widths as the heading line; a change to one of the two calls must be made in
    // the other, or the columns no longer line up.
    for (const SettingsKeys::Description* d : shown)
        std::printf("%s  %s  %s  %s%s\n", padded(d->pattern, keyWidth).c_str(), padded(typeName(d->type), typeWidth).c_str(),
                    padded(d->unit, unitWidth).c_str(), d->allowed, d->readOnly ? " (read-only)" : "");
    std::printf("\n[N] stands for a record, by its index or its record key: display.display[0],\n"
                "display.display[id=2], tracker.device[name=\"Room tracker\"].target[type=HEAD].\n"
                "`tervox-settings describe KEY` says more about a key.\n");
    return EXIT_OK;
}

}  // namespace

// The options are shared with the returned function because they are filled in by the parse, after
// this call has returned. The global options are not used, since no file is read.
Run defineKeys(Arguments& arguments, const GlobalOptions&) {
    auto options = std::make_shared<KeysOptions>();
    arguments.about("Lists every key the settings have - the root values, the sections' values and every field of the list records, [N] standing for a record's index - with its type, unit and the values set takes. PREFIX limits it to a section, group, list or record (user, user.buttonmap, tracker.device[0].target). Writes nothing.");
    arguments.optional("PREFIX", options->prefix, "Only the keys below this one, e.g. user");
    arguments.flag("--json", options->json, "Print the keys as JSON");
    return [options] { return runKeys(*options); };
}

}  // namespace tool
