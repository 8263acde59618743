// init: a new settings file holding every section's defaults.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <tinyxml.h>

#include "commands/Command.h"
#include "output/Report.h"
#include "session/Session.h"

namespace tool {

namespace {

struct InitOptions {
    bool force = false;
};

int runInit(const GlobalOptions& global, const InitOptions& options) {
    std::string target;
    if (global.file) {
        target = *global.file;
    } else {
        Settings paths(false);  // a new file goes where a host's first save puts it
        const char* user = paths.getFilePath(Settings::SOURCE_USER_PROFILE);
        if (!user) {
            printError("", "the user location is not set (no UserProfile or home folder); use --file");
            return EXIT_FAILED;
        }
        target = user;
    }
    if (!options.force) {
        std::error_code error;
        if (std::filesystem::symlink_status(target, error).type() != std::filesystem::file_type::not_found) {
            printError(target, "the file exists; --force overwrites it");
            return EXIT_FAILED;
        }
        const std::vector<Location> locations = global.file ? std::vector<Location>() : scanLocations(std::nullopt);
        if (const Location* host = hostLocation(locations, false)) {
            printError(host->path, "a host loads this file; --force writes the defaults to " + target);
            return EXIT_FAILED;
        }
    }
    std::unique_ptr<Session> session = Session::createNew(target);
    if (options.force) {
        // A save merges its values into the file that is there. Read that file, then
        // empty the document: the saves then write just the defaults, replacing it.
        Settings& settings = session->settings();
        const Settings defaults(target.c_str());
        if (settings.loadAtSource()) {
            TiXmlDocument* document = settings.getDocument();
            document->Clear();
            document->LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
            settings.setVersion(defaults.getVersion());
            settings.setLogFileDirectory(defaults.getLogFileDirectory());
            settings.setCalibrationFilePath(defaults.getCalibrationFilePath());
        } else {
            session = Session::createNew(target);  // nothing there that loads: a new document
        }
    }
    Failure failure;
    if (!session->saveEverything(failure)) {
        printError(failure);
        return EXIT_FAILED;
    }
    std::printf("Wrote the defaults to %s.\n", target.c_str());
    return EXIT_OK;
}

}  // namespace

Run defineInit(Arguments& arguments, const GlobalOptions& global) {
    auto options = std::make_shared<InitOptions>();
    arguments.about("Writes a new settings file holding the defaults of every section, at --file or at the user location. Refuses to overwrite a file, or to hide the file a host loads, without --force.");
    arguments.flag("--force", options->force, "Overwrite an existing file");
    return [&global, options] { return runInit(global, *options); };
}

}  // namespace tool
