// show: every value as the library reads it, as "key = value" lines or as JSON.
#include <cstdio>

#include "Colour.h"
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
        std::printf("%s\n", paint("# " + session->path() + " (" + sourceName(session->source()) + " location)",
                                 Paint::HEADING).c_str());
    for (const Group& group : listValues(*session)) {
        std::printf("\n%s\n", paint("# " + group.name + ": " + group.title, Paint::HEADING).c_str());
        // Each record of a list (a display, a device, a target, ...) is aligned on its own,
        // so that one long key does not push every value of the section to the right.
        std::vector<Line> block;
        std::string blockName;
        for (const Entry& entry : group.entries) {
            const std::size_t bracket = entry.key.rfind(']');
            const std::string name = bracket == std::string::npos ? "" : entry.key.substr(0, bracket + 1);
            if (name != blockName && !block.empty()) {
                printAligned(stdout, block);
                block.clear();
            }
            blockName = name;
            block.push_back({entry.key, entry.isText ? quote(entry.value) : entry.value});
        }
        printAligned(stdout, block);
    }
    return EXIT_OK;
}

}  // namespace

Command addShowCommand(CLI::App& app, const GlobalOptions& global) {
    auto options = std::make_shared<ShowOptions>();
    CLI::App* command = app.add_subcommand("show", "Print every value as the library reads it");
    command->footer(wrapped("Prints the root values and the five sections as the library reads them, lists included: one `key = value` line each, texts in quotes, grouped by section. The keys follow the file's element and attribute names; `get` takes any of them. Writes nothing."));
    command->add_flag("--json", options->json, "Print one JSON document (the form import reads)");
    return {command, [&global, options] { return runShow(global, *options); }};
}

}  // namespace tool
