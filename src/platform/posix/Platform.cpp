// POSIX implementation of the platform layer.
#include "platform/Platform.h"
#include "platform/ContentOutput.h"
#include "platform/FaultInjection.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <locale.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

extern char** environ;

namespace tervox {
namespace internal {
namespace platform {

const char* const SEPARATOR = "/";

bool hasProfileFolderDefaults() { return true; }

bool getEnvironment(const char* name, std::string& value) {
    if (!name || !*name || !environ) return false;
    const std::size_t length = std::strlen(name);
    const char* exact = nullptr;
    const char* other = nullptr;
    for (char** entry = environ; *entry; ++entry) {
        const char* text = *entry;
        if (std::strncmp(text, name, length) == 0 && text[length] == '=') {
            exact = text + length + 1;
            break;
        }
        if (!other && ::strncasecmp(text, name, length) == 0 && text[length] == '=')
            other = text + length + 1;
    }
    const char* found = exact ? exact : other;
    if (!found || !*found) return false;
    value = found;
    return true;
}

bool getModuleFileName(char* buffer, std::size_t size) {
    Dl_info info;
    if (!buffer || size == 0) return false;
    if (::dladdr(reinterpret_cast<void*>(&getModuleFileName), &info) == 0 || !info.dli_fname)
        return false;
    // dladdr may name the module by the path it was loaded with; make it absolute.
    char resolved[PATH_MAX];
    const char* path = ::realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
    const std::size_t length = std::strlen(path);
    if (length == 0 || length >= size) return false;
    std::memcpy(buffer, path, length + 1);
    return true;
}

namespace {

// The one translation of errno into a Status.
Status fromErrno(int error) {
    switch (error) {
        case 0: return Status();
        case ENOENT:
        case ENOTDIR: return Status(StatusCode::NOT_FOUND, error);
        case EISDIR:
        case ELOOP:
        case ENXIO: return Status(StatusCode::NOT_REGULAR, error);
        case EACCES:
        case EPERM: return Status(StatusCode::ACCESS_DENIED, error);
        case EROFS: return Status(StatusCode::READ_ONLY, error);
        case ENOSPC:
        case EDQUOT: return Status(StatusCode::NO_SPACE, error);
        case EIO: return Status(StatusCode::IO, error);
        case EEXIST: return Status(StatusCode::EXISTS, error);
        case EFBIG: return Status(StatusCode::TOO_LARGE, error);
        case EBUSY:
        case ETXTBSY:
        case EWOULDBLOCK: return Status(StatusCode::BUSY, error);
#if EOPNOTSUPP != ENOTSUP
        case EOPNOTSUPP:
#endif
        case ENOTSUP:
        case EXDEV: return Status(StatusCode::NOT_SUPPORTED, error);
        case ENAMETOOLONG:
        case EINVAL: return Status(StatusCode::INVALID, error);
        default: return Status(StatusCode::OTHER, error);
    }
}

Status lastError() { return fromErrno(errno); }

bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Runs the system call `call` unless the fault hook fails it first with its errno.
template <typename F>
int checked(fault::Call which, F call) {
    if (const int error = fault::injected(which)) {
        errno = error;
        return -1;
    }
    return call();
}

// close(2) always releases the descriptor, also when it reports an error.
int closeChecked(int fd) {
    const int error = fault::injected(fault::Call::CLOSE);
    const int result = ::close(fd);
    if (error) errno = error;
    return error ? -1 : result;
}

// write(2) in a loop until every byte is out; EINTR is retried.
Status writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        std::size_t chunk = size;
        ssize_t written = -1;
        if (const int error = fault::injected(fault::Call::WRITE, chunk)) {
            errno = error;
        } else {
            if (chunk == 0 || chunk > size) chunk = size;
            written = ::write(fd, data, chunk);
        }
        if (written < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return Status();
}

// fsync of a folder; some file systems cannot sync folders and say EINVAL.
Status syncFolder(int folder) {
    if (checked(fault::Call::FOLDER_FSYNC, [&] { return ::fsync(folder); }) == 0 || errno == EINVAL)
        return Status();
    return lastError();
}

std::atomic<unsigned> siblingCounter{0};

// "<target>.<tag>-<pid>-<n>": a name beside the target that no other save uses at once.
std::string siblingName(const std::string& target, const char* tag) {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%s-%ld-%u", tag, static_cast<long>(::getpid()),
                  siblingCounter.fetch_add(1));
    return target + suffix;
}

// Creates the temporary file beside `target`, exclusively. -1 (and `status`) when it
// cannot be made.
int createTemporary(const std::string& target, std::string& temporary, Status& status) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = siblingName(target, "tmp");
        const int fd = checked(fault::Call::OPEN, [&] {
            return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          0666);
        });
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    status = lastError();
    return -1;
}

// Gives the new file `fd` the owner and group of the old file `old` where they differ
// from its own (a save by another user, typically root). OWNER when the system refuses:
// the file is then not replaced, since the new one would lock its owner out.
Status keepOwner(int fd, const struct stat& old) {
    struct stat made;
    if (::fstat(fd, &made) != 0) return lastError();
    if (made.st_uid == old.st_uid && made.st_gid == old.st_gid) return Status();
    if (checked(fault::Call::FCHOWN, [&] { return ::fchown(fd, old.st_uid, old.st_gid); }) != 0)
        return Status(StatusCode::OWNER, errno);
    return Status();
}

// Has `content` write the new file `fd`, gives it the old file's owner, group and
// permissions (`old`, when there is an old file), syncs and closes it; OK when all of it
// is on the disk.
Status fillTemporary(int fd, const ContentWriter& content, const struct stat* old) {
    Status status = writeContent(content, [fd](const char* data, std::size_t size) {
        return writeAll(fd, data, size);
    });
    if (status.ok() && old) status = keepOwner(fd, *old);
    if (status.ok() && old &&
        checked(fault::Call::FCHMOD, [&] { return ::fchmod(fd, old->st_mode & 07777); }) != 0)
        status = lastError();
    if (status.ok() && checked(fault::Call::FSYNC, [&] { return ::fsync(fd); }) != 0)
        status = lastError();
    if (closeChecked(fd) != 0 && status.ok()) status = lastError();
    return status;
}

// Whether a failed link(2) says that the file system makes no hard links (here).
bool hasNoHardLinks(int error) {
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EMLINK;
}

// A second name for the old file, which keeps it until the new one is durable, so that a
// failed folder sync can put it back. `backup` stays empty where the file system has no
// hard links: the replacement then goes on without one.
Status linkBackup(const std::string& target, std::string& backup) {
    backup.clear();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = siblingName(target, "old");
        if (checked(fault::Call::LINK, [&] { return ::link(target.c_str(), name.c_str()); }) == 0) {
            backup = name;
            return Status();
        }
        if (errno == EEXIST) continue;
        return hasNoHardLinks(errno) ? Status() : lastError();
    }
    return Status(StatusCode::EXISTS, EEXIST);
}

// The file that replaceFile writes: `path` itself or the regular file that a symbolic
// link at `path` names, and whether an old file is there (then `old` holds its status).
// NOT_REGULAR for anything but a regular file or nothing.
Status replacementTarget(const std::string& path, std::string& target, bool& exists, struct stat& old) {
    target = path;
    exists = false;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Status() : lastError();
    if (S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(path.c_str(), resolved))  // dangling or looping
            return Status(StatusCode::NOT_REGULAR, errno);
        target = resolved;
        if (::stat(target.c_str(), &st) != 0) return lastError();
    }
    if (!S_ISREG(st.st_mode)) return Status(StatusCode::NOT_REGULAR);
    exists = true;
    old = st;
    return Status();
}

// READ_ONLY when the old file must not be replaced by this process: no write permission
// for anyone (as chmod 444 marks a file read-only, which holds for root too), or none
// for this process, or a read-only file system.
Status mayReplace(const std::string& target, const struct stat& old) {
    if ((old.st_mode & 0222) == 0) return Status(StatusCode::READ_ONLY);
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0) return Status();
    if (errno == EACCES || errno == EPERM || errno == EROFS) return Status(StatusCode::READ_ONLY, errno);
    return lastError();
}

}  // namespace

Status createFolders(const std::string& path) {
    if (path.empty()) return Status(StatusCode::INVALID);
    if (isFolder(path)) return Status();
    std::string partial;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        partial = path.substr(0, slash);
        if (!partial.empty() && !isFolder(partial)) {
            if (checked(fault::Call::MAKE_FOLDER, [&] { return ::mkdir(partial.c_str(), 0777); }) != 0 &&
                errno != EEXIST)
                return lastError();
        }
        start = slash + 1;
    }
    return isFolder(path) ? Status() : Status(StatusCode::NOT_FOUND, ENOTDIR);
}

std::string parentFolder(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

FileKind fileKind(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return FileKind::MISSING;
    return S_ISREG(st.st_mode) ? FileKind::REGULAR : FileKind::OTHER;
}

Status readFile(const std::string& path, std::size_t maxSize, std::string& bytes) {
    if (path.empty()) return Status(StatusCode::INVALID);
    // O_NONBLOCK: opening a FIFO for reading must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return lastError();
    struct stat st;
    Status status;
    if (::fstat(fd, &st) != 0) status = lastError();
    else if (!S_ISREG(st.st_mode)) status = Status(StatusCode::NOT_REGULAR);
    else if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxSize)
        status = Status(StatusCode::TOO_LARGE);
    if (status.ok()) {
        bytes.clear();
        bytes.reserve(static_cast<std::size_t>(st.st_size));
        char chunk[65536];
        for (;;) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0) {
                if (errno == EINTR) continue;
                status = lastError();
                break;
            }
            if (got == 0) break;
            if (bytes.size() + static_cast<std::size_t>(got) > maxSize) {  // grew meanwhile
                status = Status(StatusCode::TOO_LARGE);
                break;
            }
            bytes.append(chunk, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    return status;
}

Status replaceFile(const std::string& path, const ContentWriter& content) {
    if (path.empty()) return Status(StatusCode::INVALID);
    std::string target;
    bool exists = false;
    struct stat old;
    Status status = replacementTarget(path, target, exists, old);
    if (status.ok() && exists) status = mayReplace(target, old);
    if (!status.ok()) return status;

    const std::string folderPath = parentFolder(target);
    status = createFolders(folderPath);
    if (!status.ok()) return status;
    // Opened first, so that a folder that cannot be synced stops the save before the
    // rename rather than after it.
    const int folder = checked(fault::Call::FOLDER_OPEN, [&] {
        return ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    });
    if (folder < 0) return lastError();

    std::string temporary;
    std::string backup;
    const int fd = createTemporary(target, temporary, status);
    if (fd >= 0) status = fillTemporary(fd, content, exists ? &old : nullptr);
    if (status.ok() && exists) status = linkBackup(target, backup);
    if (status.ok() &&
        checked(fault::Call::RENAME, [&] { return ::rename(temporary.c_str(), target.c_str()); }) != 0)
        status = lastError();
    if (!status.ok()) {
        if (fd >= 0) ::unlink(temporary.c_str());
        if (!backup.empty()) ::unlink(backup.c_str());
        ::close(folder);
        return status;
    }
    status = syncFolder(folder);
    if (!status.ok()) {
        // The rename may not survive a crash: put the old file (or its absence) back, so
        // that what the failure reports is what readers see.
        if (!backup.empty()) ::rename(backup.c_str(), target.c_str());
        else if (!exists) ::unlink(target.c_str());
        ::fsync(folder);
        ::close(folder);
        return status;
    }
    if (!backup.empty()) ::unlink(backup.c_str());
    ::close(folder);
    return Status();
}

Status renameNoReplace(const std::string& from, const std::string& to) {
    // link + unlink refuses an existing `to` without a race.
    if (checked(fault::Call::LINK, [&] { return ::link(from.c_str(), to.c_str()); }) == 0) {
        if (::unlink(from.c_str()) == 0) return Status();
        const Status status = lastError();
        ::unlink(to.c_str());
        return status;
    }
    if (!hasNoHardLinks(errno)) return lastError();
#if defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return Status();
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
        return lastError();
#endif
    // Neither: a plain rename where nothing is, which a file made meanwhile could lose to.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return Status(StatusCode::EXISTS, EEXIST);
    if (errno != ENOENT) return lastError();
    return ::rename(from.c_str(), to.c_str()) == 0 ? Status() : lastError();
}

bool printToMemory(bool (*print)(std::FILE* stream, const void* context), const void* context,
                   std::string& bytes) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = ::open_memstream(&buffer, &size);
    if (!stream) return false;
    bool ok = print(stream, context);
    if (std::ferror(stream)) ok = false;
    if (std::fclose(stream) != 0) ok = false;
    if (ok && buffer) bytes.assign(buffer, size);
    std::free(buffer);
    return ok;
}

namespace {

// The "C" locale, made once, used for this thread's number conversions only.
locale_t cLocale() {
    static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

class ScopedCLocale {
public:
    ScopedCLocale() : previous_(cLocale() ? ::uselocale(cLocale()) : static_cast<locale_t>(0)) {}
    ~ScopedCLocale() {
        if (previous_) ::uselocale(previous_);
    }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t previous_;
};

}  // namespace

bool scanInt(const char* text, int& value) {
    if (!text) return false;
    ScopedCLocale c;
    int read = 0;
    if (std::sscanf(text, "%d", &read) != 1) return false;
    value = read;
    return true;
}

bool scanDouble(const char* text, double& value) {
    if (!text) return false;
    ScopedCLocale c;
    double read = 0;
    if (std::sscanf(text, "%lf", &read) != 1) return false;
    value = read;
    return true;
}

std::string formatFixed(double value) {
    ScopedCLocale c;
    char buffer[512];  // the largest double in "%f" has 309 digits before the point
    const int length = std::snprintf(buffer, sizeof buffer, "%f", value);
    if (length < 0) return std::string();
    return std::string(buffer, static_cast<std::size_t>(length) < sizeof buffer
                                   ? static_cast<std::size_t>(length) : sizeof buffer - 1);
}

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts;
    ::gmtime_r(&now, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%S", &parts);
    return buffer;
}

}  // namespace platform
}  // namespace internal
}  // namespace tervox
