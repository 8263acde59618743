// Windows implementation of what programs sharing one settings file need: file
// information by handle, kept bytes, LockFileEx and ReadDirectoryChangesW.
#include "platform/FileSharing.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cwchar>
#include <string>

namespace tervox {
namespace internal {
namespace platform {

namespace {

// Identifies disk files by stamps, keeps a file's bytes in memory, takes a one-byte lock and
// reports changes to a single file. A stamp is filled from an open handle by one helper, which
// serves paths, kept versions and the lock file's type check alike. A folder watch goes through
// start(), then a wait on its event, then drain(), which reads the notifications and queues the
// next read. The event stays set until a new read is queued, so each wake-up needs a drain().
// Handles travel as integers, with -1 for none.
HANDLE toHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

FileStamp stampOf(HANDLE file) {
    FileStamp stamp;
    BY_HANDLE_FILE_INFORMATION info;
    // Pipes, devices and folders leave here with `exists` not set by this function, which callers
    // take as no usable file.
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return stamp;
    stamp.exists = true;
    stamp.device = info.dwVolumeSerialNumber;
    // The index comes in two 32-bit halves: high 1 and low 5 give 0x100000005. Without the cast to
    // 64 bits the shift would lose the high half.
    stamp.fileId = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp.modified = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
        info.ftLastWriteTime.dwLowDateTime);
    return stamp;
}

}  // namespace

FileStamp stampFile(const std::string& path) {
    if (path.empty()) return FileStamp();
    // Asks for attributes only and shares everything, so taking a stamp does not hinder programs
    // that read, write or delete the file. The backup flag lets folders open too; stampOf() then
    // turns them down.
    const HANDLE file = ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FileStamp();
    const FileStamp stamp = stampOf(file);
    ::CloseHandle(file);
    return stamp;
}

FileVersion::~FileVersion() = default;

// Takes over the descriptor: past the first check it is closed on every path, so the caller must
// not close it again. The stamp has to be taken before that close.
std::shared_ptr<const FileVersion> FileVersion::keep(std::intptr_t descriptor, const std::string& bytes) {
    if (descriptor == -1 || descriptor == 0) return nullptr;
    const FileStamp stamp = stampOf(toHandle(descriptor));
    ::CloseHandle(toHandle(descriptor));
    if (!stamp.exists) return nullptr;
    std::shared_ptr<FileVersion> version(new FileVersion());
    version->stamp_ = stamp;
    version->bytes_ = bytes;
    return version;
}

// Answers from the kept bytes, not from the file as it is now. A size equal to `maxSize` passes; a
// larger one leaves `bytes` untouched.
bool FileVersion::read(std::size_t maxSize, std::string& bytes) const {
    if (bytes_.size() > maxSize) return false;
    bytes = bytes_;
    return true;
}

std::string replacedFile(const std::string& path) { return path; }

LockFile::~LockFile() { close(); }

bool LockFile::open(const std::string& path) {
    close();
    // OPEN_ALWAYS creates a missing lock file. Opening takes no lock; that is left to tryLock().
    const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    if (!stampOf(file).exists) {
        ::CloseHandle(file);
        return false;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    return true;
}

LockFile::Result LockFile::tryLock() {
    if (handle_ == -1) return Result::FAILED;
    // The zeroed structure gives offset 0, and the length is one byte. close() must unlock exactly
    // this range. The byte need not exist, so an empty file can be locked.
    OVERLAPPED at = {};
    if (::LockFileEx(toHandle(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
        return Result::LOCKED;
    const DWORD error = ::GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? Result::HELD : Result::FAILED;
}

void LockFile::close() {
    if (handle_ == -1) return;
    // Unlocked at once; closing alone lets the system take its time.
    OVERLAPPED at = {};
    ::UnlockFileEx(toHandle(handle_), 0, 1, 0, &at);
    ::CloseHandle(toHandle(handle_));
    handle_ = -1;
}

// Counts from system start, so changes to the wall clock do not move it; only differences between
// two calls are of use.
std::int64_t steadyMilliseconds() { return static_cast<std::int64_t>(::GetTickCount64()); }

void sleepMilliseconds(int milliseconds) {
    // A negative value cast to DWORD would become a huge wait, and -1 would be INFINITE.
    if (milliseconds > 0) ::Sleep(static_cast<DWORD>(milliseconds));
}

// The watch: a directory handle with one overlapped ReadDirectoryChangesW in flight,
// completing into an event of the watcher's own (the handle hosts wait on).
struct FolderWatch::State {
    HANDLE event = nullptr;
    HANDLE directory = INVALID_HANDLE_VALUE;
    // The system writes to this and to `buffer` while a read is in flight, so neither may move or
    // be freed before stop().
    OVERLAPPED pending = {};
    // True when `directory` is the wanted folder itself, false when it is an ancestor standing in
    // until the folder appears.
    bool onFolder = false;
    std::string folder;
    std::wstring name;
    alignas(DWORD) char buffer[16384];

    ~State() {
        // The read in flight signals `event`, so it has to end before the event is closed.
        stop();
        if (event) ::CloseHandle(event);
    }

    void stop() {
        if (directory == INVALID_HANDLE_VALUE) return;
        ::CancelIoEx(directory, &pending);
        // Cancelling only requests the end. The waiting call below holds on until the system has
        // finished with `pending` and `buffer`.
        DWORD ignored = 0;
        ::GetOverlappedResult(directory, &pending, &ignored, TRUE);
        ::CloseHandle(directory);
        directory = INVALID_HANDLE_VALUE;
    }

    // Call only when no read is in flight, since `pending` is overwritten and `buffer` reused.
    bool issue() {
        ::ResetEvent(event);
        pending = OVERLAPPED();
        pending.hEvent = event;
        // On the folder itself, writes, sizes and file names matter. On an ancestor the whole
        // subtree is watched for names, to notice missing folders being made.
        const DWORD filter = onFolder ? FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                            FILE_NOTIFY_CHANGE_SIZE
                                      : FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_FILE_NAME;
        return ::ReadDirectoryChangesW(directory, buffer, sizeof buffer, onFolder ? FALSE : TRUE,
                                       filter, nullptr, &pending, nullptr) != 0;
    }

    // Watches the deepest folder on the way to `folder` that exists. True when the watch
    // moved (or could not be made again).
    bool arm() {
        std::string target = folder;
        bool deepest = true;
        for (;;) {
            const HANDLE opened = ::CreateFileA(
                target.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
            if (opened != INVALID_HANDLE_VALUE) {
                // The old read must end before issue() reuses the shared `pending` and `buffer`.
                stop();
                directory = opened;
                onFolder = deepest;
                if (issue()) return true;
                stop();
                return true;
            }
            const std::size_t slash = target.find_last_of("\\/");
            // From "C:\a\b" the slash at 4 leads to "C:\a"; there the slash is at 2 and the walk
            // ends.
            if (slash == std::string::npos || slash < 3) break;
            target = target.substr(0, slash);
            deepest = false;
        }
        stop();
        ::SetEvent(event);  // look again at the next drain
        return true;
    }

    bool names(DWORD size) const {
        for (DWORD at = 0; at < size;) {
            const auto* entry = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer + at);
            // The length is in bytes and the name has no terminator: 10 bytes make 5 characters.
            const std::wstring changed(entry->FileName, entry->FileNameLength / sizeof(WCHAR));
            if (_wcsicmp(changed.c_str(), name.c_str()) == 0) return true;
            if (entry->NextEntryOffset == 0) break;
            at += entry->NextEntryOffset;
        }
        return false;
    }
};

FolderWatch::FolderWatch() = default;
FolderWatch::~FolderWatch() = default;

bool FolderWatch::start(const std::string& path) {
    std::unique_ptr<State> state(new State());
    state->event = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!state->event) return false;
    char full[MAX_PATH * 4];
    const DWORD length = ::GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    const std::string file = length > 0 && length < sizeof full ? std::string(full, length) : path;
    const std::size_t slash = file.find_last_of("\\/");
    state->folder = slash == std::string::npos ? "." : file.substr(0, slash);
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    const int wide = ::MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, nullptr, 0);
    if (wide > 0) {
        state->name.resize(static_cast<std::size_t>(wide));
        ::MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, &state->name[0], wide);
        // The count includes the terminator: "b.ini" gives 6, cut back to 5 so that the name
        // compares cleanly.
        state->name.resize(static_cast<std::size_t>(wide - 1));
    }
    state->arm();
    state_ = std::move(state);
    return true;
}

std::intptr_t FolderWatch::handle() const {
    return state_ ? reinterpret_cast<std::intptr_t>(state_->event) : -1;
}

// Takes in finished reads until one is still pending, without blocking. True means the file may
// have changed or the watch was set up anew; changes to other names in the folder give false.
bool FolderWatch::drain() {
    if (!state_) return false;
    State& state = *state_;
    if (state.directory == INVALID_HANDLE_VALUE) return state.arm();
    bool concerns = false;
    for (;;) {
        DWORD size = 0;
        if (!::GetOverlappedResult(state.directory, &state.pending, &size, FALSE)) {
            if (::GetLastError() == ERROR_IO_INCOMPLETE) break;
            state.arm();  // the folder went away
            return true;
        }
        if (size == 0) concerns = true;  // more than the buffer held: notifications were lost
        else if (!state.onFolder) return state.arm();
        else if (state.names(size)) concerns = true;
        // Comes after names(), because the new read overwrites the buffer.
        if (!state.issue()) {
            state.arm();
            return true;
        }
    }
    return concerns;
}

bool FolderWatch::waitFor(int milliseconds) {
    if (!state_) return false;
    // Negative times poll once instead of turning into INFINITE. The event is not reset here, so
    // further calls succeed until drain().
    return ::WaitForSingleObject(state_->event, milliseconds < 0 ? 0 : static_cast<DWORD>(milliseconds)) ==
           WAIT_OBJECT_0;
}

}  // namespace platform
}  // namespace internal
}  // namespace tervox
