// Reading and writing whole settings documents: the bounded, checked load of a file into
// a TiXmlDocument and the atomic, checked write of a document to its file.
#ifndef TERVOX_FILE_DOCUMENTFILE_H
#define TERVOX_FILE_DOCUMENTFILE_H

#include <cstddef>
#include <string>

#include <tervox/SettingsError.h>

#include "file/DocumentCheck.h"
#include "platform/Platform.h"

class TiXmlDocument;

namespace tervox {
namespace internal {


// Loads the file at `path` into `document` as TinyXML's LoadFile would (end-of-line
// normalisation), but only when it is a regular file within the limits of
// DocumentCheck.h, well-formed XML, and TinyXML's document then holds all of it (see
// checkDocumentText); a file without a declaration is read as UTF-8. True when it was
// read whole. On failure the document is empty and `error` (when not null) says why; on
// success it is cleared.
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
// A document whose file would break a limit of the load (its size, its elements) is not
// written: CAUSE_TOO_LARGE, and the old file stays as it was (the print counts what the
// load's check counts, and stops at the first limit; the new file is removed).
// With `written`, the version written is kept there. `seen`: what is at `path`, as the
// caller holding the write lock just looked (see platform::replaceFile).
bool saveDocument(const TiXmlDocument& document, const std::string& path,
                  SettingsError* error = nullptr, platform::SharedVersion* written = nullptr,
                  const platform::ReplaceTarget* seen = nullptr);

// What a failed write of the file at `path` tells the host, from the platform's status.
SettingsError writeError(const platform::Status& status, const std::string& path);

// Renames the file at `path` out of the way (never overwriting anything), to
// "<path>.unreadable-<UTC yyyymmddThhmmss>" in the same folder (with a number after it
// where that is taken), so that a file that does not load - a hand edit with one typo -
// never vanishes under a save. False, with `error` saying why (the cause of the failed
// rename), when it cannot be. The new name goes to `aside` when it is not null.
bool keepAside(const std::string& path, SettingsError& error, std::string* aside = nullptr);

// Writes `document` to the file name it carries.
bool saveDocument(const TiXmlDocument& document, SettingsError* error = nullptr);

// When the regular file at `path` does not load, keeps it aside (keepAside). True when
// nothing needed keeping or it was kept; false, with `error` saying why, when such a file
// is there and cannot be kept. When it was kept, its new name goes to `aside` and why it
// does not load to `reason` (when they are not null).
bool keepAsideUnreadable(const std::string& path, SettingsError& error, std::string* aside = nullptr,
                         std::string* reason = nullptr);

}  // namespace internal
}  // namespace tervox

#endif
