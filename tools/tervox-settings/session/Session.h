// Opening the settings file the way a host does, with the library's own classes. A
// session for reading writes nothing anywhere: it finds the file a host would load with
// the library's location rules and opens that path explicitly. A session for writing
// lets the library walk the locations as a host's would (which may copy the file to the
// user location), unless the command line named the file.
#ifndef TERVOX_TOOL_SESSION_H
#define TERVOX_TOOL_SESSION_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <tervox/Settings.h>
#include <tervox/SettingsKeys.h>

#include "output/ExitCode.h"

class TiXmlDocument;

namespace tool {

using tervox::internal::Settings;
using tervox::internal::SettingsBase;
using tervox::internal::SettingsKeys;

// What went wrong, for the one line on stderr: the file concerned (may be empty) and why,
// and the exit code that says which kind of failure it is.
struct Failure {
    std::string file;
    std::string reason;
    int code = EXIT_UNREADABLE;
};

// One location of the walk and what lies there.
struct Location {
    Settings::Source source;
    std::string path;    // empty: the location is not set
    bool exists = false;
    bool loads = false;
    std::string reason;  // why the file does not load
};

// "explicit", "user", "all_users", "fallback".
const char* sourceName(Settings::Source source);

// Whether a regular file is at `path` (a link to one counts).
bool isRegularFile(const std::string& path);

// Removes the folder that holds the file at `path` (a copy that keepCopy kept), with
// everything in it.
void removeFolderOf(const std::string& path);

class Session;

// The four locations in walk order (the explicit one holds `file`, when given), each
// file read once (the fallback is the all-users file: it is read for both). Writes
// nothing. With `host`, the session of the file a host would load (hostLocation's) goes
// there, or null when none loads.
std::vector<Location> scanLocations(const std::optional<std::string>& file, std::unique_ptr<Session>* host = nullptr);

// The location a host would load: the first that loads from the walk's start (the
// explicit path when `file` is given, else the user location); null when none does.
const Location* hostLocation(const std::vector<Location>& locations, bool explicitFile);

class Session {
public:
    // Opens `file`, or the file a host would load, reading it once and writing nothing.
    // Without `file` and with no file at any location, the session holds the library's
    // defaults (hasFile() false); `file` that does not load is a failure.
    static std::unique_ptr<Session> openForReading(const std::optional<std::string>& file,
                                                   Failure& failure);

    // As openForReading, but a session without a file is a failure too (set and import
    // need a file to change): null, with `failure` saying so and pointing to init.
    static std::unique_ptr<Session> openExistingForReading(const std::optional<std::string>& file,
                                                           Failure& failure);

    // Opens `file`, or lets the library walk the locations as a host does (which may copy
    // the file to the user location). A failure when no file loads: there is nothing to
    // change yet (init makes one).
    static std::unique_ptr<Session> openForWriting(const std::optional<std::string>& file,
                                                   Failure& failure);

    // A copy of the file openExistingForReading finds, in a temporary folder of its own
    // that goes with the session: changes to it may be saved and read back, to see what
    // the file would hold, while the file itself stays as it is. path() is the file's.
    // Each file is read once, for its copy; the copy that loads is the one opened.
    static std::unique_ptr<Session> openCopy(const std::optional<std::string>& file, Failure& failure);

    // The settings as a new session reads them from the saved copy (openCopy's), or null.
    std::unique_ptr<Session> reopenCopy();

    // The path of openCopy's copy, whose folder the session no longer removes: the
    // caller keeps it, or removes it with removeFolderOf. Empty for another session.
    std::string keepCopy();

    // A new document at `path` holding only the defaults; nothing written until a save.
    static std::unique_ptr<Session> createNew(const std::string& path);

    // Writes every section and the root values through the library's saves (a new file
    // of defaults). False, with `failure` saying why, when a save fails.
    bool saveEverything(Failure& failure);

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    bool hasFile() const { return hasFile_; }
    // The file the values came from; saves go to documentPath().
    const std::string& path() const { return path_; }
    std::string documentPath() const;
    Settings::Source source() const { return source_; }

    Settings& settings() { return *settings_; }
    // Every value of the settings by its key.
    SettingsKeys& keys() { return *keys_; }
    // The parsed file (null for a session holding only the defaults).
    TiXmlDocument* document() { return hasFile_ ? settings_->getDocument() : nullptr; }

private:
    friend std::vector<Location> scanLocations(const std::optional<std::string>&, std::unique_ptr<Session>*);

    Session();

    // A session of the settings loaded from `path` (the file the values come from).
    static std::unique_ptr<Session> adopt(std::unique_ptr<Settings> settings, const std::string& path,
                                          Settings::Source source);
    void open(Settings* settings);

    std::unique_ptr<Settings> settings_;
    std::unique_ptr<SettingsKeys> keys_;
    std::string copyFolder_;  // openCopy's folder, removed with the session
    bool hasFile_ = false;
    std::string path_;
    Settings::Source source_ = Settings::SOURCE_USER_PROFILE;
};

}  // namespace tool

#endif
