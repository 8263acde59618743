// Reading and writing whole settings documents: the bounded, checked load of a file into
// a TiXmlDocument and the atomic, checked write of a document to its file.
#ifndef TERVOX_FILE_DOCUMENTFILE_H
#define TERVOX_FILE_DOCUMENTFILE_H

#include <cstddef>
#include <string>

#include <tervox/SettingsError.h>

#include "platform/Platform.h"

class TiXmlDocument;

namespace tervox {
namespace internal {

struct PrintPause;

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
// With `version`, the version of the file that was read is kept there (null when it
// could not be read; a file that was read but did not parse has one).
bool loadDocument(TiXmlDocument& document, const std::string& path, SettingsError* error = nullptr,
                  platform::SharedVersion* version = nullptr);

// The same for the bytes of a file at `path` already read into `text` (which the parse
// may change).
bool parseDocument(TiXmlDocument& document, std::string& text, const std::string& path,
                   SettingsError* error = nullptr);

// Writes `document` to `path` with exactly the bytes TinyXML's SaveFile(FILE*) prints,
// atomically (see platform::replaceFile). True when the file was written; false leaves
// the old file as it was, and `error` (when not null) says why; on success it is cleared.
// With `written`, the version written is kept there. `seen`: what is at `path`, as the
// caller holding the write lock just looked (see platform::replaceFile).
// `pause`: a node the printer waits at (see PrintPause).
bool saveDocument(const TiXmlDocument& document, const std::string& path,
                  SettingsError* error = nullptr, platform::SharedVersion* written = nullptr,
                  const platform::ReplaceTarget* seen = nullptr, const PrintPause* pause = nullptr);

// What a failed write of the file at `path` tells the host, from the platform's status.
SettingsError writeError(const platform::Status& status, const std::string& path);

// Renames the file at `path` out of the way (never overwriting anything), to
// "<path>.unreadable-<UTC yyyymmddThhmmss>" in the same folder (with a number after it
// where that is taken), so that a file that does not load - a hand edit with one typo -
// never vanishes under a save. False, with `error` saying why (the cause of the failed
// rename), when it cannot be.
bool keepAside(const std::string& path, SettingsError& error);

// Writes `document` to the file name it carries.
bool saveDocument(const TiXmlDocument& document, SettingsError* error = nullptr);

// When the regular file at `path` does not load, keeps it aside (keepAside). True when
// nothing needed keeping or it was kept; false, with `error` saying why, when such a file
// is there and cannot be kept.
bool keepAsideUnreadable(const std::string& path, SettingsError& error);

}  // namespace internal
}  // namespace tervox

#endif
