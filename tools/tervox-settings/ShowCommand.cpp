// show: every value as the library reads it, as "key = value" lines or as JSON.
#include <cstdio>

#include "Commands.h"
#include "Json.h"
#include "Listing.h"
#include "Report.h"
#include "Values.h"

namespace tool {

namespace {

struct ShowOptions {
    bool json = false;
};

int runShow(const GlobalOptions& global, const ShowOptions& options) {
    Failure failure;
    std::unique_ptr<Session> session = Session::openForReading(global.file, failure);
    if (!session) {
        printError(failure);
        return EXIT_FAILED;
    }
    if (!session->hasFile()) printNote("no settings file at any location; these are the defaults");
    if (options.json) {
        std::printf("%s\n", exportJson(*session).dump(2).c_str());
        return EXIT_OK;
    }
    if (session->hasFile())
        std::printf("# %s (%s location)\n", session->path().c_str(), sourceName(session->source()));
    for (const Group& group : listValues(*session)) {
        std::printf("\n# %s: %s\n", group.name.c_str(), group.title.c_str());
        std::vector<Line> lines;
        for (const Entry& entry : group.entries)
            lines.push_back({entry.key, entry.isText ? quote(entry.value) : entry.value});
        printAligned(stdout, lines);
    }
    return EXIT_OK;
}

}  // namespace

Command addShowCommand(CLI::App& app, const GlobalOptions& global) {
    auto options = std::make_shared<ShowOptions>();
    CLI::App* command = app.add_subcommand(
        "show", "Print every value of the settings as the library reads it: the root values and the five "
                "sections, lists included, one `key = value` line each (texts in quotes). Writes nothing.");
    command->add_flag("--json", options->json,
                      "Print one JSON document whose keys are the file's element and attribute names "
                      "(the form `import` reads)");
    return {command, [&global, options] { return runShow(global, *options); }};
}

}  // namespace tool
