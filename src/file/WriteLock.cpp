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
    if (status.code() != platform::StatusCode::BUSY) {
        // A failure to write the file, whatever stands in the lock file's way (its folder
        // cannot be made, a folder under its name): never one of a file that is missing.
        SettingsError::Cause cause = writeError(status, path).getCause();
        if (cause == SettingsError::CAUSE_MISSING || cause == SettingsError::CAUSE_NOT_A_FILE)
            cause = SettingsError::CAUSE_OTHER;
        return SettingsError(cause, path, "its write lock " + lockPath(path) + " cannot be had: " + status.describe());
    }
    return SettingsError(SettingsError::CAUSE_BUSY, path,
                         "busy: another program held the file's write lock for " +
                             std::to_string(waitMilliseconds) + " ms");
}

namespace {

// Pauses between two looks at the lock, in microseconds: short while this saver may take
// it as soon as it is free, longer while savers before it go first.
constexpr int SHORTEST_PAUSE = 50;
constexpr int LONGEST_PAUSE = 1000;
constexpr int PAUSE_BEHIND_OTHERS = 500;

// A ticket older than this no longer holds others back: its saver may be stopped (a
// debugger, Ctrl-Z) and not take the lock at all, or wait behind saves that take this
// long each (files of tens of megabytes), where the order of arrival matters little.
constexpr std::int64_t STALE_TICKET_MICROSECONDS = 1000000;

platform::Status openLock(platform::LockFile& file, const std::string& lock) {
    platform::Status status = file.open(lock);
    if (status.code() == platform::StatusCode::NOT_FOUND) {  // a file not made yet
        status = platform::createFolders(platform::parentFolder(lock));
        if (status.ok()) status = file.open(lock);
    }
    return status;
}

// The wait for the lock of the settings file at `path`: up to `milliseconds`, counted
// again from each change of the file (a save came through: the queue moves).
class Wait {
public:
    Wait(const std::string& path, int milliseconds) : path_(path), milliseconds_(std::max(milliseconds, 0)) {}

    // Looks at the file at `now` (milliseconds); false once the wait is over.
    bool goesOn(std::int64_t now) {
        const platform::FileStamp stamp = platform::stampFile(path_);
        if (moved_ < 0 || stamp != seen_) {
            seen_ = stamp;
            moved_ = now;
        }
        return now < moved_ + milliseconds_;
    }

    // What is left of the wait at `now`, in microseconds.
    std::int64_t left(std::int64_t now) const { return (moved_ + milliseconds_ - now) * 1000; }

private:
    const std::string& path_;
    const std::int64_t milliseconds_;
    platform::FileStamp seen_;
    std::int64_t moved_ = -1;  // when the file last changed; -1 before the first look
};

// Takes the lock of the open lock `file` of the settings file at `path` in its turn (see
// WriteLock.h): OK, BUSY once the wait is over, or why it cannot be locked.
platform::Status lockInTurn(platform::LockFile& file, const std::string& path, int waitMilliseconds) {
    Wait wait(path, waitMilliseconds);
    std::int64_t ticket = -1;  // none until the lock is found busy
    int pause = SHORTEST_PAUSE;
    for (;;) {
        const std::int64_t now = platform::steadyMicroseconds();
        // Nobody may go before a saver that arrived earlier and has waited too long.
        const std::int64_t before = std::min(ticket < 0 ? now : ticket, now - PATIENCE_MICROSECONDS);
        const bool behind = file.waitsBetween(now - STALE_TICKET_MICROSECONDS, before);
        const platform::Status status = behind ? platform::Status(platform::StatusCode::BUSY) : file.tryLock();
        if (status.code() != platform::StatusCode::BUSY || !wait.goesOn(now / 1000)) {
            file.leaveQueue();
            return status;
        }
        if (ticket < 0) {
            ticket = now;
            file.joinQueue(ticket);  // where there is no queue, the saver waits without one
        }
        // As soon as it is free once this saver has waited too long; later while others go first.
        const bool overdue = now - ticket >= PATIENCE_MICROSECONDS;
        pause = behind ? PAUSE_BEHIND_OTHERS : overdue ? SHORTEST_PAUSE : std::min(pause * 2, LONGEST_PAUSE);
        platform::sleepMicroseconds(static_cast<int>(std::min<std::int64_t>(pause, wait.left(now / 1000))));
    }
}

}  // namespace

platform::Status WriteLock::acquire(const std::string& path, int waitMilliseconds, Kept* kept) {
    release();
    platform::LockFile& file = kept ? kept->file : own_;
    if (kept && kept->process != platform::processId()) {
        // Opened by the parent of this process: a lock on it would be the parent's too.
        kept->file.close();
        kept->path.clear();
    }
    const std::int64_t start = platform::steadyMilliseconds();
    platform::Status status;
    for (;;) {
        if (!file.isOpen() || (kept && kept->path != path)) {
            if (kept) kept->path.clear();
            status = openLock(file, lockPath(path));
            if (!status.ok()) return status;
            if (kept) {
                kept->path = path;
                kept->process = platform::processId();
            }
        }
        status = lockInTurn(file, path, waitMilliseconds);
        if (status.ok() && file.isCurrent()) break;
        // Failed, or the lock file was removed or replaced since it was opened: another
        // program may have made a new one and hold that. Let go; lock the one there now.
        file.close();
        if (kept) kept->path.clear();
        if (!status.ok()) return status;
        if (platform::steadyMilliseconds() - start > std::max(waitMilliseconds, 0))
            return platform::Status(platform::StatusCode::BUSY);  // removed again and again
    }
    held_ = &file;
    keepOpen_ = kept != nullptr;
    const std::int64_t now = platform::steadyMilliseconds();
    if (!kept || kept->swept < 0 || now - kept->swept >= LEFTOVER_SWEEP_MILLISECONDS) {
        platform::removeLeftovers(path);
        if (kept) kept->swept = now;
    }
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
