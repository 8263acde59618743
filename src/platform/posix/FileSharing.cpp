// POSIX implementation of what programs sharing one settings file need: stat(2), a kept
// descriptor, flock(2) and inotify(7).
#include "platform/FileSharing.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tervox {
namespace internal {
namespace platform {

namespace {

FileStamp stampOf(const struct stat& st) {
    FileStamp stamp;
    stamp.exists = S_ISREG(st.st_mode);
    if (!stamp.exists) return stamp;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.fileId = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

int fd(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

FileStamp stampFile(const std::string& path) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return FileStamp();
    return stampOf(st);
}

FileVersion::~FileVersion() {
    if (descriptor_ >= 0) ::close(fd(descriptor_));
}

std::shared_ptr<const FileVersion> FileVersion::keep(std::intptr_t descriptor, const std::string&) {
    struct stat st;
    if (descriptor < 0) return nullptr;
    if (::fstat(fd(descriptor), &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd(descriptor));
        return nullptr;
    }
    std::shared_ptr<FileVersion> version(new FileVersion());
    version->descriptor_ = descriptor;
    version->stamp_ = stampOf(st);
    return version;
}

bool FileVersion::read(std::size_t maxSize, std::string& bytes) const {
    struct stat st;
    if (::fstat(fd(descriptor_), &st) != 0) return false;
    // A program that rewrote the file in place changed these very bytes.
    const FileStamp now = stampOf(st);
    if (now.size != stamp_.size || now.modified != stamp_.modified) return false;
    if (stamp_.size > maxSize) return false;
    bytes.resize(static_cast<std::size_t>(stamp_.size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(fd(descriptor_), &bytes[done], bytes.size() - done,
                                    static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

std::string replacedFile(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return path;
    return resolved;
}

LockFile::~LockFile() { close(); }

bool LockFile::open(const std::string& path) {
    close();
    // Read-only is enough for flock(2), and lets a program lock a file another user made.
    // O_NONBLOCK: a FIFO planted under the name must not block the open.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    if (descriptor < 0) return false;
    struct stat st;
    if (::fstat(descriptor, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(descriptor);
        errno = EINVAL;
        return false;
    }
    handle_ = descriptor;
    return true;
}

LockFile::Result LockFile::tryLock() {
    if (handle_ < 0) return Result::FAILED;
    for (;;) {
        if (::flock(fd(handle_), LOCK_EX | LOCK_NB) == 0) return Result::LOCKED;
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? Result::HELD : Result::FAILED;
    }
}

void LockFile::close() {
    if (handle_ < 0) return;
    ::close(fd(handle_));  // drops the lock with the last descriptor of this open file
    handle_ = -1;
}

std::int64_t steadyMilliseconds() {
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void sleepMilliseconds(int milliseconds) {
    if (milliseconds <= 0) return;
    struct timespec pause = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

// The watch: one inotify instance for the life of the object, with one watch on the
// file's folder, or on the nearest folder above it while that folder is missing.
struct FolderWatch::State {
    int descriptor = -1;
    std::string folder;    // the folder that holds the file
    std::string name;      // the file's name in it
    int watch = -1;        // the current watch
    bool onFolder = false; // whether it is on `folder` itself

    // Watches the deepest folder on the way to `folder` that exists. True when the watch
    // moved (or could not be made again).
    bool arm() {
        std::string target = folder;
        bool deepest = true;
        for (;;) {
            // In the folder: the file written in place, renamed over or away, removed.
            // Above it: a folder made on the way.
            const uint32_t mask = IN_ONLYDIR | IN_DELETE_SELF | IN_MOVE_SELF |
                                  (deepest ? IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE
                                           : IN_CREATE | IN_MOVED_TO);
            const int added = ::inotify_add_watch(descriptor, target.c_str(), mask);
            if (added >= 0) {
                const bool moved = added != watch || onFolder != deepest;
                if (watch >= 0 && added != watch) ::inotify_rm_watch(descriptor, watch);
                watch = added;
                onFolder = deepest;
                return moved;
            }
            if (errno != ENOENT && errno != ENOTDIR) break;
            const std::size_t slash = target.find_last_of('/');
            if (slash == std::string::npos || target == "/") break;
            target = slash == 0 ? "/" : target.substr(0, slash);
            deepest = false;
        }
        if (watch >= 0) ::inotify_rm_watch(descriptor, watch);
        watch = -1;
        return true;
    }
};

FolderWatch::FolderWatch() = default;

FolderWatch::~FolderWatch() {
    if (state_ && state_->descriptor >= 0) ::close(state_->descriptor);
}

bool FolderWatch::start(const std::string& path) {
    std::unique_ptr<State> state(new State());
    state->descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (state->descriptor < 0) return false;
    std::string file = replacedFile(path);
    if (!file.empty() && file[0] != '/') {
        char here[PATH_MAX];
        if (::getcwd(here, sizeof here)) file = std::string(here) + "/" + file;
    }
    const std::size_t slash = file.find_last_of('/');
    state->folder = slash == 0 ? "/" : file.substr(0, slash);
    state->name = file.substr(slash + 1);
    state->arm();
    if (state_ && state_->descriptor >= 0) ::close(state_->descriptor);
    state_ = std::move(state);
    return true;
}

std::intptr_t FolderWatch::handle() const { return state_ ? state_->descriptor : -1; }

bool FolderWatch::drain() {
    if (!state_) return false;
    State& state = *state_;
    bool concerns = false;
    bool rearm = state.watch < 0;
    alignas(struct inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(state.descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                concerns = true;
                rearm = true;
            } else if (event->wd != state.watch) {
                continue;  // a watch given up earlier
            } else if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                rearm = true;
            } else if (!state.onFolder) {
                rearm = true;  // something appeared on the way to the folder
            } else if (event->len > 0 && state.name == event->name) {
                concerns = true;
            }
        }
    }
    if (rearm && state.arm()) concerns = true;
    return concerns;
}

bool FolderWatch::waitFor(int milliseconds) {
    if (!state_) return false;
    struct pollfd entry = {state_->descriptor, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, milliseconds < 0 ? 0 : milliseconds);
        if (ready < 0 && errno == EINTR) continue;
        return ready > 0;
    }
}

}  // namespace platform
}  // namespace internal
}  // namespace tervox
