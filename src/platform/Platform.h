// The operating-system calls of the library, behind one small interface with one
// implementation per platform (posix/, windows/). Policy (which folder, which fallback,
// what a failure means to the caller) stays with the callers in document/ and util/;
// these functions only call the system and turn its errors into results.
#ifndef TERVOX_PLATFORM_PLATFORM_H
#define TERVOX_PLATFORM_PLATFORM_H

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/Status.h"

namespace tervox {
namespace internal {
namespace platform {

// Folder separator of composed paths.
extern const char* const SEPARATOR;

// Capacity of the module-path buffer: large enough for any path of the platform.
#if defined(_WIN32)
constexpr std::size_t MODULE_PATH_CAPACITY = 260;
#else
constexpr std::size_t MODULE_PATH_CAPACITY = 4096;
#endif

// Whether the platform's own profile folders stand in for unset location variables.
bool hasProfileFolderDefaults();

// The value of an environment variable, its name looked up without regard to letter
// case (an exact-case match wins). False, `value` unchanged, when it is not set or set to
// the empty text.
bool getEnvironment(const char* name, std::string& value);

// Writes the full path of the module that holds this library into `buffer` (`size`
// bytes, NUL-terminated). False, buffer unchanged, when the platform cannot tell.
bool getModuleFileName(char* buffer, std::size_t size);

// Creates `path` and every missing parent folder. OK when the folder exists afterwards.
Status createFolders(const std::string& path);

// The folder that holds `path` ("." for a bare file name).
std::string parentFolder(const std::string& path);

enum class FileKind { MISSING, REGULAR, OTHER };

// What is at `path`, following symbolic links.
FileKind fileKind(const std::string& path);

// Reads the whole regular file at `path` into `bytes`. Never blocks on a FIFO or a device
// and never reads a folder. On failure (bytes unspecified): NOT_FOUND, NOT_REGULAR,
// TOO_LARGE (more than `maxSize` bytes), or the system's reason it cannot be read.
Status readFile(const std::string& path, std::size_t maxSize, std::string& bytes);

// Where replaceFile's content writer puts the new file's bytes: buffered, and every write
// of the file checked. write() returns false once a write failed; the failure is what
// replaceFile then returns.
class FileOutput {
public:
    virtual bool write(const char* data, std::size_t size) = 0;

protected:
    ~FileOutput() = default;
};

// Writes the whole content of a new file to the output; false when it could not (a
// failed write of the output, or a failure of its own).
using ContentWriter = std::function<bool(FileOutput& output)>;

// Replaces the file at `path` with `bytes` so that a crash or a failure at any step
// leaves either the old file or the new one, whole: a new temporary file in the same
// folder (created exclusively, with the permissions of the file it replaces, or those of
// a plain new file), every write, flush and close checked, fsync, rename over the
// target, fsync of the folder (opened before the temporary file is made). Until the
// folder is synced the old file keeps a second name beside it, so that a failed folder
// sync puts it back. A missing folder is created. A symbolic link to a regular file
// stays a link and its target is replaced; a path that names anything else but a
// regular file (or nothing) is refused. On failure the temporary file is removed, the
// old file is in place, and the result says why (where the file system has no hard
// links, a failed folder sync after the rename leaves the new file in place). `content`
// writes the new file's bytes; when it returns false without a failed write the result
// is FAILED.
Status replaceFile(const std::string& path, const ContentWriter& content);

// The same with the bytes given whole.
inline Status replaceFile(const std::string& path, const std::string& bytes) {
    return replaceFile(path, [&bytes](FileOutput& output) {
        return output.write(bytes.data(), bytes.size());
    });
}

// Renames `from` to `to`, replacing nothing: EXISTS when `to` exists, or why the rename
// failed. Works also on file systems without hard links.
Status renameNoReplace(const std::string& from, const std::string& to);

// Runs `print` on a stream whose bytes land in `bytes`. False when the stream cannot be
// made, `print` returns false, or the stream reports an error.
bool printToMemory(bool (*print)(std::FILE* stream, const void* context), const void* context,
                   std::string& bytes);

// Numbers as the "C" locale formats and scans them, whatever the process locale.
// scanInt/scanDouble: exactly sscanf "%d" / "%lf"; false, value unchanged, when sscanf
// would convert nothing. formatFixed: snprintf "%f".
bool scanInt(const char* text, int& value);
bool scanDouble(const char* text, double& value);
std::string formatFixed(double value);

// The current time as "YYYYMMDDTHHMMSS" in UTC, for telling file names.
std::string timestamp();

}  // namespace platform
}  // namespace internal
}  // namespace tervox

#endif
