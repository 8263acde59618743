// The lock that every write of a settings file holds for its whole read-merge-write: an
// advisory lock on "<file>.lock" beside the file. Readers take none (a replacement gives
// them whole files). The lock file is never removed by the library; one that another
// program removed or replaced is noticed once locked, and the file now at its path is
// locked instead.
//
// Savers take the lock in order of arrival once one of them has waited a while: a saver
// coming back for the lock may go before savers that wait (it then merges nothing, which
// keeps a tight loop of saves fast), but never before one that has waited longer than
// PATIENCE_MICROSECONDS; those then take it one after another, the longest waiting first.
// A ticket a second old no longer holds anyone back (its saver may be stopped).
#ifndef TERVOX_FILE_WRITELOCK_H
#define TERVOX_FILE_WRITELOCK_H

#include <cstdint>
#include <string>

#include <tervox/SettingsError.h>

#include "platform/Platform.h"

namespace tervox {
namespace internal {

// How long a write waits for the lock by default, in milliseconds.
constexpr int DEFAULT_LOCK_WAIT = 5000;

// How long a saver waits before savers that arrive after it must let it go first.
constexpr std::int64_t PATIENCE_MICROSECONDS = 20000;

// How often, at most, a document's saves look for the leftovers of killed savers beside
// its file (and at its first save).
constexpr std::int64_t LEFTOVER_SWEEP_MILLISECONDS = 10000;

class WriteLock {
public:
    // A lock file kept open between the writes of one file (by the document that writes
    // it), so that each write only locks and unlocks it.
    struct Kept {
        platform::LockFile file;
        std::string path;         // the settings file it is the lock of
        long process = 0;         // the process that opened it (a forked child opens its own)
        std::int64_t swept = -1;  // when its leftovers were last removed (steadyMilliseconds)
    };

    WriteLock() = default;
    ~WriteLock() { release(); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    // Takes the lock of the settings file at `path`, creating its folder and the lock file
    // where missing; OK when it holds it (until this object is destroyed or released).
    // While another program holds it, tries again every little while, for up to
    // `waitMilliseconds`; each time the file itself changes meanwhile (another save came
    // through) the wait starts again, so that a queue of savers never makes a save fail,
    // only a holder that keeps the lock that long without writing: then BUSY. Otherwise
    // why the lock file cannot be made or locked (a folder that is not writable, ...).
    // With `kept`, the lock file opened there for `path` before is used (or opened there),
    // and stays open after the release. Once it holds the lock, removes the leftovers of
    // killed savers beside the file (platform::removeLeftovers): each time without
    // `kept`, with it at the first lock and then every LEFTOVER_SWEEP_MILLISECONDS.
    platform::Status acquire(const std::string& path, int waitMilliseconds, Kept* kept = nullptr);

    // Releases the lock (also done by the destructor).
    void release();

    // What a failed acquire() of the lock of the file at `path` tells the host: the file
    // is busy (CAUSE_BUSY), or why the lock file cannot be had, as a failure to write
    // (CAUSE_PERMISSION, CAUSE_READ_ONLY, ..., CAUSE_OTHER; never CAUSE_MISSING).
    static SettingsError failure(const platform::Status& status, const std::string& path, int waitMilliseconds);

    // "<file>.lock" beside the file that a write of `path` replaces.
    static std::string lockPath(const std::string& path);

private:
    platform::LockFile own_;
    platform::LockFile* held_ = nullptr;  // the lock file whose lock this object holds
    bool keepOpen_ = false;
};

}  // namespace internal
}  // namespace tervox

#endif
