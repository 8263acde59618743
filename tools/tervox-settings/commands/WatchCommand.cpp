// watch: every change of the settings file as it happens, one line per changed key, until
// interrupted.
#include <csignal>
#include <cstdio>
#include <memory>

#include <tervox/SettingsWatcher.h>

#include "commands/Command.h"
#include "json/Json.h"
#include "output/Listing.h"
#include "output/Report.h"
#include "session/Comparison.h"
#include "session/Session.h"

namespace tool {

namespace {

using tervox::internal::SettingsWatcher;

struct WatchOptions {
    bool json = false;
};

volatile std::sig_atomic_t interrupted = 0;

void interrupt(int) { interrupted = 1; }

// The file to watch: --file, or the one a host loads, or where a host's first save would
// put one. Empty when no location is set.
std::string watchedPath(const GlobalOptions& global) {
    if (global.file) return *global.file;
    const std::vector<Location> locations = scanLocations(std::nullopt);
    if (const Location* host = hostLocation(locations, false)) return host->path;
    Settings paths(false);
    const char* user = paths.getFilePath(Settings::SOURCE_USER_PROFILE);
    return user ? user : "";
}

// One changed key: "key: old -> new", or {"key", "old", "new"} (null for a value that was
// not there). Each side's value is read from its own settings by its concrete key, in the
// forms of show and show --json; an empty key is a value that was not there.
void printChange(bool json, const std::string& key, SettingsKeys& before, const std::string& keyBefore,
                 SettingsKeys& after, const std::string& keyAfter) {
    if (json) {
        const Json line = {{"key", key},
                           {"old", keyBefore.empty() ? Json() : valueJson(before, keyBefore)},
                           {"new", keyAfter.empty() ? Json() : valueJson(after, keyAfter)}};
        std::printf("%s\n", dumpJsonLine(line).c_str());
    } else {
        std::printf("%s\n", changeLine(key, keyBefore.empty() ? "(none)" : shownValue(before, keyBefore),
                                       keyAfter.empty() ? "(none)" : shownValue(after, keyAfter))
                                .c_str());
    }
}

// Each value that differs, and each value of a record that came or went.
void printDifferences(bool json, SettingsKeys& before, SettingsKeys& after, const std::vector<Difference>& differences) {
    static const std::string NONE;
    for (const Difference& d : differences) {
        switch (d.kind) {
        case Difference::CHANGED: printChange(json, d.key, before, d.keyA, after, d.keyB); break;
        case Difference::REMOVED:
            for (const std::string& field : d.fields) printChange(json, d.key + field, before, d.keyA + field, after, NONE);
            break;
        case Difference::ADDED:
            for (const std::string& field : d.fields) printChange(json, d.key + field, before, NONE, after, d.keyB + field);
            break;
        case Difference::MOVED: {
            const std::string old = "(" + joined(d.orderA) + ")", now = "(" + joined(d.orderB) + ")";
            if (json) {
                const Json line = {{"key", d.key}, {"old", d.orderA}, {"new", d.orderB}};
                std::printf("%s\n", dumpJsonLine(line).c_str());
            } else {
                std::printf("%s\n", changeLine(d.key, old, now).c_str());
            }
            break;
        }
        }
    }
    std::fflush(stdout);
}

int runWatch(const GlobalOptions& global, const WatchOptions& options) {
    const std::string path = watchedPath(global);
    if (path.empty()) {
        printError("", "no location to watch (no UserProfile or home folder); use --file");
        return EXIT_FAILED;
    }
    SettingsWatcher watcher(path.c_str());
    Failure failure;
    std::unique_ptr<Session> last = Session::openForReading(path, failure);
    if (!last) printNote(path + ": " + failure.reason + "; watching for a file that loads");
    std::signal(SIGINT, interrupt);
    std::signal(SIGTERM, interrupt);
    printNote("watching " + path + " (Ctrl-C ends)");
    bool loads = last != nullptr;
    while (!interrupted) {
        if (!watcher.wait(200)) continue;
        std::unique_ptr<Session> now = Session::openForReading(path, failure);
        if (!now) {
            // Removed, or left half-written or broken: say so once, and tell the next change
            // against the settings last read.
            if (loads) printNote(path + ": " + failure.reason);
            loads = false;
            continue;
        }
        if (!loads) printNote(path + ": loads" + (last ? " again" : ""));
        loads = true;
        if (last) {
            SettingsKeys before(last->settings()), after(now->settings());
            printDifferences(options.json, before, after, compareSettings(before, after));
        }
        last = std::move(now);
    }
    return EXIT_OK;
}

}  // namespace

Run defineWatch(Arguments& arguments, const GlobalOptions& global) {
    auto options = std::make_shared<WatchOptions>();
    arguments.about(
        "Watches the settings file (--file, or the one a host loads) and prints every change another program "
        "(or a person) makes to it, one line per changed key as `key: old -> new`, at once, until interrupted "
        "(Ctrl-C). Records are named by their record key, as `diff` names them; a record that came or went "
        "prints each of its values, with (none) on the side that lacks it. --json prints one JSON object per "
        "changed key and line: {\"key\": ..., \"old\": ..., \"new\": ...}, null for a value that was not there. "
        "A file that is removed or does not load is said on stderr; its next state that loads is told against "
        "the settings last read. Exit code 0 when interrupted, 1 when there is nothing to watch. Writes "
        "nothing.");
    arguments.flag("--json", options->json, "Print each change as a JSON object on a line");
    return [&global, options] { return runWatch(global, *options); };
}

}  // namespace tool
