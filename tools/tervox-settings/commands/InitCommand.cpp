// init: a new settings file holding every section's defaults.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <tinyxml.h>

#include "commands/Command.h"
#include "output/Differences.h"
#include "output/Report.h"
#include "session/Session.h"

namespace tool {

namespace {

struct InitOptions {
    bool force = false;
    bool dryRun = false;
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

// The dry run: what the file at `target` holds (or, for none, what a host reads: the
// defaults) beside the defaults the run would write.
int showInit(const std::string& target) {
    Failure failure;
    std::unique_ptr<Session> now = isRegularFile(target) ? Session::openForReading(target, failure) : nullptr;
    std::unique_ptr<Session> defaults = Session::createNew(target);
    std::unique_ptr<Session> before = now ? std::move(now) : Session::createNew(target);
    printNote("would write the defaults to " + target);
    printDifferences(stdout, Sides{before->keys(), defaults->keys()},
                     compareSettings(before->keys(), defaults->keys()), target, target + " (after the change)");
    return EXIT_OK;
}

int runInit(const GlobalOptions& global, const InitOptions& options) {
    const std::string target = targetOf(global);
    if (target.empty()) return EXIT_FAILED;
    if (!options.force && wouldReplace(global, target)) return EXIT_FAILED;
    if (options.dryRun) return showInit(target);
    std::unique_ptr<Session> session = defaultsFor(target, options.force);
    Failure failure;
    if (!session->saveEverything(failure)) {
        printError(failure);
        return failure.code;
    }
    std::printf("Wrote the defaults to %s.\n", target.c_str());
    return EXIT_OK;
}

}  // namespace

Run defineInit(Arguments& arguments, const GlobalOptions& global) {
    auto options = std::make_shared<InitOptions>();
    arguments.about("Writes a new settings file holding the defaults of every section, at --file or at the user location. Refuses to overwrite a file, or to hide the file a host loads, without --force.");
    arguments.flag("--force", options->force, "Overwrite an existing file");
    arguments.flag("--dry-run", options->dryRun, "Print the change as diff prints it; write nothing");
    return [&global, options] { return runInit(global, *options); };
}

}  // namespace tool
