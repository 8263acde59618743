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

#include <tervox/CalibrationSettings.h>
#include <tervox/ControlPanelSettings.h>
#include <tervox/DisplaySettings.h>
#include <tervox/Settings.h>
#include <tervox/TrackerSettings.h>
#include <tervox/UserSettings.h>

class TiXmlDocument;

namespace tool {

using tervox::internal::CalibrationSettings;
using tervox::internal::ControlPanelSettings;
using tervox::internal::DisplaySettings;
using tervox::internal::Settings;
using tervox::internal::SettingsBase;
using tervox::internal::TrackerSettings;
using tervox::internal::UserSettings;

// What went wrong, for the one line on stderr: the file concerned (may be empty) and why.
struct Failure {
    std::string file;
    std::string reason;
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

// The four locations in walk order (the explicit one holds `file`, when given). Reads
// only.
std::vector<Location> scanLocations(const std::optional<std::string>& file);

// The location a host would load: the first that loads from the walk's start (the
// explicit path when `file` is given, else the user location); null when none does.
const Location* hostLocation(const std::vector<Location>& locations, bool explicitFile);

class Session {
public:
    // Opens `file`, or the file a host would load, without writing anything. Without
    // `file` and with no file at any location, the session holds the library's defaults
    // (hasFile() false); `file` that does not load is a failure.
    static std::unique_ptr<Session> openForReading(const std::optional<std::string>& file,
                                                   Failure& failure);

    // As openForReading, but a session without a file is a failure too (set and import
    // need a file to change): null, with `failure` saying so and pointing to init.
    static std::unique_ptr<Session> openExistingForReading(const std::optional<std::string>& file,
                                                           Failure& failure);

    // Opens `file`, or lets the library walk the locations as a host does. A failure when
    // no file loads: there is nothing to change yet (init makes one).
    static std::unique_ptr<Session> openForWriting(const std::optional<std::string>& file,
                                                   Failure& failure);

    // A new document at `path` holding only the root values' defaults; nothing written.
    static std::unique_ptr<Session> createNew(const std::string& path);

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    bool hasFile() const { return hasFile_; }
    // The file the values came from; saves go to documentPath().
    const std::string& path() const { return path_; }
    std::string documentPath() const;
    Settings::Source source() const { return source_; }

    Settings& settings() { return *settings_; }
    SettingsBase& section(SettingsBase::Type type);
    CalibrationSettings& calibration();
    ControlPanelSettings& controlPanel();
    DisplaySettings& display();
    TrackerSettings& tracker();
    UserSettings& user();
    // The parsed file (null for a session holding only the defaults).
    TiXmlDocument* document() { return hasFile_ ? settings_->getDocument() : nullptr; }

    // Writes a section, or the root values, through the library's save().
    bool save(SettingsBase::Type type) { return saved(section(type)); }
    bool saveRoot() { return saved(*settings_); }

    // Why the last failed save failed, as the library says it ("cannot be written:
    // read-only"), without the file's path.
    const std::string& saveFailure() const { return saveFailure_; }

private:
    Session();

    bool saved(SettingsBase& part) {
        if (part.save()) return true;
        saveFailure_ = part.getLastError().getText();
        return false;
    }

    std::unique_ptr<Settings> settings_;
    std::unique_ptr<TiXmlDocument> blank_;                 // for a session of defaults
    std::unique_ptr<SettingsBase> ownSections_[5];         // for a session of defaults
    bool hasFile_ = false;
    std::string path_;
    Settings::Source source_ = Settings::SOURCE_USER_PROFILE;
    std::string saveFailure_;
};

}  // namespace tool

#endif
