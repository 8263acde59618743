#include "file/WriteLock.h"

#include <algorithm>

#include "platform/Platform.h"

namespace tervox {
namespace internal {

std::string WriteLock::lockPath(const std::string& path) {
    return platform::replacedFile(path) + ".lock";
}

WriteLock::Result WriteLock::acquire(const std::string& path, int waitMilliseconds) {
    const std::string lock = lockPath(path);
    if (!platform::createFolders(platform::parentFolder(lock))) return Result::FAILED;
    if (!file_.open(lock)) return Result::FAILED;

    platform::FileStamp seen = platform::stampFile(path);
    std::int64_t deadline = platform::steadyMilliseconds() + std::max(waitMilliseconds, 0);
    int pause = 1;
    for (;;) {
        switch (file_.tryLock()) {
            case platform::LockFile::Result::LOCKED: return Result::LOCKED;
            case platform::LockFile::Result::FAILED: file_.close(); return Result::FAILED;
            case platform::LockFile::Result::HELD: break;
        }
        const std::int64_t now = platform::steadyMilliseconds();
        const platform::FileStamp stamp = platform::stampFile(path);
        if (stamp != seen) {  // a save came through: the queue moves
            seen = stamp;
            deadline = now + std::max(waitMilliseconds, 0);
        }
        if (now >= deadline) {
            file_.close();
            return Result::BUSY;
        }
        platform::sleepMilliseconds(static_cast<int>(std::min<std::int64_t>(pause, deadline - now)));
        pause = std::min(pause * 2, 16);
    }
}

}  // namespace internal
}  // namespace tervox
