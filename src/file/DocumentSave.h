// A save of one part of a settings document - a section, or the root values - while
// other programs may write the same file: the read-merge-write under the file's write
// lock.
#ifndef TERVOX_FILE_DOCUMENTSAVE_H
#define TERVOX_FILE_DOCUMENTSAVE_H

#include <functional>
#include <vector>

#include <tervox/SettingsError.h>

#include "file/DocumentMerge.h"

class TiXmlDocument;

namespace tervox {
namespace internal {

class SettingsBase;

// One part of a document, as a save writes it.
struct DocumentPart {
    int index = 0;                      // a SettingsBase::Type, or SettingsDocument::ROOT
    const SettingsBase* holder = nullptr;  // the object whose values are saved
    std::vector<const char*> path;      // the part's element, from the document down
    MergeScope scope = MergeScope::SUBTREE;
    // Writes the holder's values into a document (creating the part's element).
    std::function<void(TiXmlDocument&)> write;
    // Puts the part of a document into the form its writing gives it (what a new section
    // reads from the document and writes back): the texts of the three versions of a merge
    // are then comparable. Empty where the texts are the values (the root).
    std::function<void(TiXmlDocument&)> normalise;
    // The holder reads its values again, after a merge changed its document.
    std::function<void()> reload;
};

// Writes `part` into `document` and the whole document to its file, holding the file's
// write lock throughout. When the file is still the version the holder's values came from
// (or only this document wrote it since), the document is written as it stands. When
// another program wrote it since, the document becomes the file as it is now with what
// the holder changed since its version merged into the part (mergeElement), is written,
// and the holder reloads from it. A file that is there but does not load is kept aside
// first (keepAside); a file that was removed is written anew. False, with `error`, when
// the lock cannot be had in the document's wait (busy), the file cannot be kept aside or
// written; the old file is then untouched and the document holds the holder's values.
// A plain TiXmlDocument (not a SettingsDocument) is written as it stands, under the lock.
bool saveDocumentPart(TiXmlDocument& document, const DocumentPart& part, SettingsError& error);

}  // namespace internal
}  // namespace tervox

#endif
