#include "session/Session.h"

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

const char* const NO_FILE = "no settings file at any location (tervox-settings init makes one)";

bool pathExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found &&
           !error;
}

// The settings of the walk that starts at `file` (or at the user location), loaded from
// the location `source` alone; null, with the library's reason, when that file does not
// load. Reads that file once and writes nothing.
std::unique_ptr<Settings> loadLocation(const std::optional<std::string>& file, Settings::Source source,
                                       std::string& reason) {
    std::unique_ptr<Settings> settings(file ? new Settings(file->c_str()) : new Settings(false));
    settings->setSource(source);
    if (settings->loadAtSource()) return settings;
    reason = settings->getLastError().getText();
    return nullptr;
}

// The locations a host tries when no file is named, in walk order, each path once (the
// fallback is the all-users file).
std::vector<std::pair<std::string, Settings::Source>> hostPaths() {
    Settings paths(false);
    std::vector<std::pair<std::string, Settings::Source>> found;
    for (const Settings::Source source : WALK) {
        const char* path = source == Settings::SOURCE_EXPLICIT_PATH ? nullptr : paths.getFilePath(source);
        if (path && (found.empty() || found.back().first != path)) found.emplace_back(path, source);
    }
    return found;
}

// Copies the file at `from` to the new file `to` as one version of it, read whole through
// one descriptor. (A copy that takes the file's size by its name before opening it fails,
// or cuts the copy, when another program puts a new version there in between.) False
// with the reason in `why`; `unreadable` tells a file that cannot be read (which a host
// passes over too) from a copy that cannot be written.
bool copyWhole(const std::filesystem::path& from, const std::filesystem::path& to, std::string& why,
               bool& unreadable) {
    std::ifstream in(from, std::ios::binary);
    const std::string bytes = in ? std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}
                                 : std::string();
    unreadable = !in.is_open() || in.bad();
    if (unreadable) {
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

// A new folder of the tool's own below the temporary folder; empty, with the reason in
// `why`, when none can be made.
std::filesystem::path makeCopyFolder(std::string& why) {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    std::random_device random;
    for (unsigned int attempt = 0; attempt < 100 && !error; ++attempt) {
        const std::filesystem::path candidate = base / ("tervox-settings-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate, error)) return candidate;
    }
    why = error ? error.message() : "no folder could be made";
    return {};
}

// Copies the file at `from` to `copy` and loads the copy: the settings, or null when the
// file is not a regular file (a FIFO would stall the copy), cannot be read or does not
// load, as a host's walk passes over it, and null with `why` set when the copy cannot be
// written. The copy is the tool's own to write, whatever the file's mode.
std::unique_ptr<Settings> loadCopy(const std::string& from, const std::filesystem::path& copy, std::string& why) {
    std::error_code error;
    bool unreadable = false;
    if (!std::filesystem::is_regular_file(from, error)) return nullptr;
    if (!copyWhole(from, copy, why, unreadable)) {
        if (unreadable) why.clear();
        return nullptr;
    }
    std::filesystem::permissions(copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, error);
    std::string reason;
    return loadLocation(copy.string(), Settings::SOURCE_EXPLICIT_PATH, reason);
}

}  // namespace

bool isRegularFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

const char* sourceName(Settings::Source source) {
    switch (source) {
        case Settings::SOURCE_EXPLICIT_PATH: return "explicit";
        case Settings::SOURCE_USER_PROFILE: return "user";
        case Settings::SOURCE_ALL_USERS_PROFILE: return "all_users";
        case Settings::SOURCE_FALLBACK: return "fallback";
    }
    return "?";
}

std::vector<Location> scanLocations(const std::optional<std::string>& file, std::unique_ptr<Session>* host) {
    if (host) host->reset();
    Settings paths(file ? file->c_str() : "");  // computes the paths; loads nothing
    std::vector<Location> locations;
    for (const Settings::Source source : WALK) {
        Location location;
        location.source = source;
        if (const char* path = paths.getFilePath(source)) location.path = path;
        if (!location.path.empty() && !locations.empty() && locations.back().path == location.path) {
            const Location& same = locations.back();
            location.exists = same.exists;
            location.loads = same.loads;
            location.reason = same.reason;
        } else if (!location.path.empty()) {
            location.exists = pathExists(location.path);
            std::unique_ptr<Settings> loaded = loadLocation(file, source, location.reason);
            location.loads = loaded != nullptr;
            if (loaded && host && !*host) *host = Session::adopt(std::move(loaded), location.path, source);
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

Session::Session() = default;

Session::~Session() {
    keys_.reset();
    settings_.reset();
    if (!copyFolder_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(copyFolder_, error);
    }
}

std::unique_ptr<Session> Session::adopt(std::unique_ptr<Settings> settings, const std::string& path,
                                        Settings::Source source) {
    std::unique_ptr<Session> session(new Session());
    session->open(settings.release());
    session->hasFile_ = true;
    session->path_ = path;
    session->source_ = source;
    return session;
}

std::unique_ptr<Session> Session::openCopy(const std::optional<std::string>& file, Failure& failure) {
    std::string why;
    const std::filesystem::path folder = makeCopyFolder(why);
    std::vector<std::pair<std::string, Settings::Source>> candidates = {{file ? *file : "", Settings::SOURCE_EXPLICIT_PATH}};
    if (!file) candidates = hostPaths();
    for (const auto& candidate : candidates) {
        if (folder.empty()) break;
        std::unique_ptr<Settings> loaded = loadCopy(candidate.first, folder / "Settings.xml", why);
        if (!why.empty()) break;
        if (!loaded) continue;  // as a host's walk passes over it
        std::unique_ptr<Session> session = adopt(std::move(loaded), candidate.first, candidate.second);
        session->copyFolder_ = folder.string();
        return session;
    }
    std::error_code error;
    if (!folder.empty()) std::filesystem::remove_all(folder, error);
    if (!why.empty()) {
        failure = {file ? *file : "", "cannot copy the file to a temporary folder to try the change: " + why,
                   EXIT_UNWRITABLE};
        return nullptr;
    }
    // Why not, in the library's words on the file itself.
    if (!file) failure = {"", NO_FILE};
    else if (openForReading(file, failure)) failure = {*file, "the file changed while it was being read"};
    return nullptr;
}

std::unique_ptr<Session> Session::reopenCopy() {
    if (copyFolder_.empty()) return nullptr;
    std::string reason;
    std::unique_ptr<Settings> loaded =
        loadLocation((std::filesystem::path(copyFolder_) / "Settings.xml").string(), Settings::SOURCE_EXPLICIT_PATH, reason);
    return loaded ? adopt(std::move(loaded), path_, source_) : nullptr;
}

std::string Session::keepCopy() {
    if (copyFolder_.empty()) return "";
    const std::string copy = (std::filesystem::path(copyFolder_) / "Settings.xml").string();
    copyFolder_.clear();
    return copy;
}

void removeFolderOf(const std::string& path) {
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(path).parent_path(), error);
}

std::unique_ptr<Session> Session::openForReading(const std::optional<std::string>& file,
                                                 Failure& failure) {
    std::string reason;
    if (file) {
        std::unique_ptr<Settings> loaded = loadLocation(file, Settings::SOURCE_EXPLICIT_PATH, reason);
        if (!loaded) failure = {*file, reason};
        return loaded ? adopt(std::move(loaded), *file, Settings::SOURCE_EXPLICIT_PATH) : nullptr;
    }
    for (const auto& location : hostPaths())
        if (std::unique_ptr<Settings> loaded = loadLocation(std::nullopt, location.second, reason))
            return adopt(std::move(loaded), location.first, location.second);
    // What a host sees when there is no file: every value's default.
    std::unique_ptr<Session> session(new Session());
    session->open(new Settings(false));
    return session;
}

std::unique_ptr<Session> Session::openForWriting(const std::optional<std::string>& file,
                                                 Failure& failure) {
    if (file) return openForReading(file, failure);  // the named file, and only that one
    std::unique_ptr<Settings> settings(new Settings(false));
    if (settings->load()) {
        const TiXmlDocument* document = settings->getDocument();
        const Settings::Source source = settings->getSource();
        return adopt(std::move(settings), document->ValueStr(), source);
    }
    // Either no file loads, or the one found further on could not be copied.
    if (!hostLocation(scanLocations(std::nullopt), false)) {
        failure = {"", NO_FILE};
        return nullptr;
    }
    const char* user = settings->getFilePath(Settings::SOURCE_USER_PROFILE);
    const std::string why = settings->getLastError().getText();
    const Settings::FileActions actions = settings->getFileActions();
    failure = {user ? user : "", "cannot copy the settings file to the user location" + (why.empty() ? "" : ": " + why) +
                                     (actions.keptAsideAs.empty() ? "" : " (the file that did not load there is kept "
                                                                         "aside as " + actions.keptAsideAs + ")"),
               EXIT_UNWRITABLE};
    return nullptr;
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
    failure = {documentPath(), why.empty() ? "cannot write the file" : "cannot write the file: " + why, EXIT_UNWRITABLE};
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
        failure = {"", NO_FILE};
        session.reset();
    }
    return session;
}

}  // namespace tool
