#include "session/Session.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include <tinyxml.h>

#include <tervox/SettingsError.h>

namespace tool {

namespace {

const Settings::Source WALK[] = {Settings::SOURCE_EXPLICIT_PATH, Settings::SOURCE_USER_PROFILE,
                                 Settings::SOURCE_ALL_USERS_PROFILE, Settings::SOURCE_FALLBACK};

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

std::vector<Location> scanLocations(const std::optional<std::string>& file) {
    Settings paths(file ? file->c_str() : "");  // computes the paths; loads nothing
    std::vector<Location> locations;
    for (const Settings::Source source : WALK) {
        Location location;
        location.source = source;
        if (const char* path = paths.getFilePath(source)) location.path = path;
        if (!location.path.empty()) {
            location.exists = pathExists(location.path);
            location.loads = Settings::isLoadableFile(location.path.c_str(), &location.reason);
        }
        locations.push_back(location);
    }
    return locations;
}

const Location* hostLocation(const std::vector<Location>& locations, bool explicitFile) {
    for (const Location& location : locations) {
        if (location.source == Settings::SOURCE_EXPLICIT_PATH && !explicitFile) continue;
        if (location.loads) return &location;
    }
    return nullptr;
}

namespace {

// Copies the file at `from` to the new file `to` as one version of it, read whole through
// one descriptor. (A copy that takes the file's size by its name before opening it fails,
// or cuts the copy, when another program puts a new version there in between.) False
// with the reason in `why`.
bool copyWhole(const std::filesystem::path& from, const std::filesystem::path& to, std::string& why) {
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        why = "cannot open it: " + std::generic_category().message(errno);
        return false;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        why = "cannot read it";
        return false;
    }
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        why = "cannot write the copy";
        return false;
    }
    return true;
}

}  // namespace

Session::Session() = default;

Session::~Session() {
    keys_.reset();
    settings_.reset();
    if (!copyFolder_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(copyFolder_, error);
    }
}

std::unique_ptr<Session> Session::openCopy(const std::optional<std::string>& file, Failure& failure) {
    std::unique_ptr<Session> found = openExistingForReading(file, failure);
    if (!found) return nullptr;
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    std::filesystem::path folder;
    std::random_device random;
    for (unsigned int attempt = 0; attempt < 100 && folder.empty() && !error; ++attempt) {
        const std::filesystem::path candidate = base / ("tervox-settings-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate, error)) folder = candidate;
    }
    const std::filesystem::path copy = folder / "Settings.xml";
    std::string why = error ? error.message() : "no folder could be made";
    if (folder.empty() || !copyWhole(found->path(), copy, why)) {
        failure = {found->path(), "cannot copy the file to a temporary folder to try the change: " + why};
        if (!folder.empty()) std::filesystem::remove_all(folder, error);
        return nullptr;
    }
    // The copy is the tool's own to write, whatever the file's mode.
    std::filesystem::permissions(copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, error);
    std::unique_ptr<Session> session(new Session());
    session->copyFolder_ = folder.string();
    // Only a copy that loads is opened: a failed load would walk on to the other locations.
    session->open(new Settings(copy.string().c_str()));
    if (!Settings::isLoadableFile(copy.string().c_str()) || !session->settings_->load()) {
        failure = {found->path(), "the file changed while it was being read"};
        return nullptr;
    }
    session->hasFile_ = true;
    session->path_ = found->path();
    session->source_ = found->source();
    return session;
}

std::unique_ptr<Session> Session::reopenCopy() {
    if (copyFolder_.empty()) return nullptr;
    std::unique_ptr<Session> session(new Session());
    const std::string copy = (std::filesystem::path(copyFolder_) / "Settings.xml").string();
    session->open(new Settings(copy.c_str()));
    if (!Settings::isLoadableFile(copy.c_str()) || !session->settings_->load()) return nullptr;
    session->hasFile_ = true;
    session->path_ = path_;
    session->source_ = source_;
    return session;
}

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
            // What a host sees when there is no file: every value's default.
            session->open(new Settings(false));
            return session;
        }
        path = found->path;
        session->source_ = found->source;
    }
    // A file that loads at the first location tried is read and nothing is written.
    session->open(new Settings(path.c_str()));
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
    session->open(new Settings(false));
    if (!session->settings_->load()) {
        const char* user = session->settings_->getFilePath(Settings::SOURCE_USER_PROFILE);
        const std::string why = session->settings_->getLastError().getText();
        failure = {user ? user : found->path,
                   "cannot copy the settings file to the user location" + (why.empty() ? "" : ": " + why)};
        return nullptr;
    }
    session->hasFile_ = true;
    session->path_ = found->path;
    session->source_ = found->source;
    return session;
}

std::unique_ptr<Session> Session::createNew(const std::string& path) {
    std::unique_ptr<Session> session(new Session());
    session->open(new Settings(path.c_str()));
    session->path_ = path;
    session->source_ = Settings::SOURCE_EXPLICIT_PATH;
    return session;
}

void Session::open(Settings* settings) {
    keys_.reset();
    settings_.reset(settings);
    keys_.reset(new SettingsKeys(*settings_));
}

bool Session::saveEverything(Failure& failure) {
    const SettingsBase::Type sections[] = {SettingsBase::TYPE_CALIBRATION, SettingsBase::TYPE_CONTROL_PANEL,
                                           SettingsBase::TYPE_DISPLAY, SettingsBase::TYPE_TRACKER,
                                           SettingsBase::TYPE_USER};
    SettingsBase* failed = settings_->save() ? nullptr : settings_.get();
    for (const SettingsBase::Type type : sections) {
        if (failed) break;
        SettingsBase* section = settings_->getSettings(type);
        if (!section || !section->save()) failed = section ? section : settings_.get();
    }
    if (!failed) return true;
    const std::string why = failed->getLastError().getText();
    failure = {documentPath(), why.empty() ? "cannot write the file" : "cannot write the file: " + why};
    return false;
}

std::string Session::documentPath() const {
    if (const TiXmlDocument* document = settings_->getDocument()) return document->ValueStr();
    const char* path = settings_->getFilePath(settings_->getSource());
    return path ? path : "";
}

std::unique_ptr<Session> Session::openExistingForReading(const std::optional<std::string>& file,
                                                         Failure& failure) {
    std::unique_ptr<Session> session = openForReading(file, failure);
    if (session && !session->hasFile()) {
        failure = {"", "no settings file at any location (tervox-settings init makes one)"};
        session.reset();
    }
    return session;
}

}  // namespace tool
