// get: one value by its key, bare, for scripts; or every value of a group.
#include <cstdio>

#include "commands/Command.h"
#include "json/Json.h"
#include "output/Listing.h"
#include "output/Report.h"
#include "session/Change.h"

namespace tool {

namespace {

struct GetOptions {
    std::string key;
    bool json = false;
    bool showOrigin = false;
};

// "file:<path>" or "default".
std::string originOf(Session& session, const std::string& key) {
    SettingsKeys::Origin origin = SettingsKeys::ORIGIN_DEFAULT;
    session.keys().getOrigin(key.c_str(), origin);
    return origin == SettingsKeys::ORIGIN_FILE ? "file:" + session.path() : "default";
}

int runGet(const GlobalOptions& global, const GetOptions& options) {
    std::unique_ptr<Session> session = openToRead(global.file);
    if (!session) return EXIT_FAILED;
    SettingsKeys& keys = session->keys();
    const std::vector<std::string> list = keys.getKeys(options.key.c_str());
    if (list.empty()) {
        printError(session->path(), keys.getLastError() != SettingsKeys::ERROR_NONE
                                        ? keys.getLastErrorReason()
                                        : "no value under " + options.key + " (the list is empty)");
        return EXIT_FAILED;
    }
    if (!session->hasFile()) printNote("no settings file at any location; this is the default");
    const bool single = list.size() == 1 && list.front() == options.key;
    if (options.json) {
        Json out = single ? Json{{"key", options.key}, {"value", valueJson(keys, options.key)}}
                          : exportJson(keys, options.key);
        if (single && options.showOrigin) out["origin"] = originOf(*session, options.key);
        std::printf("%s\n", dumpJson(out).c_str());
        return EXIT_OK;
    }
    if (single) {
        std::string value;
        keys.get(options.key.c_str(), value);
        if (options.showOrigin) std::printf("%s\t", originOf(*session, options.key).c_str());
        std::printf("%s\n", value.c_str());
        return EXIT_OK;
    }
    std::vector<Line> lines;
    for (const std::string& key : list)
        lines.push_back({options.showOrigin ? originOf(*session, key) + "\t" + key : key, shownValue(keys, key)});
    printAligned(stdout, lines);
    return EXIT_OK;
}

}  // namespace

Run defineGet(Arguments& arguments, const GlobalOptions& global) {
    auto options = std::make_shared<GetOptions>();
    arguments.about("Prints one value bare (texts without quotes), for scripts. KEY is any key that `show` prints, e.g. user.ipd or display.display[0].name; a group (user.buttonmap, tracker.device[0]) prints each of its values as show does. --show-origin says first whether the file holds the value (file:PATH) or the library reads its default (default). Exit code 1 when there is no value under KEY. Writes nothing.");
    arguments.required("KEY", options->key, "The key of the value");
    arguments.flag("--json", options->json, "Print the value as JSON");
    arguments.flag("--show-origin", options->showOrigin, "Say where the value comes from (file or default)");
    return [&global, options] { return runGet(global, *options); };
}

}  // namespace tool
