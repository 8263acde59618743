// check: the problems a person should know about, and which location loads.
#include <cstdio>
#include <cstdlib>

#include "commands/Command.h"
#include "json/Json.h"
#include "output/Colour.h"
#include "output/Listing.h"
#include "output/Report.h"

namespace tool {

namespace {

// A problem of a location or of the file a host loads.
struct Problem {
    // Empty when the problem belongs to no single file; placeOf then prints the tool's name
    // instead.
    std::string file;
    int line = 0;  // 0: no place in the file
    int column = 0;
    std::string key;  // the value concerned ("user.hand"), or empty
    std::string message;
    bool warning = false;
};

const std::string INDENT = "    ";
// With the indent of 4 columns, 76 columns of message make lines of 80.
const std::size_t MESSAGE_WIDTH = 76;

struct CheckOptions {
    bool json = false;
};

// A location whose file exists but does not load; the place of a parse error is taken
// from the library's reason ("line 3, column 7: ...").
Problem unreadable(const Location& location, bool explicitFile) {
    Problem problem;
    problem.file = location.path;
    problem.message = "the file does not load: " + location.reason;
    const std::size_t line = location.reason.find("line ");
    const std::size_t column = location.reason.find(", column ");
    // Both parts must be there, in this order. Otherwise line and column stay 0, and the problem
    // is reported with the file's name alone.
    if (line != std::string::npos && column != std::string::npos && column > line) {
        problem.line = std::atoi(location.reason.c_str() + line + 5);
        problem.column = std::atoi(location.reason.c_str() + column + 9);
    }
    // Only the user location gets this addition, and only when no file was named on the command
    // line.
    if (!explicitFile && location.source == Settings::SOURCE_USER_PROFILE)
        problem.message += "; a host sets it aside and copies the next file that loads over it";
    return problem;
}

// The problems of every location, then those of the file a host loads (`session`).
std::vector<Problem> findAll(const GlobalOptions& global, const std::vector<Location>& locations,
                             const Location* host, Session* session) {
    std::vector<Problem> problems;
    std::string lastPath;
    for (const Location& location : locations) {
        // With --file the person asked about that file alone, so the state of the other locations
        // is not reported.
        if (global.file && location.source != Settings::SOURCE_EXPLICIT_PATH) continue;
        if (location.path.empty() || location.path == lastPath) continue;  // fallback = all users
        lastPath = location.path;
        // A missing file is normal for a location of the walk and is passed over; it is a problem
        // only when --file named it.
        if (location.exists && !location.loads) problems.push_back(unreadable(location, global.file.has_value()));
        else if (global.file && !location.exists)
            problems.push_back({location.path, 0, 0, "", "no such file"});
    }
    if (!global.file && !host)
        problems.push_back({"", 0, 0, "", "no settings file at any location; a host starts from the defaults"});
    // With --file, a host location from another source means that the named file did not load. Its
    // problem is already in the list, and the contents of a different file must not be reported in
    // its place.
    if (!host || !session || (global.file && host->source != Settings::SOURCE_EXPLICIT_PATH)) return problems;
    // The library's findings are copied field by field in the order Problem declares them; each
    // severity other than a warning counts as an error.
    for (const SettingsKeys::Problem& found : session->keys().findProblems())
        problems.push_back({session->path(), found.line, found.column, found.key, found.message,
                            found.severity == SettingsKeys::SEVERITY_WARNING});
    return problems;
}

std::string placeOf(const Problem& problem) {
    std::string place = problem.file.empty() ? "tervox-settings" : problem.file;
    if (problem.line > 0) place += ":" + std::to_string(problem.line) + ":" + std::to_string(problem.column);
    return place;
}

// The line about the checked file is left out when nothing loads, or when --file was given and
// another location is the one that loads, as that file was not checked.
void printHuman(const std::vector<Problem>& problems, const Location* host, bool explicitFile) {
    if (host && (!explicitFile || host->source == Settings::SOURCE_EXPLICIT_PATH))
        std::printf("Checked %s (%s location, the file a host loads).\n", host->path.c_str(), sourceName(host->source));
    // The place first, as compilers print it, then the message indented below it.
    for (const Problem& problem : problems) {
        std::printf("%s%s\n", paint(placeOf(problem), Paint::PLACE).c_str(),
                    problem.key.empty() ? "" : (": " + paint(problem.key, Paint::KEY)).c_str());
        std::string message = wrapped((problem.warning ? "warning: " : "") + problem.message, MESSAGE_WIDTH);
        // Indents the lines after the first; the printf below indents the first one. For "ab", a
        // newline and "cd", the newline is at 2, the 4 blanks go in at 3, and the search goes on
        // at 7, just past them.
        for (std::size_t at = 0; (at = message.find('\n', at)) != std::string::npos; at += 1 + INDENT.size())
            message.insert(at + 1, INDENT);
        std::printf("%s%s\n", INDENT.c_str(), message.c_str());
    }
    // The total includes the warnings, so two errors and one warning read "3 problems (1
    // warning)."
    std::size_t warnings = 0;
    for (const Problem& problem : problems) warnings += problem.warning ? 1 : 0;
    if (problems.empty())
        std::printf("%s\n", paint("No problems.", Paint::GOOD).c_str());
    else
        std::printf("%s\n", paint(std::to_string(problems.size()) + (problems.size() == 1 ? " problem" : " problems") +
                                       (warnings == 0 ? "" : " (" + std::to_string(warnings) +
                                                                 (warnings == 1 ? " warning)" : " warnings)")) + ".",
                                   Paint::BAD).c_str());
}

// The keys file, location and problems are written in every case, so that a reader can rely on
// them; file and location are null when no file's contents were checked.
void printJson(const std::vector<Problem>& problems, const Location* host, bool explicitFile) {
    Json out = Json::object();
    if (host && (!explicitFile || host->source == Settings::SOURCE_EXPLICIT_PATH)) {
        out["file"] = host->path;
        out["location"] = sourceName(host->source);
    } else {
        out["file"] = nullptr;
        out["location"] = nullptr;
    }
    Json list = Json::array();
    for (const Problem& problem : problems) {
        Json item = {{"file", problem.file}};
        // Line and column are left out rather than written as 0 when the place is not known, and
        // key likewise when the problem concerns no value.
        if (problem.line > 0) {
            item["line"] = problem.line;
            item["column"] = problem.column;
        }
        if (!problem.key.empty()) item["key"] = problem.key;
        item["severity"] = problem.warning ? "warning" : "error";
        item["message"] = problem.message;
        list.push_back(item);
    }
    out["problems"] = list;
    std::printf("%s\n", dumpJson(out).c_str());
}

// Scans the locations, picks the one a host loads, gathers the problems and prints them in one of
// two forms. The exit code depends only on whether the list is empty, so a single warning is
// enough for EXIT_FAILED in both forms.
int runCheck(const GlobalOptions& global, const CheckOptions& options) {
    std::unique_ptr<Session> session;
    // The scan also hands over the session it opened, which findAll asks for the problems inside
    // the file; it may stay null.
    const std::vector<Location> locations = scanLocations(global.file, &session);
    // The result points to one of the locations, so the vector must stay alive and unchanged while
    // host is used.
    const Location* host = hostLocation(locations, global.file.has_value());
    const std::vector<Problem> problems = findAll(global, locations, host, session.get());
    if (options.json) printJson(problems, host, global.file.has_value());
    else printHuman(problems, host, global.file.has_value());
    return problems.empty() ? EXIT_OK : EXIT_FAILED;
}

}  // namespace

// The returned function shares the options with the parser's bindings, so the --json flag set
// during parsing is what runCheck sees.
Run defineCheck(Arguments& arguments, const GlobalOptions& global) {
    auto options = std::make_shared<CheckOptions>();
    arguments.about("Reports what a person should know about the settings file: files that do not load (with the reason, and the line and column of a parse error), a root element other than Settings or a second one, elements and attributes no section reads (with the name probably meant), texts the library reads differently from what they say, values outside the allowed range and - as warnings - outside the plausible range, repeated display ids and device names, plug-ins and default targets the library ignores or drops, display identities that can never match, and characters XML 1.0 forbids or bytes that are not UTF-8 in a file whose encoding is UTF-8 (other XML readers refuse such a file). Exit code 0 when clean, 1 with problems (warnings included). Writes nothing.");
    arguments.flag("--json", options->json, "Print the problems as one JSON document");
    return [&global, options] { return runCheck(global, *options); };
}

}  // namespace tool
