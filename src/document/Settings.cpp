#include <tervox/Settings.h>

#include <tinyxml.h>

#include <tervox/CalibrationSettings.h>
#include <tervox/ControlPanelSettings.h>
#include <tervox/DisplaySettings.h>
#include <tervox/PathUtil.h>
#include <tervox/TiXmlUtil.h>
#include <tervox/TrackerSettings.h>
#include <tervox/UserSettings.h>

#include "document/SectionFactory.h"
#include "file/DocumentFile.h"
#include "platform/Platform.h"
#include "util/XmlText.h"

namespace tervox {
namespace internal {

namespace {

const char* const DEFAULT_VERSION = "Unknown";
const char* const DEFAULT_LOG_DIRECTORY = "c:\\Tervox\\logs\\";
const char* const DEFAULT_CALIBRATION_FILE = "c:\\Tervox\\calibration";

const int SOURCE_COUNT = 4;
const int SECTION_COUNT = 5;


// Sets the text when the root carries the attribute; a missing one keeps the member.
void readRootText(const TiXmlElement* root, const char* name, std::string& member) {
    if (const char* text = root->Attribute(name)) member = text;
}

// The walk's verdict when no location loads: the failure of the first location that
// holds something, else that there is no file at all.
void keepFirstFailure(SettingsError& verdict, const SettingsError& failure) {
    if (verdict.isError() && verdict.getCause() != SettingsError::CAUSE_MISSING) return;
    if (!verdict.isError() || failure.getCause() != SettingsError::CAUSE_MISSING) verdict = failure;
}

}  // namespace

SettingsBase* createSection(SettingsBase::Type type, TiXmlDocument* document) {
    switch (type) {
        case SettingsBase::TYPE_CALIBRATION: return new CalibrationSettings(document);
        case SettingsBase::TYPE_CONTROL_PANEL: return new ControlPanelSettings(document);
        case SettingsBase::TYPE_DISPLAY: return new DisplaySettings(document);
        case SettingsBase::TYPE_TRACKER: return new TrackerSettings(document);
        case SettingsBase::TYPE_USER: return new UserSettings(document);
    }
    return nullptr;
}

Settings::Settings(bool loadNow)
    : SettingsBase(nullptr),
      version(DEFAULT_VERSION),
      logFileDirectory(DEFAULT_LOG_DIRECTORY),
      calibrationFilePath(DEFAULT_CALIBRATION_FILE),
      source(SOURCE_USER_PROFILE) {
    initialize();
    if (loadNow) load();
}

Settings::Settings(const char* filePath)
    : SettingsBase(nullptr),
      version(DEFAULT_VERSION),
      logFileDirectory(DEFAULT_LOG_DIRECTORY),
      calibrationFilePath(DEFAULT_CALIBRATION_FILE),
      source(SOURCE_EXPLICIT_PATH) {
    initialize();
    filePaths[SOURCE_EXPLICIT_PATH] = filePath ? filePath : "";
}

Settings::~Settings() {
    delete document;
    document = nullptr;
    deleteSections();
}

Settings::Settings(const Settings& other) : SettingsBase(nullptr) {
    for (SettingsBase*& section : sections) section = nullptr;
    copyFrom(other);
}

// The sections handed out stay: like a reload, each is given the new document and reads
// it again, so a host's section pointers never dangle.
Settings& Settings::operator=(const Settings& other) {
    if (this != &other) {
        TiXmlDocument* old = document;
        copyFrom(other);
        reloadSections(true);
        delete old;
    }
    return *this;
}

void Settings::copyFrom(const Settings& other) {
    for (int i = 0; i < SOURCE_COUNT; ++i) filePaths[i] = other.filePaths[i];
    version = other.version;
    logFileDirectory = other.logFileDirectory;
    calibrationFilePath = other.calibrationFilePath;
    source = other.source;
    dirty = other.dirty;
    document = other.document ? new TiXmlDocument(*other.document) : nullptr;
}

void Settings::deleteSections() {
    for (SettingsBase*& section : sections) {
        delete section;
        section = nullptr;
    }
}

void Settings::initialize() {
    for (SettingsBase*& section : sections) section = nullptr;
    filePaths[SOURCE_EXPLICIT_PATH].clear();
    for (int s = SOURCE_USER_PROFILE; s < SOURCE_COUNT; ++s)
        generateFilePath(static_cast<Source>(s), filePaths[s]);
}

bool Settings::generateFilePath(Source which, std::string& path) {
    PathUtil::PathSpecifier specifier;
    switch (which) {
        case SOURCE_USER_PROFILE: specifier = PathUtil::PATH_SPECIFIER_USER_PROFILE; break;
        case SOURCE_ALL_USERS_PROFILE: specifier = PathUtil::PATH_SPECIFIER_ALL_USERS_PROFILE; break;
        case SOURCE_FALLBACK: specifier = PathUtil::PATH_SPECIFIER_FALLBACK; break;
        default:
            path.clear();
            return false;
    }
    std::string folder = path;
    if (!PathUtil::resolve(specifier, folder)) return false;
    path = folder + PathUtil::SEPARATOR + "Tervox" + PathUtil::SEPARATOR + "Settings.xml";
    return true;
}

bool Settings::load() {
    if (!loadXml()) return false;
    if (const TiXmlElement* root = document->FirstChildElement("Settings")) {
        readRootText(root, "version", version);
        readRootText(root, "log_dir", logFileDirectory);
        readRootText(root, "calibration_file", calibrationFilePath);
    }
    dirty = false;
    return true;
}

bool Settings::loadXml() {
    const int first = source;
    bool loaded = false;
    bool found = false;
    SettingsError verdict(SettingsError::CAUSE_MISSING, "", "no settings file at any location");
    for (int index = first; index < SOURCE_COUNT; ++index) {
        if (!loadXmlDocument(filePaths[index].c_str())) {
            keepFirstFailure(verdict, lastError);
            continue;
        }
        found = true;
        if (index == first) {
            loaded = true;
            break;
        }
        // Found further on: copy it to the user location, which later saves write to.
        source = SOURCE_USER_PROFILE;
        const std::string& userPath = filePaths[SOURCE_USER_PROFILE];
        if (userPath.empty()) {
            verdict = SettingsError(SettingsError::CAUSE_MISSING, "", "no user location to copy the file to");
            break;
        }
        // A file there that does not load (a hand edit with a typo) is kept aside first.
        if (!keepAsideUnreadable(userPath, verdict)) break;
        document->SetValue(userPath);
        loaded = saveDocument(*document, userPath, &verdict);
        break;
    }
    if (loaded) lastError.clear();
    else lastError = verdict;
    // Nothing loaded: the first save writes the fallback location, where a file that does
    // not load may lie; it is kept aside then, never overwritten.
    if (!found) keepAsideBeforeFirstSave(*document);
    reloadSections(true);
    return loaded;
}

void Settings::reloadSections(bool read) {
    for (SettingsBase* section : sections) {
        if (!section) continue;
        section->document = document;
        if (read) section->load();
    }
}

bool Settings::loadXmlDocument(const char* path) {
    delete document;
    document = new TiXmlDocument(path ? path : "");
    if (document->ValueStr().empty()) {
        lastError = SettingsError(SettingsError::CAUSE_MISSING, "", "no path for this location");
        return false;
    }
    return loadDocument(*document, document->ValueStr(), &lastError);
}

bool Settings::save() {
    if (!document) {
        document = new TiXmlDocument(filePaths[source]);
        document->LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
        reloadSections(false);  // sections kept by an assignment from an unloaded object
    }
    TiXmlElement* root = TiXmlUtil::getChildElement(document, "Settings", true);
    if (!root) return false;
    root->SetAttribute("version", version.c_str());
    root->SetAttribute("log_dir", logFileDirectory.c_str());
    root->SetAttribute("calibration_file", calibrationFilePath.c_str());
    if (!saveDocument(*document, &lastError)) return false;
    dirty = false;
    return true;
}

SettingsBase* Settings::getSettings(SettingsBase::Type type) {
    if (type < TYPE_CALIBRATION || type >= SECTION_COUNT) return nullptr;
    if (!sections[type]) loadSettings(type);
    return sections[type];
}

bool Settings::loadSettings(SettingsBase::Type type) {
    if (!document) return false;
    if (!sections[type]) sections[type] = createSection(type, document);
    return sections[type] && sections[type]->load();
}

bool Settings::isLoadableFile(const char* path, std::string* reason) {
    TiXmlDocument probe;
    SettingsError error;
    if (loadDocument(probe, path ? path : "", &error)) return true;
    if (reason) *reason = error.getText();
    return false;
}

bool Settings::setSource(Source value) {
    if (value < SOURCE_EXPLICIT_PATH || value > SOURCE_FALLBACK) return false;
    source = value;
    return true;
}

const char* Settings::getFilePath(Source which) {
    if (which < SOURCE_EXPLICIT_PATH || which > SOURCE_FALLBACK) return nullptr;
    return filePaths[which].empty() ? nullptr : filePaths[which].c_str();
}

bool Settings::setVersion(const char* text) {
    if (!text || !isXmlText(text)) return false;
    version = text;
    dirty = true;
    return true;
}

void Settings::setLogFileDirectory(const char* text) {
    if (!text) return;
    logFileDirectory = xmlText(text);
    dirty = true;
}

void Settings::setCalibrationFilePath(const char* text) {
    if (!text) return;
    calibrationFilePath = xmlText(text);
    dirty = true;
}

}  // namespace internal
}  // namespace tervox
