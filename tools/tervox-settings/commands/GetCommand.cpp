// get: one value by its key, bare, for scripts; or every value of a group.
#include <cstdio>

#include "commands/Command.h"
#include "json/Json.h"
#include "output/Listing.h"
#include "output/Report.h"
#include "session/Change.h"
#include "session/KeyArguments.h"

namespace tool {

namespace {

struct GetOptions {
    std::string key;
    bool json = false;
    bool showOrigin = false;
    std::string fallback;  // --default VALUE
    bool hasFallback = false;
};

// "file:<path>" or "default".
std::string originOf(Session& session, const std::string& key) {
    SettingsKeys::Origin origin = SettingsKeys::ORIGIN_DEFAULT;
    session.keys().getOrigin(key.c_str(), origin);
    return origin == SettingsKeys::ORIGIN_FILE ? "file:" + session.path() : "default";
}

// With --default: the value is VALUE where the file does not hold it (no file, a record
// it lacks, or an attribute it lacks), as git config --get --default does.
bool printFallback(Session& session, const GetOptions& options) {
    SettingsKeys& keys = session.keys();
    SettingsKeys::Origin origin = SettingsKeys::ORIGIN_DEFAULT;
    const bool named = keys.getOrigin(options.key.c_str(), origin);  // false: a record the file lacks
    if (session.hasFile() && named && origin == SettingsKeys::ORIGIN_FILE) return false;
    if (options.json) {
        Json out = {{"key", options.key}, {"value", options.fallback}};
        if (options.showOrigin) out["origin"] = "--default";
        std::printf("%s\n", dumpJson(out).c_str());
    } else {
        std::printf("%s%s\n", options.showOrigin ? "--default\t" : "", options.fallback.c_str());
    }
    return true;
}

int printOne(Session& session, const GetOptions& options) {
    SettingsKeys& keys = session.keys();
    if (options.json) {
        Json out = {{"key", options.key}, {"value", valueJson(keys, options.key)}};
        if (options.showOrigin) out["origin"] = originOf(session, options.key);
        std::printf("%s\n", dumpJson(out).c_str());
        return EXIT_OK;
    }
    std::string value;
    keys.get(options.key.c_str(), value);
    if (options.showOrigin) std::printf("%s\t", originOf(session, options.key).c_str());
    std::printf("%s\n", value.c_str());
    return EXIT_OK;
}

// Whether `key` names one value (a pattern the settings describe), whatever records the
// file holds.
bool isValueKey(SettingsKeys& keys, const std::string& key) {
    return keys.describe(SettingsKeys::getPattern(key.c_str()).c_str()) != nullptr;
}

int printGroup(Session& session, const GetOptions& options, const std::vector<std::string>& list) {
    SettingsKeys& keys = session.keys();
    if (options.json) {
        std::string indexed;
        keys.getIndexedKey(options.key.c_str(), indexed);
        std::printf("%s\n", dumpJson(exportJson(keys, indexed)).c_str());
        return EXIT_OK;
    }
    std::vector<Line> lines;
    for (const std::string& key : list)
        lines.push_back({options.showOrigin ? originOf(session, key) + "\t" + key : key, shownValue(keys, key)});
    printAligned(stdout, lines);
    return EXIT_OK;
}

int runGet(const GlobalOptions& global, GetOptions options) {
    if (options.hasFallback && !argumentValue(options.key, options.fallback, options.fallback)) return EXIT_USAGE;
    int code = EXIT_OK;
    std::unique_ptr<Session> session = openToRead(global.file, code);
    if (!session) return code;
    SettingsKeys& keys = session->keys();
    // A key the settings do not have is a usage error; one naming a record the file lacks
    // is not (the file is read first: a script's get of a value pays for nothing else).
    if (keys.getKind(options.key.c_str()) == SettingsKeys::KEY_KIND_NONE && !isKnownKey(options.key)) return EXIT_USAGE;
    if (options.hasFallback && !isValueKey(keys, options.key)) {
        printError("", "get: --default takes the key of one value, not " + options.key);
        return EXIT_USAGE;
    }
    if (options.hasFallback && printFallback(*session, options)) return EXIT_OK;
    const std::vector<std::string> list = keys.getKeys(options.key.c_str());
    if (list.empty()) {
        printError(session->path(), keys.getLastError() != SettingsKeys::ERROR_NONE
                                        ? keys.getLastErrorReason()
                                        : "no value under " + options.key + " (the list is empty)");
        return EXIT_NO_RECORD;
    }
    if (!session->hasFile()) printNote("no settings file at any location; this is the default");
    if (keys.getKind(options.key.c_str()) == SettingsKeys::KEY_KIND_VALUE) return printOne(*session, options);
    return printGroup(*session, options, list);
}

}  // namespace

Run defineGet(Arguments& arguments, const GlobalOptions& global) {
    auto options = std::make_shared<GetOptions>();
    arguments.about("Prints one value bare (texts without quotes), for scripts. KEY is any key that `show` prints, e.g. user.ipd or display.display[0].name, with a record by its index or by its record key (display.display[id=2].offset, as diff prints it); a group (user.buttonmap, tracker.device[0]) prints each of its values as show does. --show-origin says first whether the file holds the value (file:PATH) or the library reads its default (default). --default VALUE prints VALUE instead where the file does not hold the value (no file, a record it lacks, an attribute it lacks). Exit code 3 when the file has no such record. Writes nothing.");
    arguments.required("KEY", options->key, "The key of the value");
    arguments.flag("--json", options->json, "Print the value as JSON");
    arguments.flag("--show-origin", options->showOrigin, "Say where the value comes from (file or default)");
    arguments.option("--default", options->fallback, "Print this where the file does not hold the value", "VALUE",
                     &options->hasFallback);
    return [&global, options] { return runGet(global, *options); };
}

}  // namespace tool
