// What programs that share one settings file need from the system: the identity of the
// file at a path (the cheap status check), a version of the file kept for a later merge,
// an advisory lock on a lock file, and a watch of the folder that holds the file. Like
// the rest of the platform layer, these only call the system and turn its errors into
// results; the policy (how long to wait, what counts as a change) is the callers'.
#ifndef TERVOX_PLATFORM_FILESHARING_H
#define TERVOX_PLATFORM_FILESHARING_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tervox {
namespace internal {
namespace platform {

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

    // Takes over `descriptor`, an open descriptor of a regular file (POSIX), whose bytes are
    // `bytes` (kept on Windows only). Null when its stamp cannot be had (the descriptor is
    // then closed).
    static std::shared_ptr<const FileVersion> keep(std::intptr_t descriptor, const std::string& bytes);

private:
    FileVersion() = default;
    FileStamp stamp_;
    std::intptr_t descriptor_ = -1;
    std::string bytes_;
};

using SharedVersion = std::shared_ptr<const FileVersion>;

// The file that a replacement of `path` writes: `path` itself, or the regular file that a
// symbolic link at `path` names. Locks and watches go beside that file.
std::string replacedFile(const std::string& path);

// An exclusive advisory lock on a lock file, held through a descriptor (a handle) of this
// object's own, so that two objects exclude each other also within one process. The
// system drops it when the object closes it or the process ends, however it ends.
class LockFile {
public:
    LockFile() = default;
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    enum class Result { LOCKED, HELD, FAILED };

    // Opens the lock file at `path` (created empty, with the permissions of a new file,
    // when missing; never through a symbolic link). False when it cannot be opened or made,
    // or is not a regular file.
    bool open(const std::string& path);

    // Tries to take the lock without waiting: LOCKED, HELD while another holds it, FAILED
    // when the system refuses locks on this file.
    Result tryLock();

    // Releases the lock and closes the file.
    void close();

private:
    std::intptr_t handle_ = -1;
};

// A steady clock in milliseconds, and a pause of the calling thread.
std::int64_t steadyMilliseconds();
void sleepMilliseconds(int milliseconds);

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
    // name in the watched folder (on Windows: any name), a lost notification, or the watch
    // moving to another folder (the file may have appeared or gone with it).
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
