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

platform::Status WriteLock::acquire(const std::string& path, int waitMilliseconds) {
    const std::string lock = lockPath(path);
    platform::Status status = platform::createFolders(platform::parentFolder(lock));
    if (status.ok()) status = file_.open(lock);
    if (!status.ok()) return status;

    platform::FileStamp seen = platform::stampFile(path);
    std::int64_t deadline = platform::steadyMilliseconds() + std::max(waitMilliseconds, 0);
    int pause = 1;
    for (;;) {
        status = file_.tryLock();
        if (status.ok()) return status;
        if (status.code() != platform::StatusCode::BUSY) {
            file_.close();
            return status;
        }
        const std::int64_t now = platform::steadyMilliseconds();
        const platform::FileStamp stamp = platform::stampFile(path);
        if (stamp != seen) {  // a save came through: the queue moves
            seen = stamp;
            deadline = now + std::max(waitMilliseconds, 0);
        }
        if (now >= deadline) {
            file_.close();
            return status;
        }
        platform::sleepMilliseconds(static_cast<int>(std::min<std::int64_t>(pause, deadline - now)));
        pause = std::min(pause * 2, 16);
    }
}

}  // namespace internal
}  // namespace tervox
