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
#include "file/DocumentSave.h"
#include "file/SettingsDocument.h"
#include "file/WriteLock.h"
#include "platform/Platform.h"
#include "util/XmlText.h"

namespace tervox {
namespace internal {

namespace {

// Starting values of the three root members; they remain in force when the file lacks the matching
// attribute.
const char* const DEFAULT_VERSION = "Unknown";
const char* const DEFAULT_LOG_DIRECTORY = "c:\\Tervox\\logs\\";
const char* const DEFAULT_CALIBRATION_FILE = "c:\\Tervox\\calibration";

// These bound the loops over filePaths and sections, and getSettings refuses types from
// SECTION_COUNT up, so a new source or section type needs its count raised too.
const int SOURCE_COUNT = 4;
const int SECTION_COUNT = 5;


// A new document for the file at `path`, saving with `wait`.
SettingsDocument* newDocument(const std::string& path, int wait) {
    // The caller owns the result. The wait is copied in, so a later change must be passed on, as
    // setLockWait does.
    SettingsDocument* document = new SettingsDocument(path);
    document->lockWait = wait;
    return document;
}

// Reads the file at `path` into `document`, which then remembers the file as read.
bool readDocument(SettingsDocument& document, const std::string& path, SettingsError* error) {
    platform::SharedVersion version;
    const bool loaded = loadDocument(document, path, error, &version);
    // The stamp is recorded even when loading fails, which gives hasFileChanged something to
    // compare with; the version itself is kept only for a file that loaded.
    document.setFile(version ? version->stamp() : platform::stampFile(path), loaded ? version : nullptr);
    return loaded;
}

// Sets the text when the root carries the attribute; a missing one keeps the member.
void readRootText(const TiXmlElement* root, const char* name, std::string& member) {
    if (const char* text = root->Attribute(name)) member = text;
}

// Whether `section`, the part `type` of `document`, holds values set since it last loaded
// or saved: those its dirty flag shows, and those of the setters that leave the flag alone.
bool holdsUnsavedValues(const SettingsBase* section, int type, const SettingsDocument& document) {
    return section && (section->isDirty() || document.holdsSetValues(type, section));
}

// The walk's verdict when no location loads: the failure of the first location that
// holds something, else that there is no file at all.
void keepFirstFailure(SettingsError& verdict, const SettingsError& failure) {
    // With failures missing, malformed, missing in that order, the second replaces the first and
    // this return then keeps it, so the caller hears about the malformed file.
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

// The paths must be generated before load, which walks them. Without loadNow there is no document
// yet, and getSettings returns null.
Settings::Settings(bool loadNow)
    : SettingsBase(nullptr),
      version(DEFAULT_VERSION),
      logFileDirectory(DEFAULT_LOG_DIRECTORY),
      calibrationFilePath(DEFAULT_CALIBRATION_FILE),
      source(SOURCE_USER_PROFILE),
      lockWait(DEFAULT_LOCK_WAIT) {
    initialize();
    if (loadNow) load();
}

Settings::Settings(const char* filePath)
    : SettingsBase(nullptr),
      version(DEFAULT_VERSION),
      logFileDirectory(DEFAULT_LOG_DIRECTORY),
      calibrationFilePath(DEFAULT_CALIBRATION_FILE),
      source(SOURCE_EXPLICIT_PATH),
      lockWait(DEFAULT_LOCK_WAIT) {
    initialize();
    // Must follow initialize, which clears this entry. A null path becomes empty, which the walk
    // treats as a missing file before going on to the next location.
    filePaths[SOURCE_EXPLICIT_PATH] = filePath ? filePath : "";
}

Settings::~Settings() {
    // The sections hold this same pointer, and the SettingsBase destructor does not free it, so it
    // is deleted once, here.
    delete document;
    document = nullptr;
    deleteSections();
}

Settings::Settings(const Settings& other) : SettingsBase(nullptr) {
    // The copy does not share the other object's sections; it makes its own when they are asked
    // for.
    for (SettingsBase*& section : sections) section = nullptr;
    copyFrom(other);
}

// The sections handed out stay: like a reload, each is given the new document and reads
// it again, so a host's section pointers never dangle.
Settings& Settings::operator=(const Settings& other) {
    if (this != &other) {
        // copyFrom overwrites the pointer without freeing it. The old document is deleted last,
        // once the sections have moved to the new one.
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
    lockWait = other.lockWait;
    // Each object deletes its document, so the copy needs one of its own; sharing the pointer
    // would free it twice.
    if (const SettingsDocument* shared = SettingsDocument::of(other.document))
        document = new SettingsDocument(*shared);
    else
        document = nullptr;
    // The root part of the copied document has to belong to this object, not to the one copied
    // from.
    if (SettingsDocument* own = SettingsDocument::of(document)) own->setOwner(SettingsDocument::ROOT, this);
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
    // A location whose folder cannot be resolved keeps an empty path, and loadXmlDocument later
    // reports it as missing.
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
    // On this failure path stays as it was; only an unsupported source clears it.
    if (!PathUtil::resolve(specifier, folder)) return false;
    path = folder + PathUtil::SEPARATOR + "Tervox" + PathUtil::SEPARATOR + "Settings.xml";
    return true;
}

bool Settings::load() { return loadRoot(true); }

bool Settings::loadAtSource() { return loadRoot(false); }

bool Settings::loadRoot(bool walk) {
    if (!loadXml(walk)) return false;
    readRootValues();
    dirty = false;
    return true;
}

void Settings::readRootValues() {
    // Without a Settings root the members keep their present values, which after an earlier load
    // may not be the defaults.
    if (const TiXmlElement* root = document->FirstChildElement("Settings")) {
        readRootText(root, "version", version);
        readRootText(root, "log_dir", logFileDirectory);
        readRootText(root, "calibration_file", calibrationFilePath);
    }
    if (SettingsDocument* shared = SettingsDocument::of(document))
        shared->partLoaded(SettingsDocument::ROOT, this);
}

// Without `walk`, only the first location is tried, and its failure is the verdict.
bool Settings::loadXml(bool walk) {
    const int first = source;
    bool loaded = false;
    SettingsError verdict(SettingsError::CAUSE_MISSING, "", "no settings file at any location");
    for (int index = first; index < (walk ? SOURCE_COUNT : first + 1); ++index) {
        if (!loadXmlDocument(filePaths[index].c_str())) {
            if (walk) keepFirstFailure(verdict, lastError);
            else verdict = lastError;
            continue;
        }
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
        loaded = copyToUserLocation(filePaths[index], userPath, verdict);
        break;
    }
    if (loaded) lastError.clear();
    else lastError = verdict;
    // Sections handed out keep working: each takes the new document and loads again.
    reloadSections(true);
    return loaded;
}

void Settings::reloadSections(bool read) {
    // All sections receive the document before the first one loads, since their old pointer may
    // already be deleted.
    adoptDocument(document);
    if (!read) return;
    for (SettingsBase* section : sections)
        if (section) section->load();
}

// Under the user file's write lock, so that two programs walking at once make one copy:
// a user file that loads now (made meanwhile) is read instead; one that does not load is
// kept aside (never overwritten); then the document is written there.
// What it did is noted in the document (getFileActions).
bool Settings::copyToUserLocation(const std::string& foundAt, const std::string& userPath, SettingsError& verdict) {
    WriteLock lock;
    const platform::Status locked = lock.acquire(userPath, lockWait);
    if (!locked.ok()) {
        verdict = WriteLock::failure(locked, userPath, lockWait);
        return false;
    }
    if (platform::fileKind(userPath) == platform::FileKind::REGULAR) {
        SettingsDocument* made = newDocument(userPath, lockWait);
        if (readDocument(*made, userPath, nullptr)) {
            delete document;
            document = made;
            return true;
        }
        delete made;
    }
    SettingsDocument* shared = SettingsDocument::of(document);
    SettingsDocument::FileActions& actions = shared->actions;
    if (!keepAsideUnreadable(userPath, verdict, &actions.keptAsideAs, &actions.keptAsideReason)) return false;
    if (!actions.keptAsideAs.empty()) actions.keptAside = userPath;
    document->SetValue(userPath);
    platform::SharedVersion written;
    if (!saveDocument(*document, userPath, &verdict, &written)) return false;
    shared->setFile(written ? written->stamp() : platform::stampFile(userPath), written);
    actions.copiedFrom = foundAt;
    actions.copiedTo = userPath;
    return true;
}

// Makes `next` the document of this object and of every section handed out, each part
// owned by its own object.
void Settings::adoptDocument(TiXmlDocument* next) {
    // The previous document is not deleted here. Callers do that, and reload still needs it after
    // this call.
    document = next;
    SettingsDocument* shared = SettingsDocument::of(document);
    if (shared) shared->setOwner(SettingsDocument::ROOT, this);
    for (int type = 0; type < SECTION_COUNT; ++type) {
        if (!sections[type]) continue;
        sections[type]->document = document;
        if (shared) shared->setOwner(type, sections[type]);
    }
}

bool Settings::loadXmlDocument(const char* path) {
    // Sections still point at the deleted document until loadXml ends with reloadSections, so
    // nothing may use them in between.
    delete document;
    SettingsDocument* next = newDocument(path ? path : "", lockWait);
    document = next;
    // An empty path fails without touching the disk, yet leaves a new empty document in place, so
    // the member does not dangle.
    if (next->ValueStr().empty()) {
        lastError = SettingsError(SettingsError::CAUSE_MISSING, "", "no path for this location");
        return false;
    }
    return readDocument(*next, next->ValueStr(), &lastError);
}

bool Settings::save() {
    // Saving without a prior load starts a document at the current source's path. TinyXML's
    // LinkEndChild takes ownership of the declaration.
    if (!document) {
        // (also hands the new document to sections kept by an assignment from an unloaded object)
        adoptDocument(newDocument(filePaths[source], lockWait));
        document->LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
    }
    DocumentPart part;
    part.index = SettingsDocument::ROOT;
    part.holder = this;
    part.path = {"Settings"};
    part.scope = MergeScope::ATTRIBUTES;
    // Only the three root attributes are set here; sections with unsaved changes are not written
    // by this callback.
    part.write = [this](TiXmlDocument& into) {
        TiXmlElement* root = TiXmlUtil::getChildElement(&into, "Settings", true);
        root->SetAttribute("version", version.c_str());
        root->SetAttribute("log_dir", logFileDirectory.c_str());
        root->SetAttribute("calibration_file", calibrationFilePath.c_str());
    };
    part.reload = [this] { readRootValues(); };
    // On failure dirty stays set, so the changes still count as unsaved and reload will not
    // overwrite them.
    if (!saveDocumentPart(*document, part, lastError)) return false;
    dirty = false;
    return true;
}

Settings::FileActions Settings::getFileActions() const {
    FileActions out;
    if (const SettingsDocument* shared = SettingsDocument::of(document)) {
        out.copiedFrom = shared->actions.copiedFrom;
        out.copiedTo = shared->actions.copiedTo;
        out.keptAside = shared->actions.keptAside;
        out.keptAsideAs = shared->actions.keptAsideAs;
        out.keptAsideReason = shared->actions.keptAsideReason;
    }
    return out;
}

bool Settings::hasFileChanged() const {
    // Without a document, the current source's path is checked against a default stamp.
    const std::string path = document ? document->ValueStr() : filePaths[source];
    const SettingsDocument* shared = SettingsDocument::of(document);
    return platform::stampFile(path) != (shared ? shared->fileStamp() : platform::FileStamp());
}

bool Settings::reload() {
    SettingsDocument* shared = SettingsDocument::of(document);
    if (!shared) return load();
    const bool fileChanged = hasFileChanged();
    if (fileChanged) {
        SettingsDocument* next = newDocument(shared->ValueStr(), lockWait);
        SettingsError error;
        if (!readDocument(*next, next->ValueStr(), &error)) {
            delete next;
            lastError = error;
            return false;
        }
        // Parts with unsaved changes keep the version their values came from: their next
        // save merges against it.
        adoptDocument(next);
        if (dirty) next->keepBase(SettingsDocument::ROOT, this, *shared);
        for (int type = 0; type < SECTION_COUNT; ++type)
            if (holdsUnsavedValues(sections[type], type, *shared)) next->keepBase(type, sections[type], *shared);
        delete shared;
        shared = next;
    }
    // Without a new file, a clean part may still be older than the document: a save of
    // another part merged other programs' changes into it.
    for (int type = 0; type < SECTION_COUNT; ++type) {
        SettingsBase* section = sections[type];
        if (section && !holdsUnsavedValues(section, type, *shared) &&
            (fileChanged || !shared->isCurrent(type, section)))
            section->load();
    }
    if (!dirty && (fileChanged || !shared->isCurrent(SettingsDocument::ROOT, this))) readRootValues();
    lastError.clear();
    return true;
}

void Settings::setLockWait(int milliseconds) {
    // A negative wait counts as 0, so -5 is stored as 0. The open document has its own copy and is
    // updated as well.
    lockWait = milliseconds < 0 ? 0 : milliseconds;
    if (SettingsDocument* shared = SettingsDocument::of(document)) shared->lockWait = lockWait;
}

SettingsBase* Settings::getSettings(SettingsBase::Type type) {
    // The type indexes sections, so 5 or a negative value must stop here.
    if (type < TYPE_CALIBRATION || type >= SECTION_COUNT) return nullptr;
    if (!sections[type]) loadSettings(type);
    // Later calls return the same pointer, which this object owns. It is returned even when the
    // section's load failed, and is null if there was no document to make it from.
    return sections[type];
}

bool Settings::loadSettings(SettingsBase::Type type) {
    if (!document) return false;
    if (!sections[type]) {
        sections[type] = createSection(type, document);
        if (SettingsDocument* shared = SettingsDocument::of(document)) shared->setOwner(type, sections[type]);
    }
    return sections[type] && sections[type]->load();
}

bool Settings::isLoadableFile(const char* path, std::string* reason) {
    TiXmlDocument probe;
    SettingsError error;
    // Uses a document of its own, so no Settings object is affected; reason is written only on
    // failure.
    if (loadDocument(probe, path ? path : "", &error)) return true;
    if (reason) *reason = error.getText();
    return false;
}

// Only sets where the next load begins its walk; the present document stays.
bool Settings::setSource(Source value) {
    if (value < SOURCE_EXPLICIT_PATH || value > SOURCE_FALLBACK) return false;
    source = value;
    return true;
}

const char* Settings::getFilePath(Source which) {
    if (which < SOURCE_EXPLICIT_PATH || which > SOURCE_FALLBACK) return nullptr;
    // The pointer refers to the stored string, so it must not outlive this object or a change of
    // that path.
    return filePaths[which].empty() ? nullptr : filePaths[which].c_str();
}

bool Settings::setVersion(const char* text) {
    // Text that isXmlText refuses is rejected whole, leaving version and dirty alone; the two
    // setters below store the result of xmlText instead.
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
