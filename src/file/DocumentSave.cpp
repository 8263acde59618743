#include "file/DocumentSave.h"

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

// Writes the document as it stands; it is then the file's version.
bool writeAsItIs(TiXmlDocument& document, SettingsDocument* shared, const DocumentPart& part,
                 SettingsError& error) {
    platform::SharedVersion written;
    if (!saveDocument(document, document.ValueStr(), &error, &written)) return false;
    if (shared) {
        shared->setFile(written ? written->stamp() : platform::stampFile(document.ValueStr()), written);
        shared->partLoaded(part.index, part.holder);
    }
    return true;
}

// The holder's values written over the version they came from (`base`: what that version
// holds of the part, or null without one), in `mine`.
TiXmlElement* writeOverBase(const platform::SharedVersion& version, const DocumentPart& part,
                            TiXmlDocument& mine, std::unique_ptr<TiXmlElement>& base) {
    std::string bytes;
    const std::string path = mine.ValueStr();
    if (version && version->read(MAX_FILE_SIZE, bytes) && parseDocument(mine, bytes, path)) {
        if (part.normalise) part.normalise(mine);
        if (const TiXmlElement* element = findPart(mine, part.path))
            base.reset(element->Clone()->ToElement());
    } else {
        mine.Clear();  // no common version: all of the holder's values count as its changes
    }
    part.write(mine);
    return findPart(mine, part.path);
}

}  // namespace

bool saveDocumentPart(TiXmlDocument& document, const DocumentPart& part, SettingsError& error) {
    part.write(document);
    const std::string path = document.ValueStr();
    if (path.empty()) return saveDocument(document, path, &error);  // says why it cannot

    SettingsDocument* shared = SettingsDocument::of(&document);
    const int wait = shared ? shared->lockWait : DEFAULT_LOCK_WAIT;
    WriteLock lock;
    const platform::Status locked = lock.acquire(path, wait);
    if (!locked.ok()) {
        error = WriteLock::failure(locked, path, wait);
        return false;
    }
    if (!shared) return writeAsItIs(document, nullptr, part, error);

    // Nobody else wrote since the holder's version (or since this document wrote it, with
    // the holder's values as current as the document): the document is what to write.
    platform::FileStamp baseStamp;
    const platform::SharedVersion base = shared->baseOf(part.index, part.holder, baseStamp);
    const platform::FileStamp disk = platform::stampFile(path);
    const bool parsed = !disk.exists || (disk == baseStamp ? base != nullptr : shared->fileVersion() != nullptr);
    if (parsed && (disk == baseStamp ||
                   (disk == shared->fileStamp() && shared->isCurrent(part.index, part.holder))))
        return writeAsItIs(document, shared, part, error);
    if (!disk.exists) return writeAsItIs(document, shared, part, error);  // removed: written anew

    // Another program wrote the file: its content, with the holder's changes on top.
    TiXmlDocument theirs(path);
    SettingsError unreadable;
    if (!loadDocument(theirs, path, &unreadable)) {
        if (!keepAside(path, error)) return false;
        return writeAsItIs(document, shared, part, error);
    }
    TiXmlDocument mineDocument(path);
    std::unique_ptr<TiXmlElement> baseElement;
    const TiXmlElement* mine = writeOverBase(base, part, mineDocument, baseElement);
    if (part.normalise) part.normalise(theirs);
    TiXmlElement* merged = makePart(theirs, part.path);
    if (!mine || !merged) return writeAsItIs(document, shared, part, error);
    mergeElement(baseElement.get(), *mine, *merged, part.scope);
    document = theirs;
    shared->contentReplaced();
    if (!writeAsItIs(document, shared, part, error)) return false;
    if (part.reload) part.reload();
    return true;
}

}  // namespace internal
}  // namespace tervox
