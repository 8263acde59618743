// The operating-system calls of the library, behind one small interface with one
// implementation per platform (posix/, windows/). Policy (which folder, which fallback,
// what a failure means to the caller) stays with the callers in document/ and util/;
// these functions only call the system and turn its errors into results.
#ifndef TERVOX_PLATFORM_PLATFORM_H
#define TERVOX_PLATFORM_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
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

// What tells one version of a file from another without reading it. A replacement makes
// a new file (a new file id); a program that rewrites the file in place changes its size
// or its modification time.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t fileId = 0;    // the inode, or the file index
    std::uint64_t size = 0;
    std::int64_t modified = 0;   // modification time in the system's finest unit
};

inline bool operator==(const FileStamp& a, const FileStamp& b) {
    if (!a.exists || !b.exists) return a.exists == b.exists;
    return a.device == b.device && a.fileId == b.fileId && a.size == b.size &&
           a.modified == b.modified;
}
inline bool operator!=(const FileStamp& a, const FileStamp& b) { return !(a == b); }

// The stamp of the file at `path`, following symbolic links; `exists` false when there
// is no regular file there (or it cannot be looked at).
FileStamp stampFile(const std::string& path);

// One version of a file, as this process read or wrote it, kept so that its bytes can be
// read again after other programs replaced the file. On POSIX an open descriptor keeps
// exactly those bytes at no cost in memory, since every replacement renames a new file
// over the path; on Windows the bytes are kept (a handle held open would stop the other
// programs' replacement).
class FileVersion {
public:
    ~FileVersion();
    FileVersion(const FileVersion&) = delete;
    FileVersion& operator=(const FileVersion&) = delete;

    const FileStamp& stamp() const { return stamp_; }

    // Reads the version's bytes into `bytes`. False when they can no longer be had as they
    // were: the file was rewritten in place since (its size or time changed), or larger
    // than `maxSize`, or a read failed.
    bool read(std::size_t maxSize, std::string& bytes) const;

    // For readFile and replaceFile: takes over `descriptor`, open on a regular file, whose
    // bytes are `bytes` (POSIX keeps the descriptor, Windows closes it and keeps the bytes).
    // `stamp`: the file's stamp when the caller has just taken it (else it is looked up).
    // Null when its stamp cannot be had (the descriptor is closed then too).
    static std::shared_ptr<const FileVersion> keep(std::intptr_t descriptor, std::string bytes,
                                                   const FileStamp* stamp = nullptr);

private:
    FileVersion() = default;
    FileStamp stamp_;
    std::intptr_t descriptor_ = -1;
    std::string bytes_;
};

using SharedVersion = std::shared_ptr<const FileVersion>;

// Reads the whole regular file at `path` into `bytes`. Never blocks on a FIFO or a device
// and never reads a folder. On failure (bytes unspecified): NOT_FOUND, NOT_REGULAR,
// TOO_LARGE (more than `maxSize` bytes), or the system's reason it cannot be read. With
// `version`, the version read is kept there (null on failure).
Status readFile(const std::string& path, std::size_t maxSize, std::string& bytes,
                SharedVersion* version = nullptr);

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

// The file that a replacement of `path` replaces, looked at once: a caller that holds the
// file's write lock checks with its stamp whether another program wrote the file, and
// hands it to replaceFile, which then does not look again. Where the platform keeps
// nothing more than the stamp (`complete` false), replaceFile looks itself.
struct ReplaceTarget {
    std::string path;     // as given
    FileStamp stamp;      // of the regular file there; `exists` false for anything else
    bool complete = false;
    // What replaceFile needs (POSIX): why it would refuse (NOT_REGULAR, ...), the file it
    // replaces (the path, or the regular file a symbolic link there names), and that
    // file's permissions, owner and group where it exists.
    Status status;
    std::string file;
    bool exists = false;
    std::uint32_t mode = 0;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
};

// Looks at what is at `path` for a replacement, following symbolic links.
ReplaceTarget inspectTarget(const std::string& path);

// Replaces the file at `path` with the bytes `content` writes, so that a crash or a
// failure at any step leaves either the old file or the new one, whole. One protocol on
// every platform: a new temporary file beside the old one (created exclusively), every
// write, flush and close checked (a kept version's close: see `written`), synced to the
// disk, then put in the old file's place in one step, keeping the old file's permissions.
// POSIX: the new file gets the old one's owner, group and mode and is renamed over it;
// the folder (opened before the new file is made) is synced after the rename, and until
// then the old file keeps a second name, a hard link, so that a failed folder sync puts
// it back (where the file system has no hard links, a failed folder sync leaves the new
// file in place). Windows: ReplaceFileA, which keeps the old file's attributes and
// security and replaces a file that readers hold open; where there is no old file, a move
// written through. A missing folder is created. A symbolic link to a regular file stays a
// link and its target is replaced; a path that names anything else but a regular file (or
// nothing) is refused. On failure nothing is left beside the file, the old file is in
// place, and the result says why. When `content` returns false without a failed write
// the result is FAILED. With `written`, the version written is kept there (null on
// failure): on POSIX the new file's own descriptor, closed when the version is dropped
// (its fsync is what reports a failed write; the close after it reports nothing more).
// `seen`: what inspectTarget found at `path`, when nothing can have changed there since
// (the caller holds the write lock).
Status replaceFile(const std::string& path, const ContentWriter& content,
                   SharedVersion* written = nullptr, const ReplaceTarget* seen = nullptr);

// The same with the bytes given whole.
inline Status replaceFile(const std::string& path, const std::string& bytes,
                          SharedVersion* written = nullptr) {
    return replaceFile(path, [&bytes](FileOutput& output) {
        return output.write(bytes.data(), bytes.size());
    }, written);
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

// Several programs on one file: what tells one version of the file from another, a
// version kept for a later merge, an advisory lock on a lock file, the leftovers of
// saves that were killed, and a watch of the folder that holds the file. The policy (how
// long to wait, in which order, what counts as a change) is the callers'.


// The file that a replacement of `path` writes: `path` itself, or the regular file that a
// symbolic link at `path` names. Locks and watches go beside that file.
std::string replacedFile(const std::string& path);

// The id of this process; a child made by fork has its own.
long processId();

// Whether a process with id `id` runs on this machine (one the system will not tell about,
// another user's, counts as running).
bool processRuns(long id);

// Removes what replaceFile leaves beside the file it replaces when its process is killed
// in the middle (its temporary file, the old file's second name: "<name>.tmp-<pid>-<n>",
// "<name>.old-<pid>-<n>"), where that process no longer runs. Files of a running process
// (this one included) and every other name stay. Only for a caller that holds the file's
// write lock, so that no save is writing them at that moment. The number removed.
int removeLeftovers(const std::string& path);

// An exclusive advisory lock on a lock file, held through a descriptor (a handle) of this
// object's own, so that two objects exclude each other also within one process. The
// system drops it when the object closes it or the process ends, however it ends. Where
// the lock file could be removed while it is held (POSIX), the lock also holds the folder
// that holds the file, so that two programs holding two files of that name still exclude
// each other.
//
// Beside the lock, the file keeps a queue of the objects that wait for it, in order of
// arrival: a ticket is a time on steadyMicroseconds(), held as a shared lock on a byte
// of its own far past the file's end, so that the system drops the ticket of a program
// that ends. Nothing is ever written to the file.
class LockFile {
public:
    LockFile() = default;
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Opens the lock file at `path` (created empty, with the permissions of a new file,
    // when missing; never through a symbolic link): why not when it cannot be opened or
    // made (NOT_FOUND: its folder is missing; NOT_REGULAR: a folder or a link is there).
    Status open(const std::string& path);

    // Tries to take the lock without waiting: OK when taken, BUSY while another holds it,
    // or why the system refuses a lock on this file.
    Status tryLock();

    // Releases the lock; the file stays open for the next tryLock().
    void unlock();

    // Releases the lock (and the ticket) and closes the file. In a child made by fork,
    // where the descriptor is one the parent shares, it is closed without releasing
    // anything the parent holds.
    void close();

    bool isOpen() const { return handle_ != -1; }

    // Whether the lock file now at the path it was opened at is the file this object has
    // open: false once it was removed or replaced (or cannot be looked at).
    bool isCurrent() const;

    // Takes `ticket` in the queue (one per object: a new one replaces the old); OK, or
    // NOT_SUPPORTED where the file system offers no such locks (the queue is then not
    // kept).
    Status joinQueue(std::int64_t ticket);

    // Gives the ticket back.
    void leaveQueue();

    // Whether another object holds a ticket from `first` up to (not including) `end`.
    bool waitsBetween(std::int64_t first, std::int64_t end) const;

private:
    std::intptr_t handle_ = -1;
    std::string path_;             // as opened
    std::uint64_t fileId_ = 0;     // the file it is, as its file system tells it apart
    std::uint64_t device_ = 0;
    std::intptr_t folder_ = -1;    // the folder's descriptor, where it is locked too
    bool queueable_ = false;       // whether the file system keeps the queue's locks
    bool queued_ = false;
    std::int64_t ticket_ = 0;
};

// A steady clock in milliseconds, and a pause of the calling thread.
std::int64_t steadyMilliseconds();
void sleepMilliseconds(int milliseconds);

// The same in microseconds. The clock is the machine's: the same in every process.
std::int64_t steadyMicroseconds();
void sleepMicroseconds(int microseconds);

// Notifications of changes in the folder that holds a file: inotify on POSIX (of the
// folder, since a replacement makes a new file), a directory change notification with an
// event of its own on Windows. While the folder is missing, the nearest folder above it
// that exists is watched, so that the folder and the file are seen to appear.
class FolderWatch {
public:
    FolderWatch();
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Starts watching for the file at `path`. False when the system offers no watch.
    bool start(const std::string& path);

    // What a host's event loop can wait on: a descriptor that is readable, or a handle that
    // is signalled, while a notification is pending; -1 without a watch. It stays the same
    // for the life of the watch.
    std::intptr_t handle() const;

    // Consumes every pending notification. True when one of them may concern the file: its
    // name in the watched folder, a lost notification, or the watch moving to another
    // folder (the file may have appeared or gone with it).
    bool drain();

    // Waits up to `milliseconds` for a notification; at once when one is pending. True
    // when one is pending.
    bool waitFor(int milliseconds);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
}  // namespace internal
}  // namespace tervox

#endif
