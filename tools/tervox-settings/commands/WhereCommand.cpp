// where: the locations in walk order, what lies at each, and which one a host loads.
#include <cstdio>

#include "commands/Command.h"
#include "json/Json.h"
#include "session/Comparison.h"
#include "output/Report.h"
#include "session/Session.h"

namespace tool {

namespace {

// Two characters for the mark and its blank plus these two widths, 2 + 11 + 12 = 25, put the path
// at column 25; the reason printed under an unreadable file is indented by the same sum, so change
// them together.
const std::size_t NAME_COLUMN = 11;
const std::size_t STATE_COLUMN = 12;

// The order of the tests decides the word: a location without a path is told apart from a missing
// file first, and what is left at the end exists but does not load, which is the case where a
// reason is shown.
const char* stateOf(const Location& location) {
    if (location.path.empty()) return "not set";
    if (location.loads) return "loads";
    if (!location.exists) return "missing";
    return "unreadable";
}

// The user file and the all-users file both load: a host reads the user file alone, so
// the all-users file's changes never reach this user. Whether the two hold the same
// settings (the user file is still the copy a walk made of it): the number of values that
// differ, or -1 when not both load.
struct Hiding {
    // Both pointers lead into the caller's vector of locations, which must outlive this and keep
    // its elements in place.
    const Location* user = nullptr;
    const Location* allUsers = nullptr;
    int differences = -1;
};

// `host` must point into the same `locations`, because it is compared by address with the entry
// found here.
Hiding hidingOf(const std::vector<Location>& locations, const Location* host) {
    Hiding hiding;
    for (const Location& location : locations) {
        if (location.source == Settings::SOURCE_USER_PROFILE && location.loads) hiding.user = &location;
        if (location.source == Settings::SOURCE_ALL_USERS_PROFILE && location.loads) hiding.allUsers = &location;
    }
    // A fresh Hiding is returned, not the half-filled one, so a lone user or all-users file leaves
    // no pointer behind.
    if (!hiding.user || !hiding.allUsers || host != hiding.user) return Hiding();
    Failure failure;
    // Both files are opened anew here, after the scan. If either no longer opens, differences
    // stays -1 and the hiding goes unreported.
    std::unique_ptr<Session> user = Session::openForReading(hiding.user->path, failure);
    std::unique_ptr<Session> all = user ? Session::openForReading(hiding.allUsers->path, failure) : nullptr;
    if (all) hiding.differences = static_cast<int>(compareSettings(user->keys(), all->keys()).size());
    return hiding;
}

void printHiding(const Hiding& hiding) {
    // A count of 0 or more is set only after both files were found and opened, so this test also
    // guards the pointers used below.
    if (hiding.differences < 0) return;
    std::string text = "It hides the all-users file " + hiding.allUsers->path +
                       ": a host never reads that while the user file loads, so changes made there do not reach this "
                       "user. ";
    if (hiding.differences == 0)
        text += "The user file holds the same settings as the all-users file: it is a copy of it.";
    else
        text += "The user file differs from it in " + std::to_string(hiding.differences) +
                (hiding.differences == 1 ? " value or record" : " values or records") + " (tervox-settings diff " +
                hiding.allUsers->path + " " + hiding.user->path + ").";
    std::printf("%s\n", wrapped(text).c_str());
}

// Null stands for "does not apply": same_as_all_users is null when nothing was compared and false
// when the files differ. With two differences, hides_all_users is true and same_as_all_users
// false.
int printJson(const std::vector<Location>& locations, const Location* host, const Hiding& hiding) {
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
    out["hides_all_users"] = hiding.differences >= 0;
    out["same_as_all_users"] = hiding.differences >= 0 ? Json(hiding.differences == 0) : Json();
    std::printf("%s\n", dumpJson(out).c_str());
    return EXIT_OK;
}

// Finding no file that loads is an answer, not a failure: both forms of output still return
// EXIT_OK.
int runWhere(const GlobalOptions& global, bool json) {
    const std::vector<Location> locations = scanLocations(global.file);
    const Location* host = hostLocation(locations, global.file.has_value());
    const Hiding hiding = global.file ? Hiding() : hidingOf(locations, host);
    if (json) return printJson(locations, host, hiding);
    std::printf("Locations, in the order a host tries them:\n");
    for (const Location& location : locations) {
        // Compared by address, so at most one line gets the star, and none does when host is null.
        const char* mark = &location == host ? "*" : " ";
        // Without a path nothing follows the state, so it is left unpadded and the line ends
        // without trailing blanks.
        const std::string state = location.path.empty() ? stateOf(location) : padded(stateOf(location), STATE_COLUMN);
        std::printf("%s %s%s%s\n", mark, padded(sourceName(location.source), NAME_COLUMN).c_str(), state.c_str(),
                    location.path.c_str());
        if (location.exists && !location.loads)
            std::printf("  %s%s\n", std::string(NAME_COLUMN + STATE_COLUMN, ' ').c_str(), location.reason.c_str());
    }
    if (host) {
        std::printf("A host loads %s (%s).\n", host->path.c_str(), sourceName(host->source));
        // This note and the hiding text exclude each other: the hiding is filled only when the
        // host file is the user file.
        if (host->source != Settings::SOURCE_EXPLICIT_PATH && host->source != Settings::SOURCE_USER_PROFILE)
            std::printf("A host that loads it copies it to the user location first; from then on it reads the\n"
                        "copy, and later changes of this file do not reach this user.\n");
        printHiding(hiding);
    } else {
        std::printf("No location holds a settings file that loads: a host starts from the\n"
                    "defaults (tervox-settings init writes them to the user location).\n");
    }
    return EXIT_OK;
}

}  // namespace

Run defineWhere(Arguments& arguments, const GlobalOptions& global) {
    arguments.about("Lists the four locations of the settings file in the order a host tries them (the --file path first), whether a file exists and loads at each, and which one a host loads (marked *). Says when the user file hides the all-users file (a host reads the user file alone, so later changes of the all-users file do not reach this user) and whether it is still a copy of it. Writes nothing.");
    // The flag is bound to this bool and the returned function reads it later, so shared ownership
    // keeps it alive after this call. `global` is held by reference and must outlive the returned
    // function.
    auto json = std::make_shared<bool>(false);
    arguments.flag("--json", *json, "Print the locations as JSON");
    return [&global, json] { return runWhere(global, *json); };
}

}  // namespace tool
