/*
 * Lets writers of one settings file take turns through a lock file beside it. acquire() opens that
 * lock file, its own or the one the caller keeps, and polls until it has the lock, meets another
 * error or runs out of time. On success it notes in held_ which file is locked and in keepOpen_
 * whether to leave it open, and release() goes by both. failure() turns the status of a failed
 * attempt into the error for the host.
 */
#include "file/WriteLock.h"

#include <algorithm>

#include "file/DocumentFile.h"
#include "platform/Platform.h"

namespace tervox {
namespace internal {

std::string WriteLock::lockPath(const std::string& path) {
    return platform::replacedFile(path) + ".lock";
}

SettingsError WriteLock::failure(const platform::Status& status, const std::string& path,
                                 int waitMilliseconds) {
    if (status.code() != platform::StatusCode::BUSY)
        return SettingsError(writeError(status, path).getCause(), path,
                             "its write lock " + lockPath(path) + " cannot be had: " + status.describe());
    return SettingsError(SettingsError::CAUSE_BUSY, path,
                         "busy: another program held the file's write lock for " +
                             std::to_string(waitMilliseconds) + " ms");
}

namespace {

platform::Status openLock(platform::LockFile& file, const std::string& path) {
    const std::string lock = WriteLock::lockPath(path);
    platform::Status status = file.open(lock);
    if (status.code() == platform::StatusCode::NOT_FOUND) {  // a file not made yet
        status = platform::createFolders(platform::parentFolder(lock));
        if (status.ok()) status = file.open(lock);
    }
    return status;
}

}  // namespace

platform::Status WriteLock::acquire(const std::string& path, int waitMilliseconds, Kept* kept) {
    release();
    platform::LockFile& file = kept ? kept->file : own_;
    platform::Status status;
    // A kept lock file is reused while it is open and still belongs to this path. Its path is
    // cleared before the open, so a failure leaves none on record and the next call opens anew.
    if (!kept || !file.isOpen() || kept->path != path) {
        if (kept) kept->path.clear();
        status = openLock(file, path);
        if (!status.ok()) return status;
        if (kept) kept->path = path;
    }
    status = file.tryLock();
    platform::FileStamp seen;
    std::int64_t deadline = 0;
    // The pauses run 1, 2, 4, 8 and then 16 ms, cut to the time left.
    for (int pause = 1; !status.ok(); pause = std::min(pause * 2, 16)) {
        if (status.code() != platform::StatusCode::BUSY) break;
        const std::int64_t now = platform::steadyMilliseconds();
        const platform::FileStamp stamp = platform::stampFile(path);
        // With a wait of 5000, a first look at 1000 sets the deadline to 6000; a new stamp seen at
        // 4000 moves it to 9000.
        if (deadline == 0 || stamp != seen) {  // the start, or a save came through: the queue moves
            seen = stamp;
            deadline = now + std::max(waitMilliseconds, 0);
        }
        if (now >= deadline) break;
        platform::sleepMilliseconds(static_cast<int>(std::min<std::int64_t>(pause, deadline - now)));
        status = file.tryLock();
    }
    if (!status.ok()) {
        file.close();
        if (kept) kept->path.clear();
        return status;
    }
    held_ = &file;
    keepOpen_ = kept != nullptr;
    return status;
}

void WriteLock::release() {
    if (!held_) return;
    if (keepOpen_) held_->unlock();
    else held_->close();
    held_ = nullptr;
}

}  // namespace internal
}  // namespace tervox
