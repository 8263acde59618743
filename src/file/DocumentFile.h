// Reading and writing whole settings documents: the bounded, checked load of a file into
// a TiXmlDocument and the atomic, checked write of a document to its file.
#ifndef TERVOX_FILE_DOCUMENTFILE_H
#define TERVOX_FILE_DOCUMENTFILE_H

#include <cstddef>
#include <string>

#include <tervox/SettingsError.h>

class TiXmlDocument;

namespace tervox {
namespace internal {

// Limits of a file the library will parse. A file beyond them counts as unreadable.
constexpr std::size_t MAX_FILE_SIZE = 64u * 1024u * 1024u;
constexpr std::size_t MAX_ELEMENT_DEPTH = 256;
constexpr std::size_t MAX_ATTRIBUTES_PER_ELEMENT = 4096;
// The most heap the nodes and attributes of a parsed file may take by the estimate of
// documentNodeBytes (DocumentScan.h): with the text itself and the strings it holds, a
// load then stays below 512 MiB.
constexpr std::size_t MAX_DOCUMENT_NODE_BYTES = 256u * 1024u * 1024u;

// Loads the file at `path` into `document` as TinyXML's LoadFile would (end-of-line
// normalisation, encoding detection), but only when it is a regular file within the
// limits above. True when it was read and parsed without error. On failure the document
// is empty, or holds what was parsed before the error, and `error` (when not null) says
// why; on success it is cleared.
bool loadDocument(TiXmlDocument& document, const std::string& path, SettingsError* error = nullptr);

// Writes `document` to `path` with exactly the bytes TinyXML's SaveFile(FILE*) prints,
// atomically (see platform::replaceFile). True when the file was written; false leaves
// the old file as it was, and `error` (when not null) says why; on success it is cleared.
bool saveDocument(const TiXmlDocument& document, const std::string& path,
                  SettingsError* error = nullptr);

// Writes `document` to the file name it carries (the save of the settings document and
// of every section). For a document marked by keepAsideBeforeFirstSave, an unreadable
// file at that name is first kept aside, as keepAsideUnreadable does; where it cannot be,
// nothing is written.
bool saveDocument(TiXmlDocument& document, SettingsError* error = nullptr);

// Marks `document` (left by a walk over the locations that loaded nothing) so that its
// next save keeps aside a file at its name that does not load, instead of overwriting it.
void keepAsideBeforeFirstSave(TiXmlDocument& document);

// When the regular file at `path` does not load, renames it (never overwriting anything)
// to "<path>.unreadable-<UTC yyyymmddThhmmss>" in the same folder, so that a hand-edited
// file with one typo does not vanish under a save. True when nothing needed keeping or it
// was kept; false, with `error` saying why, when such a file is there and cannot be kept.
bool keepAsideUnreadable(const std::string& path, SettingsError& error);

}  // namespace internal
}  // namespace tervox

#endif
