// The lock that every write of a settings file holds for its whole read-merge-write: an
// advisory lock on "<file>.lock" beside the file. Readers take none (a replacement gives
// them whole files). The lock file is never removed: removing it could let two programs
// hold locks on two different files of that name.
#ifndef TERVOX_FILE_WRITELOCK_H
#define TERVOX_FILE_WRITELOCK_H

#include <string>

#include "platform/FileSharing.h"

namespace tervox {
namespace internal {

// How long a write waits for the lock by default, in milliseconds.
constexpr int DEFAULT_LOCK_WAIT = 5000;

class WriteLock {
public:
    enum class Result {
        LOCKED,  // held until this object is destroyed or released
        BUSY,    // another program held it, and the file did not change, for the whole wait
        FAILED,  // the lock file cannot be made or locked (the folder is not writable, ...)
    };

    WriteLock() = default;
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    // Takes the lock of the settings file at `path`, creating its folder and the lock file
    // where missing. While another program holds it, tries again every few milliseconds,
    // for up to `waitMilliseconds`; each time the file itself changes meanwhile (another
    // save came through) the wait starts again, so that a queue of savers never makes a
    // save fail, only a holder that keeps the lock that long without writing.
    Result acquire(const std::string& path, int waitMilliseconds);

    // Releases the lock (also done by the destructor).
    void release() { file_.close(); }

    // "<file>.lock" beside the file that a write of `path` replaces.
    static std::string lockPath(const std::string& path);

private:
    platform::LockFile file_;
};

}  // namespace internal
}  // namespace tervox

#endif
