#include "file/DocumentSave.h"

#include <functional>
#include <memory>
#include <string>

#include <tinyxml.h>

#include "file/DocumentFile.h"
#include "file/SettingsDocument.h"
#include "file/WriteLock.h"

namespace tervox {
namespace internal {

namespace {

// The part's element: the first child element of each name in turn. Null when missing.
TiXmlElement* findPart(TiXmlNode& document, const std::vector<const char*>& path) {
    TiXmlNode* node = &document;
    for (const char* name : path) {
        node = node->FirstChildElement(name);
        if (!node) return nullptr;
    }
    return node->ToElement();
}

// The same, creating what is missing as the last child of its parent.
TiXmlElement* makePart(TiXmlNode& document, const std::vector<const char*>& path) {
    TiXmlNode* node = &document;
    for (const char* name : path) {
        TiXmlNode* child = node->FirstChildElement(name);
        node = child ? child : node->LinkEndChild(new TiXmlElement(name));
    }
    return node->ToElement();
}

// Writes the document as it stands; it is then the file's version. `seen`: the file at
// the path as looked at under the lock, when nothing changed it since.
bool writeAsItIs(TiXmlDocument& document, SettingsDocument* shared, const DocumentPart& part,
                 SettingsError& error, const platform::ReplaceTarget* seen = nullptr) {
    platform::SharedVersion written;
    if (!saveDocument(document, document.ValueStr(), &error, &written, seen)) return false;
    if (shared) {
        shared->setFile(written ? written->stamp() : platform::stampFile(document.ValueStr()), written);
        shared->partLoaded(part.index, part.holder);
    }
    return true;
}

// What the holder's version holds of the part, put into `base` in the written form (null
// element: no such version), taken from the document itself while it still holds that
// (the usual case: no other copy is read), else read again from the kept version.
TiXmlElement* baseOfPart(TiXmlDocument& document, SettingsDocument& shared, const DocumentPart& part,
                         const platform::SharedVersion& version, TiXmlDocument& base) {
    if (shared.holdsBaseOf(part.index, part.holder)) {
        const TiXmlElement* held = findPart(document, part.path);
        if (!held) return nullptr;
        std::vector<const char*> parentPath(part.path.begin(), part.path.end() - 1);
        TiXmlNode& parent = parentPath.empty() ? static_cast<TiXmlNode&>(base) : *makePart(base, parentPath);
        if (part.scope == MergeScope::SUBTREE) {
            parent.InsertEndChild(*held);
        } else {
            TiXmlElement attributes(held->Value());
            for (const TiXmlAttribute* a = held->FirstAttribute(); a; a = a->Next())
                attributes.SetAttribute(a->Name(), a->Value());
            parent.InsertEndChild(attributes);
        }
    } else {
        std::string bytes;
        if (!version || !version->read(MAX_FILE_SIZE, bytes) || !parseDocument(base, bytes, base.ValueStr()))
            return nullptr;
    }
    if (part.normalise) part.normalise(base);
    return findPart(base, part.path);
}

// Another program wrote the file since the holder's version (`version`): the document
// becomes the file as it is now with what the holder changed since that version merged
// into the part (a file that does not load is kept aside first, and the document written
// as it stands), is written, and the holder reloads from it. `writePart` writes the
// holder's values into the document.
bool mergeAndWrite(TiXmlDocument& document, SettingsDocument& shared, const DocumentPart& part,
                   const platform::SharedVersion& version, const std::function<void()>& writePart,
                   SettingsError& error) {
    const std::string path = document.ValueStr();
    TiXmlDocument mine(path);
    TiXmlElement* base = baseOfPart(document, shared, part, version, mine);
    std::unique_ptr<TiXmlElement> baseCopy(base ? base->Clone()->ToElement() : nullptr);
    if (!base) mine.Clear();  // no common version: all of the holder's values are its changes
    part.write(mine);
    writePart();
    TiXmlDocument theirs(path);
    SettingsError unreadable;
    if (!loadDocument(theirs, path, &unreadable)) {
        std::string aside;
        if (!keepAside(path, error, &aside)) return false;
        shared.actions.keptAside = path;
        shared.actions.keptAsideAs = aside;
        shared.actions.keptAsideReason = unreadable.getText();
        return writeAsItIs(document, &shared, part, error);
    }
    if (part.normalise) part.normalise(theirs);
    const TiXmlElement* changed = findPart(mine, part.path);
    TiXmlElement* merged = makePart(theirs, part.path);
    if (!changed || !merged) return writeAsItIs(document, &shared, part, error);
    mergeElement(baseCopy.get(), *changed, *merged, part.scope);
    document = theirs;
    shared.contentReplaced();
    if (!writeAsItIs(document, &shared, part, error)) return false;
    if (part.reload) part.reload();
    return true;
}

// The save of a part of a SettingsDocument once the file's write lock is held: written as
// the document stands when nobody else wrote since the holder's version (or since this
// document wrote it, with the holder's values as current as the document), or when the
// file is gone (it is written anew); merged otherwise.
bool saveUnderLock(TiXmlDocument& document, SettingsDocument& shared, const DocumentPart& part,
                   const std::function<void()>& writePart, SettingsError& error) {
    platform::FileStamp baseStamp;
    const platform::SharedVersion version = shared.baseOf(part.index, part.holder, baseStamp);
    const platform::ReplaceTarget seen = platform::inspectTarget(document.ValueStr());  // the replace looks no more
    const platform::FileStamp& disk = seen.stamp;
    const bool parsed = !disk.exists || (disk == baseStamp ? version != nullptr : shared.fileVersion() != nullptr);
    if (!disk.exists || (parsed && (disk == baseStamp || (disk == shared.fileStamp() &&
                                                         shared.isCurrent(part.index, part.holder))))) {
        writePart();
        return writeAsItIs(document, &shared, part, error, &seen);
    }
    return mergeAndWrite(document, shared, part, version, writePart, error);
}

}  // namespace

bool saveDocumentPart(TiXmlDocument& document, const DocumentPart& part, SettingsError& error) {
    SettingsDocument* shared = SettingsDocument::of(&document);
    // Whatever happens, the document then holds the holder's values.
    const std::function<void()> writePart = [&] {
        part.write(document);
        if (shared) shared->partWritten(part.index);
    };
    const std::string path = document.ValueStr();
    if (path.empty()) {
        writePart();
        return saveDocument(document, path, &error);  // says why it cannot
    }
    const int wait = shared ? shared->lockWait : DEFAULT_LOCK_WAIT;
    WriteLock lock;
    const platform::Status locked = lock.acquire(path, wait, shared ? &shared->lock : nullptr);
    if (!locked.ok()) {
        writePart();
        error = WriteLock::failure(locked, path, wait);
        return false;
    }
    if (shared) return saveUnderLock(document, *shared, part, writePart, error);
    writePart();
    return writeAsItIs(document, nullptr, part, error);
}

}  // namespace internal
}  // namespace tervox
