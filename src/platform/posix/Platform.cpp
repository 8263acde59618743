// POSIX implementation of the platform layer.
#include "platform/Platform.h"
#include "platform/ContentOutput.h"
#include "platform/FaultInjection.h"
#include "platform/Leftovers.h"
#include "platform/ReadToEnd.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <locale.h>
#include <pthread.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/vfs.h>
#endif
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
    // Most entries differ in their first letter: that test spares them both comparisons
    // (an unset name, the usual case for some, is looked for through the whole list).
    const int first = std::tolower(static_cast<unsigned char>(*name));
    for (char** entry = environ; *entry; ++entry) {
        const char* text = *entry;
        if (std::tolower(static_cast<unsigned char>(*text)) != first) continue;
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

// What tells this version of a file from others (see FileStamp).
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
std::atomic<long> processNumber{0};

}  // namespace

// Asked of the system once per process (a child made by fork asks again).
long processId() {
    long pid = processNumber.load(std::memory_order_relaxed);
    if (pid != 0) return pid;
    static const int forgetInChild =
        ::pthread_atfork(nullptr, nullptr, [] { processNumber.store(0, std::memory_order_relaxed); });
    (void)forgetInChild;
    pid = static_cast<long>(::getpid());
    processNumber.store(pid, std::memory_order_relaxed);
    return pid;
}

namespace {

// "<name>.<tag>-<pid>-<n>": a name beside the file `name` that no other save uses at once
// (were it taken all the same, the exclusive creation or the link that makes it tries the
// next one).
std::string siblingName(const std::string& name, const char* tag) {
    std::string sibling;
    sibling.reserve(name.size() + 40);
    sibling.append(name).append(1, '.').append(tag).append(1, '-');
    char number[24];
    const std::to_chars_result pid = std::to_chars(number, number + sizeof number, processId());
    sibling.append(number, pid.ptr).append(1, '-');
    const std::to_chars_result n =
        std::to_chars(number, number + sizeof number, siblingCounter.fetch_add(1));
    return sibling.append(number, n.ptr);
}

// The last part of `path`: the name of the file in its folder.
std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates the temporary file beside `name` in `folder`, exclusively. -1 (and `status`)
// when it cannot be made.
int createTemporary(int folder, const std::string& name, std::string& temporary, Status& status) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = siblingName(name, "tmp");
        const int fd = checked(fault::Call::OPEN, [&] {
            return ::openat(folder, temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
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
// the file is then not replaced, since the new one would lock its owner out. `made` is
// the new file's status (its content written: the stamp it keeps, as owner and mode
// change neither its size nor its modification time).
Status keepOwner(int fd, const struct stat& old, struct stat& made) {
    if (::fstat(fd, &made) != 0) return lastError();
    if (made.st_uid == old.st_uid && made.st_gid == old.st_gid) return Status();
    if (checked(fault::Call::FCHOWN, [&] { return ::fchown(fd, old.st_uid, old.st_gid); }) != 0)
        return Status(StatusCode::OWNER, errno);
    return Status();
}

// After every MiB of a new file written, the device is asked to start writing it (nothing
// is waited for), so that it works while the rest of the file is made and the fsync at the
// end finds little left to do. Only a hint: the fsync checks that everything is written.
void startWriteback(int fd, std::size_t size, std::size_t& written, std::size_t& kicked) {
#if defined(__linux__)
    const std::size_t KICK_BYTES = std::size_t(1) << 20;
    written += size;
    if (written - kicked >= KICK_BYTES) {
        ::sync_file_range(fd, off_t(kicked), off_t(written - kicked), SYNC_FILE_RANGE_WRITE);
        kicked = written;
    }
#else
    (void)fd;
    (void)size;
    (void)written;
    (void)kicked;
#endif
}

// Has `content` write the new file `fd`, gives it the old file's owner, group and
// permissions (`old`, when there is an old file) and syncs it; OK when all of it is on the
// disk. Closes it, checked, unless `kept` is given: it then stays open, and `kept` holds
// its stamp.
Status fillTemporary(int fd, const ContentWriter& content, const struct stat* old, FileStamp* kept) {
    std::size_t written = 0;
    std::size_t kicked = 0;
    Status status = writeContent(content, [fd, &written, &kicked](const char* data, std::size_t size) {
        const Status wrote = writeAll(fd, data, size);
        if (wrote.ok()) startWriteback(fd, size, written, kicked);
        return wrote;
    });
    struct stat made;
    if (status.ok() && old) status = keepOwner(fd, *old, made);
    else if (status.ok() && kept && ::fstat(fd, &made) != 0) status = lastError();
    if (status.ok() && kept) *kept = stampOf(made);
    // The permissions are set only where the new file was not made with them already.
    if (status.ok() && old && (made.st_mode & 07777) != (old->st_mode & 07777) &&
        checked(fault::Call::FCHMOD, [&] { return ::fchmod(fd, old->st_mode & 07777); }) != 0)
        status = lastError();
    if (status.ok() && checked(fault::Call::FSYNC, [&] { return ::fsync(fd); }) != 0)
        status = lastError();
    if (!kept && closeChecked(fd) != 0 && status.ok()) status = lastError();
    return status;
}

// Whether a failed link(2) says that the file system makes no hard links (here).
bool hasNoHardLinks(int error) {
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EMLINK;
}

// A second name for the old file, which keeps it until the new one is durable, so that a
// failed folder sync can put it back. `backup` stays empty where the file system has no
// hard links: the replacement then goes on without one.
Status linkBackup(int folder, const std::string& target, std::string& backup) {
    backup.clear();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = siblingName(target, "old");
        if (checked(fault::Call::LINK,
                    [&] { return ::linkat(folder, target.c_str(), folder, name.c_str(), 0); }) == 0) {
            backup = name;
            return Status();
        }
        // EEXIST: the name is taken. ENOENT: another program renamed a file over the old
        // one just then (a link to a file on its way out fails): the one there now is
        // linked instead.
        if (errno == EEXIST || errno == ENOENT) continue;
        return hasNoHardLinks(errno) ? Status() : lastError();
    }
    return lastError();
}

// The files a replacement makes in its folder, until it is done. Unless done() was
// called, the destructor undoes them: a temporary file not yet renamed is removed; a new
// file already renamed into place gives way to the old one (its second name is renamed
// back) or, where there was no old file, is removed, and the folder is synced again. The
// old file's second name is removed either way, and the folder and a new file's
// descriptor still held are closed.
class Replacement {
public:
    Replacement(int folder, std::string name, bool overOldFile)
        : folder(folder), name(std::move(name)), overOldFile_(overOldFile) {}
    ~Replacement() {
        if (!done_ && renamed) {
            if (!backup.empty()) ::renameat(folder, backup.c_str(), folder, name.c_str());
            else if (!overOldFile_) ::unlinkat(folder, name.c_str(), 0);
            backup.clear();
            ::fsync(folder);
        } else if (!done_ && !temporary.empty()) {
            ::unlinkat(folder, temporary.c_str(), 0);
        }
        if (!backup.empty()) ::unlinkat(folder, backup.c_str(), 0);
        if (fd >= 0) ::close(fd);
        ::close(folder);
    }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // The new file is in place for good: its descriptor (-1 when none is held) now
    // belongs to the caller.
    int done() {
        done_ = true;
        const int kept = fd;
        fd = -1;
        return kept;
    }

    const int folder;
    const std::string name;  // the file replaced, in the folder
    std::string temporary;   // the new file's name until it is renamed over `name`
    std::string backup;      // the old file's second name, where it has one
    int fd = -1;             // the new file, while it is held open
    bool renamed = false;    // the new file holds `name`

private:
    const bool overOldFile_;
    bool done_ = false;
};

// READ_ONLY when the old file `name` in `folder` must not be replaced by this process: no
// write permission for anyone (as chmod 444 marks a file read-only, which holds for root
// too), or none for this process, or a read-only file system.
Status mayReplace(int folder, const std::string& name, std::uint32_t mode) {
    if ((mode & 0222) == 0) return Status(StatusCode::READ_ONLY);
    if (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) == 0) return Status();
    if (errno == EACCES || errno == EPERM || errno == EROFS) return Status(StatusCode::READ_ONLY, errno);
    return lastError();
}

// The folder at `path`, opened for its fsync (made where missing, so that a folder that
// cannot be synced stops the save before the rename rather than after it); -1, with
// `status`, when it cannot be.
int openFolder(const std::string& path, Status& status) {
    const auto open = [&path] {
        return checked(fault::Call::FOLDER_OPEN,
                       [&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    };
    int folder = open();
    if (folder < 0 && errno == ENOENT) {
        status = createFolders(path);
        if (!status.ok()) return -1;
        folder = open();
    }
    if (folder < 0) status = lastError();
    return folder;
}

// Creates the new file of `replacement` beside the old one and has `content` fill it,
// with the old file's owner, group and permissions where there is an old file. With
// `kept`, the new file stays open (the replacement holds it) and `kept` holds its stamp.
Status makeNewFile(Replacement& replacement, const ContentWriter& content, const ReplaceTarget& target,
                   FileStamp* kept) {
    Status status;
    const int fd = createTemporary(replacement.folder, replacement.name, replacement.temporary, status);
    if (fd < 0) {
        replacement.temporary.clear();
        return status;
    }
    if (kept) replacement.fd = fd;
    struct stat old = {};
    old.st_mode = static_cast<mode_t>(target.mode);
    old.st_uid = static_cast<uid_t>(target.owner);
    old.st_gid = static_cast<gid_t>(target.group);
    return fillTemporary(fd, content, target.exists ? &old : nullptr, kept);
}

// Reads the open file `fd` to its end (see readToEnd in ReadToEnd.h).
Status readWhole(int fd, std::size_t size, std::size_t maxSize, std::string& bytes) {
    return readToEnd(size, maxSize, bytes, [fd](char* into, std::size_t room, std::size_t& got) {
        ssize_t read;
        while ((read = ::read(fd, into, room)) < 0 && errno == EINTR) {
        }
        if (read < 0) return lastError();
        got = static_cast<std::size_t>(read);
        return Status();
    });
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

Status readFile(const std::string& path, std::size_t maxSize, std::string& bytes,
                SharedVersion* version) {
    if (version) version->reset();
    if (path.empty()) return Status(StatusCode::INVALID);
    // O_NONBLOCK: opening a FIFO for reading must not wait for a writer.
    const int fd = checked(fault::Call::READ,
                           [&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    if (fd < 0) return lastError();
    struct stat st;
    Status status;
    if (::fstat(fd, &st) != 0) status = lastError();
    else if (!S_ISREG(st.st_mode)) status = Status(StatusCode::NOT_REGULAR);
    else if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxSize)
        status = Status(StatusCode::TOO_LARGE);
    if (status.ok()) status = readWhole(fd, static_cast<std::size_t>(st.st_size), maxSize, bytes);
    if (status.ok() && version) {
        // The stamp of the status taken before the read: a file grown meanwhile reads as
        // changed by its next check, and a kept version read again refuses to serve it.
        const FileStamp stamp = stampOf(st);
        // Keeps the descriptor; the bytes are not needed here (no copy of them is made).
        *version = FileVersion::keep(fd, std::string(), &stamp);
    }
    else ::close(fd);
    return status;
}

ReplaceTarget inspectTarget(const std::string& path) {
    ReplaceTarget target;
    target.path = path;
    target.file = path;
    target.complete = true;
    struct stat st;
    if (path.empty()) {
        target.status = Status(StatusCode::INVALID);
        return target;
    }
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) target.status = lastError();
        return target;
    }
    if (S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(path.c_str(), resolved)) {  // dangling or looping
            target.status = Status(StatusCode::NOT_REGULAR, errno);
            return target;
        }
        target.file = resolved;
        if (::stat(target.file.c_str(), &st) != 0) {
            target.status = lastError();
            return target;
        }
    }
    if (!S_ISREG(st.st_mode)) {
        target.status = Status(StatusCode::NOT_REGULAR);
        return target;
    }
    target.stamp = stampOf(st);
    target.exists = true;
    target.mode = static_cast<std::uint32_t>(st.st_mode);
    target.owner = static_cast<std::uint32_t>(st.st_uid);
    target.group = static_cast<std::uint32_t>(st.st_gid);
    return target;
}

Status replaceFile(const std::string& path, const ContentWriter& content, SharedVersion* written,
                   const ReplaceTarget* seen) {
    if (written) written->reset();
    if (path.empty()) return Status(StatusCode::INVALID);
    ReplaceTarget looked;
    if (!seen || !seen->complete || seen->path != path) {
        looked = inspectTarget(path);
        seen = &looked;
    }
    const ReplaceTarget& target = *seen;
    if (!target.status.ok()) return target.status;
    Status status;
    const int folder = openFolder(parentFolder(target.file), status);
    if (folder < 0) return status;
    Replacement replacement(folder, baseName(target.file), target.exists);
    if (target.exists) status = mayReplace(folder, replacement.name, target.mode);
    // The new file, complete and synced; then the old file gets a second name, which
    // keeps it until the new one is durable, and the new one is renamed over it.
    FileStamp stamp;
    if (status.ok()) status = makeNewFile(replacement, content, target, written ? &stamp : nullptr);
    if (status.ok() && target.exists) status = linkBackup(folder, replacement.name, replacement.backup);
    if (status.ok() && checked(fault::Call::RENAME, [&] {
            return ::renameat(folder, replacement.temporary.c_str(), folder, replacement.name.c_str());
        }) != 0)
        status = lastError();
    replacement.renamed = status.ok();
    if (status.ok()) status = syncFolder(folder);
    if (!status.ok()) return status;
    const int kept = replacement.done();
    if (written) *written = FileVersion::keep(kept, std::string(), &stamp);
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

// Several programs on one file: stat(2), kept descriptors, flock(2) and inotify(7).


namespace {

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

std::shared_ptr<const FileVersion> FileVersion::keep(std::intptr_t descriptor, std::string,
                                                     const FileStamp* stamp) {
    if (descriptor < 0) return nullptr;
    FileStamp known;
    if (stamp) {
        known = *stamp;
    } else {
        struct stat st;
        if (::fstat(fd(descriptor), &st) == 0) known = stampOf(st);
    }
    if (!known.exists) {
        ::close(fd(descriptor));
        return nullptr;
    }
    std::shared_ptr<FileVersion> version(new FileVersion());
    version->descriptor_ = descriptor;
    version->stamp_ = known;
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

bool processRuns(long id) {
    if (id <= 0) return true;  // no one process: never taken for a dead one
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

int removeLeftovers(const std::string& path) {
    const std::string file = replacedFile(path);
    const std::string name = baseName(file);
    const int folder = ::open(parentFolder(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return 0;
    DIR* listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return 0;
    }
    int removed = 0;
    const long self = processId();
    while (const dirent* entry = ::readdir(listing)) {
        long process = 0;
        if (!isLeftoverOf(name, entry->d_name, process) || process == self || processRuns(process)) continue;
        if (::unlinkat(folder, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(listing);  // closes `folder` too
    return removed;
}

namespace {

// Where a ticket of the queue lies in the lock file: far past its end (it stays empty).
constexpr off_t QUEUE_START = off_t(1) << 20;

// Whether the file system of `fd` keeps byte-range locks apart from flock(2) locks. Those
// that make flock(2) out of byte-range locks (network and cluster file systems, FUSE)
// would let a ticket stand in the way of the lock itself: no queue there.
bool keepsLocksApart(int fd) {
#if defined(__linux__) && defined(F_OFD_SETLK)
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x6969UL:      // NFS
        case 0x517BUL:      // SMB
        case 0xFF534D42UL:  // CIFS
        case 0xFE534D42UL:  // SMB2
        case 0x65735546UL:  // FUSE
        case 0x01021997UL:  // 9P
        case 0x00C36400UL:  // Ceph
        case 0x01161970UL:  // GFS2
        case 0x7461636FUL:  // OCFS2
        case 0x5346414FUL:  // AFS
        case 0x6B414653UL:  // kAFS
        case 0x13661366UL:  // OrangeFS
        case 0x0BD00BD0UL:  // Lustre
            return false;
        default:
            return true;
    }
#else
    (void)fd;
    return false;
#endif
}

}  // namespace

LockFile::~LockFile() { close(); }

Status LockFile::open(const std::string& path) {
    close();
    // Read-only is enough for flock(2) and for the queue's shared locks, and lets a
    // program lock a file another user made; nothing is ever written to it. O_NOFOLLOW:
    // a link planted under the name is refused; O_NONBLOCK: a FIFO must not block the
    // open (locking one would do no harm); a folder fails with EISDIR.
    const int descriptor =
        ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    if (descriptor < 0) return lastError();
    struct stat st;
    if (::fstat(descriptor, &st) != 0) {
        const Status status = lastError();
        ::close(descriptor);
        return status;
    }
    handle_ = descriptor;
    path_ = path;
    device_ = static_cast<std::uint64_t>(st.st_dev);
    fileId_ = static_cast<std::uint64_t>(st.st_ino);
    // The folder too, where it can be opened; without it the lock file alone excludes.
    folder_ = ::open(parentFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    queueable_ = keepsLocksApart(descriptor);
    return Status();
}

Status LockFile::tryLock() {
    if (handle_ < 0) return Status(StatusCode::INVALID);
    for (;;) {
        if (::flock(fd(handle_), LOCK_EX | LOCK_NB) == 0) break;
        if (errno == EINTR) continue;
        return lastError();  // EWOULDBLOCK while another holds it: BUSY
    }
    while (folder_ >= 0 && ::flock(fd(folder_), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) {  // a program that holds a removed lock file is saving
            ::flock(fd(handle_), LOCK_UN);
            return Status(StatusCode::BUSY, EWOULDBLOCK);
        }
        ::close(fd(folder_));  // a file system without locks of folders: the file alone
        folder_ = -1;
    }
    return Status();
}

void LockFile::unlock() {
    if (folder_ >= 0) ::flock(fd(folder_), LOCK_UN);
    if (handle_ >= 0) ::flock(fd(handle_), LOCK_UN);
}

void LockFile::close() {
    // Closing drops the locks and the ticket with the last descriptor of this open file;
    // nothing is unlocked by hand, since after a fork the parent shares the descriptions.
    if (folder_ >= 0) ::close(fd(folder_));
    if (handle_ >= 0) ::close(fd(handle_));
    folder_ = -1;
    handle_ = -1;
    queued_ = false;
}

bool LockFile::isCurrent() const {
    // The name looked up in the folder held open, where there is one (one step, not the
    // whole path).
    const std::size_t slash = path_.find_last_of('/');
    const char* name = folder_ >= 0 && slash != std::string::npos ? path_.c_str() + slash + 1 : path_.c_str();
    struct stat there;
    return handle_ >= 0 && ::fstatat(folder_ >= 0 ? fd(folder_) : AT_FDCWD, name, &there, AT_SYMLINK_NOFOLLOW) == 0 &&
           static_cast<std::uint64_t>(there.st_dev) == device_ && static_cast<std::uint64_t>(there.st_ino) == fileId_;
}

Status LockFile::joinQueue(std::int64_t ticket) {
#if defined(F_OFD_SETLK)
    if (handle_ < 0 || !queueable_ || ticket < 0) return Status(StatusCode::NOT_SUPPORTED);
    leaveQueue();
    struct flock byte = {};
    byte.l_type = F_RDLCK;
    byte.l_whence = SEEK_SET;
    byte.l_start = QUEUE_START + static_cast<off_t>(ticket);
    byte.l_len = 1;
    if (::fcntl(fd(handle_), F_OFD_SETLK, &byte) != 0) {
        const Status status = errno == EINVAL ? Status(StatusCode::NOT_SUPPORTED, errno) : lastError();
        if (errno == EINVAL) queueable_ = false;  // a system without such locks
        return status;
    }
    queued_ = true;
    ticket_ = ticket;
    return Status();
#else
    (void)ticket;
    return Status(StatusCode::NOT_SUPPORTED);
#endif
}

void LockFile::leaveQueue() {
#if defined(F_OFD_SETLK)
    if (!queued_ || handle_ < 0) return;
    struct flock byte = {};
    byte.l_type = F_UNLCK;
    byte.l_whence = SEEK_SET;
    byte.l_start = QUEUE_START + static_cast<off_t>(ticket_);
    byte.l_len = 1;
    ::fcntl(fd(handle_), F_OFD_SETLK, &byte);
#endif
    queued_ = false;
}

bool LockFile::waitsBetween(std::int64_t first, std::int64_t end) const {
#if defined(F_OFD_GETLK)
    first = std::max<std::int64_t>(first, 0);
    if (handle_ < 0 || !queueable_ || end <= first) return false;
    // Would an exclusive lock of those bytes clash with a ticket of another open file?
    // (This object's own never clashes.)
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = QUEUE_START + static_cast<off_t>(first);
    probe.l_len = static_cast<off_t>(end - first);
    return ::fcntl(fd(handle_), F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
#else
    (void)first;
    (void)end;
    return false;
#endif
}

std::int64_t steadyMilliseconds() { return steadyMicroseconds() / 1000; }

std::int64_t steadyMicroseconds() {
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void sleepMilliseconds(int milliseconds) {
    if (milliseconds > 0) sleepMicroseconds(milliseconds >= INT_MAX / 1000 ? INT_MAX : milliseconds * 1000);
}

void sleepMicroseconds(int microseconds) {
    if (microseconds <= 0) return;
    struct timespec pause = {microseconds / 1000000, (microseconds % 1000000) * 1000L};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

// The watch: one inotify instance for the life of the object (a child made by fork makes
// its own under the same descriptor number), with one watch on the folder that holds the
// path and, while the path is a symbolic link, one on the folder that holds the file the
// link leads to; each on the nearest folder above it while that folder is missing.
namespace {

// One folder watched for one name in it.
struct Watched {
    std::string folder;     // absolute; empty: nothing watched
    std::string name;
    int watch = -1;         // the current watch
    bool onFolder = false;  // whether it is on `folder` itself
};

// "/a/b/name" as its folder and name.
void splitPath(const std::string& file, Watched& watched) {
    const std::size_t slash = file.find_last_of('/');
    watched.folder = slash == 0 ? "/" : file.substr(0, slash);
    watched.name = file.substr(slash + 1);
}

}  // namespace

struct FolderWatch::State {
    int descriptor = -1;
    long process = 0;    // the process that made `descriptor`
    std::string path;    // absolute
    Watched file;        // the path's own folder: the file, or the link, written or replaced
    Watched target;      // where the link leads; empty while the path is no link

    // Whether another entry uses the inotify watch `watch` too (two paths of one folder).
    bool shared(const Watched& watched, int watch) const {
        const Watched& other = &watched == &file ? target : file;
        return watch >= 0 && other.watch == watch;
    }

    // Watches the deepest folder on the way to the entry's folder that exists. True when
    // the watch moved (or could not be made again).
    bool arm(Watched& watched) {
        std::string folder = watched.folder;
        bool deepest = true;
        for (;;) {
            // In the folder: the file written in place, renamed over or away, removed, a
            // link made. Above it: a folder made on the way. Added to what another entry
            // on the same folder asks.
            const uint32_t mask = IN_ONLYDIR | IN_DELETE_SELF | IN_MOVE_SELF | IN_MASK_ADD |
                                  (deepest ? IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE
                                           : IN_CREATE | IN_MOVED_TO);
            const int added = ::inotify_add_watch(descriptor, folder.c_str(), mask);
            if (added >= 0) {
                const bool moved = added != watched.watch || watched.onFolder != deepest;
                if (added != watched.watch) drop(watched);
                watched.watch = added;
                watched.onFolder = deepest;
                return moved;
            }
            if (errno != ENOENT && errno != ENOTDIR) break;
            const std::size_t slash = folder.find_last_of('/');
            if (slash == std::string::npos || folder == "/") break;
            folder = slash == 0 ? "/" : folder.substr(0, slash);
            deepest = false;
        }
        drop(watched);
        return true;
    }

    void drop(Watched& watched) {
        if (watched.watch >= 0 && !shared(watched, watched.watch)) ::inotify_rm_watch(descriptor, watched.watch);
        watched.watch = -1;
    }

    // Looks where the link at the path leads now. True when that changed.
    bool follow() {
        const std::string now = replacedFile(path);
        const std::string before = target.folder.empty() ? path : target.folder + "/" + target.name;
        if (now == before) return false;
        drop(target);
        target = Watched();
        if (now != path) {
            splitPath(now, target);
            arm(target);
        }
        return true;
    }

    void armAll() {
        arm(file);
        follow();
    }

    // Reads every pending event: whether one of them may concern the file (see drain()).
    bool read() {
        bool concerns = false;
        bool rearm[2] = {file.watch < 0, !target.folder.empty() && target.watch < 0};
        bool relink = false;
        alignas(struct inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
                    concerns = relink = rearm[0] = rearm[1] = true;
                    continue;
                }
                int index = 0;
                for (Watched* watched : {&file, &target}) {
                    const int which = index++;
                    if (watched->folder.empty() || event->wd != watched->watch) continue;  // given up earlier
                    if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) || !watched->onFolder) {
                        rearm[which] = true;  // the folder went, or something appeared on the way to it
                    } else if (event->len > 0 && watched->name == event->name) {
                        concerns = true;
                        if (watched == &file) relink = true;  // the link itself may lead elsewhere now
                    }
                }
            }
        }
        if (rearm[0] && arm(file)) concerns = relink = true;
        if (rearm[1] && !target.folder.empty() && arm(target)) concerns = true;
        if (relink && follow()) concerns = true;
        return concerns;
    }
};

FolderWatch::FolderWatch() = default;

FolderWatch::~FolderWatch() {
    if (state_ && state_->descriptor >= 0) ::close(state_->descriptor);
}

bool FolderWatch::start(const std::string& path) {
    std::unique_ptr<State> state(new State());
    state->descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (state->descriptor < 0 || fault::injected(fault::Call::WATCH) != 0) {
        if (state->descriptor >= 0) ::close(state->descriptor);
        return false;
    }
    state->process = processId();
    state->path = path;
    if (!path.empty() && path[0] != '/') {
        char here[PATH_MAX];
        if (::getcwd(here, sizeof here)) state->path = std::string(here) + "/" + path;
    }
    splitPath(state->path, state->file);
    state->armAll();
    if (state_ && state_->descriptor >= 0) ::close(state_->descriptor);
    state_ = std::move(state);
    return true;
}

std::intptr_t FolderWatch::handle() const { return state_ ? state_->descriptor : -1; }

bool FolderWatch::drain() {
    if (!state_) return false;
    State& state = *state_;
    if (state.process != processId()) {
        // A child made by fork shares the parent's instance: each would take the other's
        // events. It makes its own under the same number, and looks at the file once.
        const int own = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (own >= 0) {
            ::dup3(own, state.descriptor, O_CLOEXEC);
            ::close(own);
            state.file.watch = state.target.watch = -1;
            state.target = Watched();
            state.armAll();
        }
        state.process = processId();
        state.read();
        return true;
    }
    return state.read();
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
