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

// Where the new file goes: --file, or where a host's first save puts one. Empty after
// saying why when there is no such place.
std::string targetOf(const GlobalOptions& global) {
    if (global.file) return *global.file;
    Settings paths(false);
    const char* user = paths.getFilePath(Settings::SOURCE_USER_PROFILE);
    if (!user) printError("", "the user location is not set (no UserProfile or home folder); use --file");
    return user ? user : "";
}

// Whether writing `target` would overwrite a file, or hide the file a host loads: true
// after saying so.
bool wouldReplace(const GlobalOptions& global, const std::string& target) {
    std::error_code error;
    if (std::filesystem::symlink_status(target, error).type() != std::filesystem::file_type::not_found) {
        printError(target, "the file exists; --force overwrites it");
        return true;
    }
    const std::vector<Location> locations = global.file ? std::vector<Location>() : scanLocations(std::nullopt);
    if (const Location* host = hostLocation(locations, false)) {
        printError(host->path, "a host loads this file; --force writes the defaults to " + target);
        return true;
    }
    return false;
}

// A session that saves just the defaults to `target`. A save merges its values into the
// file that is there: with --force, that file is read and its document emptied, so that
// the saves replace it.
std::unique_ptr<Session> defaultsFor(const std::string& target, bool force) {
    std::unique_ptr<Session> session = Session::createNew(target);
    if (!force) return session;
    Settings& settings = session->settings();
    if (!settings.loadAtSource()) return Session::createNew(target);  // nothing there that loads
    const Settings defaults(target.c_str());
    TiXmlDocument* document = settings.getDocument();
    document->Clear();
    document->LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
    settings.setVersion(defaults.getVersion());
    settings.setLogFileDirectory(defaults.getLogFileDirectory());
    settings.setCalibrationFilePath(defaults.getCalibrationFilePath());
    return session;
}

int runInit(const GlobalOptions& global, const InitOptions& options) {
    const std::string target = targetOf(global);
    if (target.empty()) return EXIT_FAILED;
    if (!options.force && wouldReplace(global, target)) return EXIT_FAILED;
    std::unique_ptr<Session> session = defaultsFor(target, options.force);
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
