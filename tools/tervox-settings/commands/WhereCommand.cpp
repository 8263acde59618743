// where: the locations in walk order, what lies at each, and which one a host loads.
#include <cstdio>

#include "commands/Command.h"
#include "json/Json.h"
#include "output/Report.h"
#include "session/Session.h"

namespace tool {

namespace {

const std::size_t NAME_COLUMN = 11;
const std::size_t STATE_COLUMN = 12;

const char* stateOf(const Location& location) {
    if (location.path.empty()) return "not set";
    if (location.loads) return "loads";
    if (!location.exists) return "missing";
    return "unreadable";
}

int printJson(const std::vector<Location>& locations, const Location* host) {
    Json out = Json::object();
    Json list = Json::array();
    for (const Location& location : locations) {
        Json item = {{"location", sourceName(location.source)}, {"state", stateOf(location)}};
        item["path"] = location.path.empty() ? Json() : Json(location.path);
        if (location.exists && !location.loads) item["reason"] = location.reason;
        list.push_back(item);
    }
    out["locations"] = list;
    out["loads"] = host ? Json(host->path) : Json();
    out["loads_location"] = host ? Json(sourceName(host->source)) : Json();
    std::printf("%s\n", dumpJson(out).c_str());
    return EXIT_OK;
}

int runWhere(const GlobalOptions& global, bool json) {
    const std::vector<Location> locations = scanLocations(global.file);
    const Location* host = hostLocation(locations, global.file.has_value());
    if (json) return printJson(locations, host);
    std::printf("Locations, in the order a host tries them:\n");
    for (const Location& location : locations) {
        const char* mark = &location == host ? "*" : " ";
        const std::string state = location.path.empty() ? stateOf(location) : padded(stateOf(location), STATE_COLUMN);
        std::printf("%s %s%s%s\n", mark, padded(sourceName(location.source), NAME_COLUMN).c_str(), state.c_str(),
                    location.path.c_str());
        if (location.exists && !location.loads)
            std::printf("  %s%s\n", std::string(NAME_COLUMN + STATE_COLUMN, ' ').c_str(), location.reason.c_str());
    }
    if (host) {
        std::printf("A host loads %s (%s).\n", host->path.c_str(), sourceName(host->source));
        if (host->source != Settings::SOURCE_EXPLICIT_PATH && host->source != Settings::SOURCE_USER_PROFILE)
            std::printf("It also copies that file to the user location when it loads it.\n");
    } else {
        std::printf("No location holds a settings file that loads: a host starts from the\n"
                    "defaults (tervox-settings init writes them to the user location).\n");
    }
    return EXIT_OK;
}

}  // namespace

Run defineWhere(Arguments& arguments, const GlobalOptions& global) {
    arguments.about("Lists the four locations of the settings file in the order a host tries them (the --file path first), whether a file exists and loads at each, and which one a host loads (marked *). Writes nothing.");
    auto json = std::make_shared<bool>(false);
    arguments.flag("--json", *json, "Print the locations as JSON");
    return [&global, json] { return runWhere(global, *json); };
}

}  // namespace tool
