#include "Session.h"

#include <filesystem>
#include <system_error>

#include <tinyxml.h>

namespace tool {

namespace {

// The order is the precedence: hostLocation takes the first entry that loads, so moving an entry
// changes which file wins.
const Settings::Source WALK[] = {Settings::SOURCE_EXPLICIT_PATH, Settings::SOURCE_USER_PROFILE,
                                 Settings::SOURCE_ALL_USERS_PROFILE, Settings::SOURCE_FALLBACK};

// The link itself is looked at, not its target, so a dangling symbolic link counts as existing.
// The status call stands left of && and so has set `error` before it is tested; a path that cannot
// be examined counts as absent.
bool pathExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found &&
           !error;
}

}  // namespace

const char* sourceName(Settings::Source source) {
    switch (source) {
        case Settings::SOURCE_EXPLICIT_PATH: return "explicit";
        case Settings::SOURCE_USER_PROFILE: return "user";
        case Settings::SOURCE_ALL_USERS_PROFILE: return "all_users";
        case Settings::SOURCE_FALLBACK: return "fallback";
    }
    return "?";
}

// Each source in WALK gets an entry, even one with no path, so the result keeps the walk's order
// and length. An entry without a path keeps exists and loads false.
std::vector<Location> scanLocations(const std::optional<std::string>& file) {
    Settings paths(file ? file->c_str() : "");  // computes the paths; loads nothing
    std::vector<Location> locations;
    for (const Settings::Source source : WALK) {
        Location location;
        location.source = source;
        if (const char* path = paths.getFilePath(source)) location.path = path;
        if (!location.path.empty()) {
            location.exists = pathExists(location.path);
            // A file that exists but does not load stays in the list with its reason, so a caller
            // can tell it from a missing one.
            location.loads = Settings::isLoadableFile(location.path.c_str(), &location.reason);
        }
        locations.push_back(location);
    }
    return locations;
}

// The result points into `locations`, so it is valid only while that vector lives unchanged. A
// location that is unset, missing or unloadable is passed over: with a broken user file and a good
// all-users file, the all-users entry is returned.
const Location* hostLocation(const std::vector<Location>& locations, bool explicitFile) {
    for (const Location& location : locations) {
        if (location.source == Settings::SOURCE_EXPLICIT_PATH && !explicitFile) continue;
        if (location.loads) return &location;
    }
    return nullptr;
}

Session::Session() = default;
Session::~Session() = default;

std::unique_ptr<Session> Session::openForReading(const std::optional<std::string>& file,
                                                 Failure& failure) {
    std::unique_ptr<Session> session(new Session());
    std::string path;
    if (file) {
        std::string reason;
        if (!Settings::isLoadableFile(file->c_str(), &reason)) {
            failure = {*file, reason};
            return nullptr;
        }
        path = *file;
        session->source_ = Settings::SOURCE_EXPLICIT_PATH;
    } else {
        const std::vector<Location> locations = scanLocations(std::nullopt);
        const Location* found = hostLocation(locations, false);
        if (!found) {
            // What a host sees when there is no file: every section's defaults.
            session->settings_.reset(new Settings(false));
            session->blank_.reset(new TiXmlDocument());
            TiXmlDocument* blank = session->blank_.get();
            session->ownSections_[SettingsBase::TYPE_CALIBRATION].reset(new CalibrationSettings(blank));
            session->ownSections_[SettingsBase::TYPE_CONTROL_PANEL].reset(new ControlPanelSettings(blank));
            session->ownSections_[SettingsBase::TYPE_DISPLAY].reset(new DisplaySettings(blank));
            session->ownSections_[SettingsBase::TYPE_TRACKER].reset(new TrackerSettings(blank));
            session->ownSections_[SettingsBase::TYPE_USER].reset(new UserSettings(blank));
            return session;
        }
        path = found->path;
        session->source_ = found->source;
    }
    // A file that loads at the first location tried is read and nothing is written.
    session->settings_.reset(new Settings(path.c_str()));
    if (!session->settings_->load() || session->settings_->getSource() != Settings::SOURCE_EXPLICIT_PATH) {
        failure = {path, "the file changed while it was being read"};
        return nullptr;
    }
    session->hasFile_ = true;
    session->path_ = path;
    return session;
}

std::unique_ptr<Session> Session::openForWriting(const std::optional<std::string>& file,
                                                 Failure& failure) {
    if (file) return openForReading(file, failure);  // the named file, and only that one
    const std::vector<Location> locations = scanLocations(std::nullopt);
    const Location* found = hostLocation(locations, false);
    if (!found) {
        failure = {"", "no settings file at any location (tervox-settings init makes one)"};
        return nullptr;
    }
    std::unique_ptr<Session> session(new Session());
    session->settings_.reset(new Settings(false));
    if (!session->settings_->load()) {
        const char* user = session->settings_->getFilePath(Settings::SOURCE_USER_PROFILE);
        failure = {user ? user : found->path,
                   "cannot copy the settings file to the user location"};
        return nullptr;
    }
    session->hasFile_ = true;
    session->path_ = found->path;
    session->source_ = found->source;
    return session;
}

std::unique_ptr<Session> Session::createNew(const std::string& path) {
    std::unique_ptr<Session> session(new Session());
    session->settings_.reset(new Settings(path.c_str()));
    session->path_ = path;
    session->source_ = Settings::SOURCE_EXPLICIT_PATH;
    return session;
}

// The parsed document's own name comes first, as it follows the file the library really holds.
// Without a document, the path of the current source is used, or an empty text when there is none.
std::string Session::documentPath() const {
    if (const TiXmlDocument* document = settings_->getDocument()) return document->ValueStr();
    const char* path = settings_->getFilePath(settings_->getSource());
    return path ? path : "";
}

SettingsBase& Session::section(SettingsBase::Type type) {
    if (ownSections_[type]) return *ownSections_[type];
    // The document exists whenever the session holds a file (or after createNew's first
    // save), so the library always hands out the section.
    return *settings_->getSettings(type);
}

CalibrationSettings& Session::calibration() {
    return static_cast<CalibrationSettings&>(section(SettingsBase::TYPE_CALIBRATION));
}
ControlPanelSettings& Session::controlPanel() {
    return static_cast<ControlPanelSettings&>(section(SettingsBase::TYPE_CONTROL_PANEL));
}
DisplaySettings& Session::display() {
    return static_cast<DisplaySettings&>(section(SettingsBase::TYPE_DISPLAY));
}
TrackerSettings& Session::tracker() {
    return static_cast<TrackerSettings&>(section(SettingsBase::TYPE_TRACKER));
}
UserSettings& Session::user() { return static_cast<UserSettings&>(section(SettingsBase::TYPE_USER)); }

std::unique_ptr<Session> Session::openExistingForReading(const std::optional<std::string>& file,
                                                         Failure& failure) {
    std::unique_ptr<Session> session = openForReading(file, failure);
    // A session of bare defaults counts as success for openForReading, so it is turned into a
    // failure here.
    if (session && !session->hasFile()) {
        failure = {"", "no settings file at any location (tervox-settings init makes one)"};
        session.reset();
    }
    return session;
}

}  // namespace tool
