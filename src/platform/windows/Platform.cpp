// Windows implementation of the platform layer. Paths are 8-bit texts in the process's
// code page and go to the ANSI ("A") forms of the system calls.
#include "platform/Platform.h"
#include "platform/ContentOutput.h"
#include "platform/FaultInjection.h"
#include "platform/Leftovers.h"
#include "platform/ReadToEnd.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shlobj.h>

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <memory>
#include <string>
#include <utility>

namespace tervox {
namespace internal {
namespace platform {

const char* const SEPARATOR = "\\";

// The profile variables always exist on this platform; nothing stands in for them.
bool hasProfileFolderDefaults() { return false; }

bool getEnvironment(const char* name, std::string& value) {
    if (!name || !*name) return false;
    // The size query, then the fetch. The environment matches names without regard to
    // case. Only the size tells whether the variable exists (0: it does not); the result
    // code of the query is not reliable across runtimes. A value that grows between the
    // two calls makes the fetch fail; ask again then.
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::size_t size = 0;
        (void)::getenv_s(&size, nullptr, 0, name);
        if (size <= 1) return false;  // missing, or set to the empty text
        std::unique_ptr<char[]> buffer(new char[size]);
        std::size_t fetched = 0;
        const errno_t result = ::getenv_s(&fetched, buffer.get(), size, name);
        if (result == 0) {
            if (fetched <= 1 || buffer[0] == '\0') return false;
            value.assign(buffer.get());
            return true;
        }
        if (result != ERANGE) return false;
    }
    return false;
}

bool getModuleFileName(char* buffer, std::size_t size) {
    if (!buffer || size == 0) return false;
    // The module that holds this very function: the DLL when the library is one, the
    // program when it is linked in statically. The reference count stays as it is.
    HMODULE module = nullptr;
    if (!::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                  GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCSTR>(&getModuleFileName), &module))
        return false;
    char path[MAX_PATH + 1];
    const DWORD capacity = static_cast<DWORD>(size < sizeof path ? size : sizeof path);
    const DWORD length = ::GetModuleFileNameA(module, path, capacity);
    // A length that fills the buffer means the path was cut: refuse a truncated path.
    if (length == 0 || length >= capacity) return false;
    std::memcpy(buffer, path, length);
    buffer[length] = '\0';
    return true;
}

namespace {

// The one translation of GetLastError's codes into a Status.
Status fromWindowsError(DWORD error) {
    switch (error) {
        case ERROR_SUCCESS: return Status();
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH: return Status(StatusCode::NOT_FOUND, static_cast<int>(error));
        case ERROR_DIRECTORY:
        case ERROR_CANT_RESOLVE_FILENAME: return Status(StatusCode::NOT_REGULAR, static_cast<int>(error));
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD: return Status(StatusCode::ACCESS_DENIED, static_cast<int>(error));
        case ERROR_WRITE_PROTECT: return Status(StatusCode::READ_ONLY, static_cast<int>(error));
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
        case 1295:  // ERROR_DISK_QUOTA_EXCEEDED, which mingw-w64 does not define
            return Status(StatusCode::NO_SPACE, static_cast<int>(error));
        case ERROR_CRC:
        case ERROR_SEEK:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_GEN_FAILURE:
        case ERROR_IO_DEVICE: return Status(StatusCode::IO, static_cast<int>(error));
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return Status(StatusCode::EXISTS, static_cast<int>(error));
        case ERROR_FILE_TOO_LARGE: return Status(StatusCode::TOO_LARGE, static_cast<int>(error));
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE: return Status(StatusCode::BUSY, static_cast<int>(error));
        case ERROR_NOT_SUPPORTED:
        case ERROR_NOT_SAME_DEVICE: return Status(StatusCode::NOT_SUPPORTED, static_cast<int>(error));
        case ERROR_INVALID_NAME:
        case ERROR_FILENAME_EXCED_RANGE: return Status(StatusCode::INVALID, static_cast<int>(error));
        default: return Status(StatusCode::OTHER, static_cast<int>(error));
    }
}

Status lastError() { return fromWindowsError(::GetLastError()); }

// The Status a fault hook's errno value stands for.
Status injectedError(int error) {
    switch (error) {
        case ENOSPC: return Status(StatusCode::NO_SPACE, error);
        case EIO: return Status(StatusCode::IO, error);
        case EACCES:
        case EPERM: return Status(StatusCode::ACCESS_DENIED, error);
        case EEXIST: return Status(StatusCode::EXISTS, error);
        case ENOENT: return Status(StatusCode::NOT_FOUND, error);
        default: return Status(StatusCode::OTHER, error);
    }
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isFolder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The absolute form of `path` with backslashes, as the shell's folder creation needs it.
bool absolutePath(const std::string& path, std::string& absolute) {
    std::string native = path;
    for (char& c : native)
        if (c == '/') c = '\\';
    const DWORD needed = ::GetFullPathNameA(native.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return false;
    std::unique_ptr<char[]> buffer(new char[needed]);
    const DWORD length = ::GetFullPathNameA(native.c_str(), needed, buffer.get(), nullptr);
    if (length == 0 || length >= needed) return false;
    absolute.assign(buffer.get(), length);
    return true;
}

// WriteFile in a loop until every byte is out.
Status writeAll(HANDLE file, const char* data, std::size_t size) {
    while (size > 0) {
        std::size_t chunk = size > (1u << 30) ? (1u << 30) : size;
        if (const int error = fault::injected(fault::Call::WRITE, chunk)) return injectedError(error);
        if (chunk == 0 || chunk > size) chunk = size;
        DWORD written = 0;
        if (!::WriteFile(file, data, static_cast<DWORD>(chunk), &written, nullptr))
            return lastError();
        if (written == 0) return Status(StatusCode::IO);
        data += written;
        size -= written;
    }
    return Status();
}

// Opens what `path` names, following links, with no access beyond its attributes.
HANDLE openForAttributes(const std::string& path) {
    return ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Whether an open handle is a file on a disk (no folder, device or pipe).
bool isRegularFile(HANDLE file) {
    if (::GetFileType(file) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION info;
    return ::GetFileInformationByHandle(file, &info) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The final path of the file a symbolic link names; false when it cannot be reached.
bool linkTarget(const std::string& path, std::string& target) {
    const HANDLE file = openForAttributes(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    char buffer[32768];
    const DWORD length = ::GetFinalPathNameByHandleA(file, buffer, sizeof buffer, FILE_NAME_NORMALIZED);
    const bool regular = isRegularFile(file);
    ::CloseHandle(file);
    if (!regular || length == 0 || length >= sizeof buffer) return false;
    target.assign(buffer, length);
    // "\\?\C:\..." names a drive path; "\\?\UNC\server\..." a share.
    if (target.compare(0, 8, "\\\\?\\UNC\\") == 0) target = "\\" + target.substr(7);
    else if (target.compare(0, 4, "\\\\?\\") == 0) target.erase(0, 4);
    return true;
}

}  // namespace

Status createFolders(const std::string& path) {
    if (path.empty()) return Status(StatusCode::INVALID);
    if (isFolder(path)) return Status();
    std::string absolute;
    if (!absolutePath(path, absolute)) return lastError();
    // Creates every missing parent too; without a window, default security. An existing
    // folder (made meanwhile by someone else) is as good as a new one.
    if (const int error = fault::injected(fault::Call::MAKE_FOLDER)) return injectedError(error);
    const int result = ::SHCreateDirectoryExA(nullptr, absolute.c_str(), nullptr);
    if (isFolder(absolute)) return Status();
    return result == ERROR_SUCCESS ? Status(StatusCode::NOT_FOUND)
                                   : fromWindowsError(static_cast<DWORD>(result));
}

std::string parentFolder(const std::string& path) {
    std::size_t slash = std::string::npos;
    for (std::size_t i = path.size(); i-- > 0;) {
        if (isSeparator(path[i])) {
            slash = i;
            break;
        }
    }
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (slash == std::string::npos) return drive ? path.substr(0, 2) : ".";
    if (slash == 0) return path.substr(0, 1);           // "\name"
    if (drive && slash == 2) return path.substr(0, 3);  // "C:\name"
    return path.substr(0, slash);
}

FileKind fileKind(const std::string& path) {
    if (path.empty()) return FileKind::MISSING;
    const HANDLE file = openForAttributes(path);
    if (file == INVALID_HANDLE_VALUE) {
        // Something that exists but cannot even be opened for its attributes.
        const DWORD attributes = ::GetFileAttributesA(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return FileKind::MISSING;
        return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
                   ? FileKind::OTHER : FileKind::REGULAR;
    }
    const bool regular = isRegularFile(file);
    ::CloseHandle(file);
    return regular ? FileKind::REGULAR : FileKind::OTHER;
}

namespace {

// Reads the open `file` to its end (see readToEnd in ReadToEnd.h).
Status readWhole(HANDLE file, std::size_t size, std::size_t maxSize, std::string& bytes) {
    return readToEnd(size, maxSize, bytes, [file](char* into, std::size_t room, std::size_t& got) {
        DWORD read = 0;
        if (!::ReadFile(file, into, room > 0x40000000u ? 0x40000000u : static_cast<DWORD>(room), &read, nullptr))
            return lastError();
        got = read;
        return Status();
    });
}

}  // namespace

Status readFile(const std::string& path, std::size_t maxSize, std::string& bytes,
                SharedVersion* version) {
    if (version) version->reset();
    if (path.empty()) return Status(StatusCode::INVALID);
    if (const int error = fault::injected(fault::Call::READ)) return injectedError(error);
    // A folder cannot be opened this way; devices and pipes are refused by their type.
    const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const Status status = lastError();
        return isFolder(path) ? Status(StatusCode::NOT_REGULAR, status.systemError()) : status;
    }
    LARGE_INTEGER size;
    Status status;
    if (!isRegularFile(file)) status = Status(StatusCode::NOT_REGULAR);
    else if (!::GetFileSizeEx(file, &size)) status = lastError();
    else if (size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > maxSize)
        status = Status(StatusCode::TOO_LARGE);
    if (status.ok()) status = readWhole(file, static_cast<std::size_t>(size.QuadPart), maxSize, bytes);
    if (status.ok() && version) *version = FileVersion::keep(reinterpret_cast<std::intptr_t>(file), bytes);
    else ::CloseHandle(file);
    return status;
}

namespace {
std::atomic<unsigned> temporaryCounter{0};

// Has `content` write a new file at `temporary` (created exclusively) and flushes it to
// the disk. EXISTS when the name is taken; on any failure a file that was created is
// removed.
Status writeTemporary(const std::string& temporary, const ContentWriter& content) {
    if (const int error = fault::injected(fault::Call::OPEN)) return injectedError(error);
    const HANDLE file = ::CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return lastError();
    Status status = writeContent(content, [file](const char* data, std::size_t size) {
        return writeAll(file, data, size);
    });
    if (status.ok()) {
        if (const int error = fault::injected(fault::Call::FSYNC)) status = injectedError(error);
        else if (!::FlushFileBuffers(file)) status = lastError();
    }
    // The handle is closed all the same when the hook fails the close.
    const int closeFault = fault::injected(fault::Call::CLOSE);
    const bool closed = ::CloseHandle(file) != 0;
    if (status.ok() && closeFault) status = injectedError(closeFault);
    if (status.ok() && !closed) status = lastError();
    if (!status.ok()) ::DeleteFileA(temporary.c_str());
    return status;
}

// Whether the file at `path` can be renamed away now, as its replacement needs: BUSY
// while another program holds it open without sharing its deletion. Checked before
// anything is written, so that such a file costs no temporary file (and no leftover of
// the system's own replacement steps).
Status canReplace(const std::string& path) {
    const HANDLE file = ::CreateFileA(path.c_str(), DELETE | READ_CONTROL | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? Status() : fromWindowsError(error);
    }
    ::CloseHandle(file);
    return Status();
}

}  // namespace

namespace {

// An output that also keeps a copy of what goes through it: the bytes of the version a
// replacement makes.
class CopyingOutput final : public FileOutput {
public:
    CopyingOutput(FileOutput& output, std::string& copy) : output_(output), copy_(copy) {}
    bool write(const char* data, std::size_t size) override {
        copy_.append(data, size);
        return output_.write(data, size);
    }

private:
    FileOutput& output_;
    std::string& copy_;
};

// The file a replacement of `path` replaces: `path` itself, or the regular file a
// symbolic link there names; `exists` whether there is one. Why not, when it must not be
// replaced: a folder or device, a dangling link, a file marked read-only (ReplaceFileA
// would refuse it with a plain "access denied"), one held open by a program that does not
// share its deletion.
Status findReplaced(const std::string& path, std::string& target, bool& exists) {
    if (path.empty()) return Status(StatusCode::INVALID);
    target = path;
    exists = false;
    const DWORD found = ::GetFileAttributesA(path.c_str());
    if (found == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Status() : fromWindowsError(error);
    }
    if (found & FILE_ATTRIBUTE_REPARSE_POINT) {
        if (!linkTarget(path, target)) return Status(StatusCode::NOT_REGULAR);  // dangling, or not a file
    } else if (fileKind(path) != FileKind::REGULAR) {
        return Status(StatusCode::NOT_REGULAR);
    }
    exists = true;
    const DWORD old = ::GetFileAttributesA(target.c_str());
    if (old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY)) return Status(StatusCode::READ_ONLY);
    return canReplace(target);
}

// The new file of a replacement, beside the file `target` it replaces, under a name
// nobody else uses, until it takes the target's place (placed()). Otherwise it is removed
// when this goes out of scope; but where a failed replacement of an old file left no file
// at the target (ReplaceFileA can fail after it removed the old one), it is moved there
// rather than lost too.
class Temporary {
public:
    Temporary(const std::string& target, bool overOldFile) : target_(target), overOldFile_(overOldFile) {}
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary() {
        if (path.empty()) return;
        const bool gone = overOldFile_ && ::GetFileAttributesA(target_.c_str()) == INVALID_FILE_ATTRIBUTES;
        if (!gone || !::MoveFileExA(path.c_str(), target_.c_str(), MOVEFILE_WRITE_THROUGH))
            ::DeleteFileA(path.c_str());
    }

    // Writes it (writeTemporary), trying the next name where one is taken; `copy` is
    // emptied before each try (the content writer may fill it).
    Status write(const ContentWriter& content, std::string& copy) {
        Status status;
        for (int attempt = 0; attempt < 100; ++attempt) {
            char suffix[64];
            std::snprintf(suffix, sizeof suffix, ".tmp-%lu-%u", static_cast<unsigned long>(::GetCurrentProcessId()),
                          temporaryCounter.fetch_add(1) + static_cast<unsigned>(attempt));
            const std::string name = target_ + suffix;
            copy.clear();
            status = writeTemporary(name, content);
            if (status.ok()) path = name;
            if (status.code() != StatusCode::EXISTS) break;
        }
        return status;
    }

    // Puts it in the target's place in one call: ReplaceFileA over an old file (which
    // keeps the old file's attributes and security, and replaces a file that readers hold
    // open), a move written through where there is none.
    bool place() {
        const bool placed =
            overOldFile_ ? ::ReplaceFileA(target_.c_str(), path.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                          nullptr, nullptr) != 0
                         : ::MoveFileExA(path.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        if (placed) path.clear();
        return placed;
    }

    std::string path;  // while it is not the file

private:
    const std::string target_;
    const bool overOldFile_;
};

}  // namespace

ReplaceTarget inspectTarget(const std::string& path) {
    ReplaceTarget target;
    target.path = path;
    target.stamp = stampFile(path);  // replaceFile looks at the rest itself
    return target;
}

Status replaceFile(const std::string& path, const ContentWriter& content, SharedVersion* written,
                   const ReplaceTarget*) {
    if (written) written->reset();
    std::string target;
    bool exists = false;
    Status status = findReplaced(path, target, exists);
    if (!status.ok()) return status;
    status = createFolders(parentFolder(target));
    if (!status.ok()) return status;
    // The new file beside the target, complete and on the disk, then in its place.
    std::string copy;
    const ContentWriter copying = [&](FileOutput& output) {
        CopyingOutput both(output, copy);
        return content(both);
    };
    Temporary temporary(target, exists);
    status = temporary.write(written ? copying : content, copy);
    if (!status.ok()) return status;
    if (const int error = fault::injected(fault::Call::RENAME)) return injectedError(error);
    if (!temporary.place()) return lastError();
    if (written) {
        const HANDLE file = openForAttributes(target);
        if (file != INVALID_HANDLE_VALUE)
            *written = FileVersion::keep(reinterpret_cast<std::intptr_t>(file), std::move(copy));
    }
    return Status();
}

Status renameNoReplace(const std::string& from, const std::string& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move refuses an existing `to`.
    if (const int error = fault::injected(fault::Call::LINK)) return injectedError(error);
    if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return Status();
    return lastError();
}

namespace {

// A stream over a new temporary file that the system deletes when it is closed. Binary:
// the bytes are what the printer wrote, with no line-end translation.
std::FILE* openScratchStream() {
    char folder[MAX_PATH + 1];
    const DWORD length = ::GetTempPathA(sizeof folder, folder);
    if (length == 0 || length >= sizeof folder) return nullptr;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[MAX_PATH + 64];
        std::snprintf(name, sizeof name, "%stervox-%lu-%u.tmp", folder,
                      static_cast<unsigned long>(::GetCurrentProcessId()),
                      temporaryCounter.fetch_add(1));
        const HANDLE file = ::CreateFileA(
            name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_FILE_EXISTS) continue;
            return nullptr;
        }
        const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
        if (fd < 0) {
            ::CloseHandle(file);
            return nullptr;
        }
        std::FILE* stream = ::_fdopen(fd, "w+b");
        if (!stream) ::_close(fd);
        return stream;
    }
    return nullptr;
}

}  // namespace

bool printToMemory(bool (*print)(std::FILE* stream, const void* context), const void* context,
                   std::string& bytes) {
    std::FILE* stream = openScratchStream();
    if (!stream) return false;
    bool ok = print(stream, context);
    if (std::fflush(stream) != 0 || std::ferror(stream)) ok = false;
    std::string read;
    if (ok && std::fseek(stream, 0, SEEK_SET) == 0) {
        char chunk[65536];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) read.append(chunk, got);
        if (std::ferror(stream)) ok = false;
    } else {
        ok = false;
    }
    if (std::fclose(stream) != 0) ok = false;
    if (ok) bytes.swap(read);
    return ok;
}

// Numbers go through the runtime's C99 conversions (the same ones `std::sscanf` and
// `std::snprintf` name in this build), so that a file reads and writes as it does on
// every other platform: "inf", "nan", hexadecimal floats and out-of-range integers
// included. Those conversions take the decimal point from the process locale, and the
// runtime offers no locale of the thread's own; so the texts are translated instead: in
// a locale whose decimal point is not ".", the "." of the text becomes the locale's point
// on the way in (and the locale's own point a character that ends a number), and the
// locale's point becomes "." on the way out.
namespace {

char localeDecimalPoint() {
    const lconv* conventions = std::localeconv();
    if (!conventions || !conventions->decimal_point) return '.';
    const char* point = conventions->decimal_point;
    return point[0] != '\0' && point[1] == '\0' ? point[0] : '.';
}

// `text` as the current locale must see it to read what the "C" locale reads.
std::string toLocaleText(const char* text, char point) {
    std::string translated = text;
    for (char& c : translated) {
        if (c == '.') c = point;
        else if (c == point) c = '\x01';  // never part of a number
    }
    return translated;
}

}  // namespace

bool scanInt(const char* text, int& value) {
    if (!text) return false;
    int read = 0;
    if (std::sscanf(text, "%d", &read) != 1) return false;  // no decimal point involved
    value = read;
    return true;
}

bool scanDouble(const char* text, double& value) {
    if (!text) return false;
    const char point = localeDecimalPoint();
    const std::string translated = point == '.' ? std::string() : toLocaleText(text, point);
    double read = 0;
    if (std::sscanf(point == '.' ? text : translated.c_str(), "%lf", &read) != 1) return false;
    value = read;
    return true;
}

std::string formatFixed(double value) {
    char buffer[512];  // the largest double in "%f" has 309 digits before the point
    const int length = std::snprintf(buffer, sizeof buffer, "%f", value);
    if (length < 0) return std::string();
    std::string text(buffer, static_cast<std::size_t>(length) < sizeof buffer
                                 ? static_cast<std::size_t>(length) : sizeof buffer - 1);
    const char point = localeDecimalPoint();
    if (point != '.') {
        const std::size_t at = text.find(point);
        if (at != std::string::npos) text[at] = '.';
    }
    return text;
}

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts;
    if (::gmtime_s(&parts, &now) != 0) return "00000000T000000";
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%S", &parts);
    return buffer;
}

// Several programs on one file: file information by handle, kept bytes, LockFileEx and
// ReadDirectoryChangesW.


namespace {

HANDLE toHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

FileStamp stampOf(HANDLE file) {
    FileStamp stamp;
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return stamp;
    stamp.exists = true;
    stamp.device = info.dwVolumeSerialNumber;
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
    const HANDLE file = openForAttributes(path);
    if (file == INVALID_HANDLE_VALUE) return FileStamp();
    const FileStamp stamp = stampOf(file);
    ::CloseHandle(file);
    return stamp;
}

FileVersion::~FileVersion() = default;

std::shared_ptr<const FileVersion> FileVersion::keep(std::intptr_t descriptor, std::string bytes,
                                                     const FileStamp* known) {
    if (descriptor == -1 || descriptor == 0) return nullptr;
    const FileStamp stamp = known ? *known : stampOf(toHandle(descriptor));
    ::CloseHandle(toHandle(descriptor));
    if (!stamp.exists) return nullptr;
    std::shared_ptr<FileVersion> version(new FileVersion());
    version->stamp_ = stamp;
    version->bytes_ = std::move(bytes);
    return version;
}

bool FileVersion::read(std::size_t maxSize, std::string& bytes) const {
    if (bytes_.size() > maxSize) return false;
    bytes = bytes_;
    return true;
}

std::string replacedFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    std::string target;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        linkTarget(path, target))
        return target;
    return path;
}

long processId() { return static_cast<long>(::GetCurrentProcessId()); }

bool processRuns(long id) {
    if (id <= 0) return true;  // no one process: never taken for a dead one
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
    if (!process) return ::GetLastError() != ERROR_INVALID_PARAMETER;  // access denied: it runs
    DWORD code = 0;
    const bool running = !::GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
    ::CloseHandle(process);
    return running;
}

int removeLeftovers(const std::string& path) {
    const std::string file = replacedFile(path);
    const std::string folder = parentFolder(file);
    const std::size_t slash = file.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    WIN32_FIND_DATAA entry;
    const HANDLE search = ::FindFirstFileA((folder + "\\" + name + ".*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int removed = 0;
    const long self = processId();
    do {
        long process = 0;
        if (!isLeftoverOf(name, entry.cFileName, process) || process == self || processRuns(process)) continue;
        if (::DeleteFileA((folder + "\\" + entry.cFileName).c_str())) ++removed;
    } while (::FindNextFileA(search, &entry));
    ::FindClose(search);
    return removed;
}

namespace {

// Where a ticket of the queue lies in the lock file: far past its end, and past the
// byte the lock itself takes.
constexpr std::uint64_t QUEUE_START = std::uint64_t(1) << 20;

// LockFileEx of `length` bytes from `offset`; `flags` as it takes them.
bool lockRange(std::intptr_t handle, DWORD flags, std::uint64_t offset, std::uint64_t length) {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return ::LockFileEx(toHandle(handle), flags | LOCKFILE_FAIL_IMMEDIATELY, 0, static_cast<DWORD>(length),
                        static_cast<DWORD>(length >> 32), &at) != 0;
}

void unlockRange(std::intptr_t handle, std::uint64_t offset, std::uint64_t length) {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    ::UnlockFileEx(toHandle(handle), 0, static_cast<DWORD>(length), static_cast<DWORD>(length >> 32), &at);
}

}  // namespace

LockFile::~LockFile() { close(); }

Status LockFile::open(const std::string& path) {
    close();
    // Not shared for deletion: while any program has it open, the lock file can be
    // neither removed nor replaced, so every program locks the same file.
    const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const Status status = lastError();
        return isFolder(path) ? Status(StatusCode::NOT_REGULAR, status.systemError()) : status;
    }
    if (!isRegularFile(file)) {
        ::CloseHandle(file);
        return Status(StatusCode::NOT_REGULAR);
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file, &info)) {
        const Status status = lastError();
        ::CloseHandle(file);
        return status;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    path_ = path;
    device_ = info.dwVolumeSerialNumber;
    fileId_ = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    queueable_ = true;
    return Status();
}

Status LockFile::tryLock() {
    if (handle_ == -1) return Status(StatusCode::INVALID);
    if (lockRange(handle_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1)) return Status();
    const DWORD error = ::GetLastError();
    return error == ERROR_IO_PENDING ? Status(StatusCode::BUSY, static_cast<int>(error))
                                     : fromWindowsError(error);  // ERROR_LOCK_VIOLATION: BUSY
}

void LockFile::unlock() {
    if (handle_ != -1) unlockRange(handle_, 0, 1);
}

void LockFile::close() {
    if (handle_ == -1) return;
    unlock();  // at once: closing alone lets the system take its time
    leaveQueue();
    ::CloseHandle(toHandle(handle_));
    handle_ = -1;
}

bool LockFile::isCurrent() const {
    if (handle_ == -1) return false;
    const HANDLE there = openForAttributes(path_);
    if (there == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool same = ::GetFileInformationByHandle(there, &info) && info.dwVolumeSerialNumber == device_ &&
                      ((static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow) == fileId_;
    ::CloseHandle(there);
    return same;
}

Status LockFile::joinQueue(std::int64_t ticket) {
    if (handle_ == -1 || !queueable_ || ticket < 0) return Status(StatusCode::NOT_SUPPORTED);
    leaveQueue();
    if (!lockRange(handle_, 0, QUEUE_START + static_cast<std::uint64_t>(ticket), 1)) return lastError();
    queued_ = true;
    ticket_ = ticket;
    return Status();
}

void LockFile::leaveQueue() {
    if (queued_ && handle_ != -1) unlockRange(handle_, QUEUE_START + static_cast<std::uint64_t>(ticket_), 1);
    queued_ = false;
}

bool LockFile::waitsBetween(std::int64_t first, std::int64_t end) const {
    first = first < 0 ? 0 : first;
    if (handle_ == -1 || !queueable_ || end <= first) return false;
    // An exclusive lock of those bytes, let go at once, is refused while another handle
    // holds a ticket there (this object's own lies outside).
    const std::uint64_t offset = QUEUE_START + static_cast<std::uint64_t>(first);
    const std::uint64_t length = static_cast<std::uint64_t>(end - first);
    if (lockRange(handle_, LOCKFILE_EXCLUSIVE_LOCK, offset, length)) {
        unlockRange(handle_, offset, length);
        return false;
    }
    return ::GetLastError() == ERROR_LOCK_VIOLATION;
}

std::int64_t steadyMilliseconds() { return static_cast<std::int64_t>(::GetTickCount64()); }

std::int64_t steadyMicroseconds() {
    // The performance counter is the same in every process of the machine.
    LARGE_INTEGER count, frequency;
    if (!::QueryPerformanceCounter(&count) || !::QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0)
        return steadyMilliseconds() * 1000;
    return static_cast<std::int64_t>(count.QuadPart / frequency.QuadPart * 1000000 +
                                     count.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart);
}

void sleepMilliseconds(int milliseconds) {
    if (milliseconds > 0) ::Sleep(static_cast<DWORD>(milliseconds));
}

void sleepMicroseconds(int microseconds) {
    if (microseconds > 0) ::Sleep(static_cast<DWORD>((microseconds + 999) / 1000));
}

// The watch: one event of its own (the handle hosts wait on), into which complete the
// overlapped ReadDirectoryChangesW of one directory handle on the folder that holds the
// path and, while the path is a symbolic link, of one on the folder that holds the file
// the link leads to; each on the nearest folder above it while that folder is missing.
namespace {

// One folder watched for one name in it, with one read of its changes in flight.
struct Watched {
    std::string folder;  // empty: nothing watched
    std::wstring name;
    HANDLE directory = INVALID_HANDLE_VALUE;
    OVERLAPPED pending = {};
    bool onFolder = false;
    alignas(DWORD) char buffer[16384];

    Watched() = default;
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;
    ~Watched() { stop(); }

    void stop() {
        if (directory == INVALID_HANDLE_VALUE) return;
        ::CancelIoEx(directory, &pending);
        DWORD ignored = 0;
        ::GetOverlappedResult(directory, &pending, &ignored, TRUE);
        ::CloseHandle(directory);
        directory = INVALID_HANDLE_VALUE;
    }

    // Starts the next read; the system resets the shared event as it starts it.
    bool issue(HANDLE event) {
        pending = OVERLAPPED();
        pending.hEvent = event;
        const DWORD filter = onFolder ? FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                            FILE_NOTIFY_CHANGE_SIZE
                                      : FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_FILE_NAME;
        return ::ReadDirectoryChangesW(directory, buffer, sizeof buffer, onFolder ? FALSE : TRUE,
                                       filter, nullptr, &pending, nullptr) != 0;
    }

    // Watches the deepest folder on the way to `folder` that exists (the watch moved).
    void arm(HANDLE event) {
        std::string target = folder;
        bool deepest = true;
        for (;;) {
            const HANDLE opened = ::CreateFileA(
                target.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
            if (opened != INVALID_HANDLE_VALUE) {
                stop();
                directory = opened;
                onFolder = deepest;
                if (!issue(event)) stop();
                if (directory == INVALID_HANDLE_VALUE) ::SetEvent(event);  // look again at the next drain
                return;
            }
            const std::size_t slash = target.find_last_of("\\/");
            if (slash == std::string::npos || slash < 3) break;
            target = target.substr(0, slash);
            deepest = false;
        }
        stop();
        ::SetEvent(event);
    }

    bool names(DWORD size) const {
        for (DWORD at = 0; at < size;) {
            const auto* entry = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer + at);
            const std::wstring changed(entry->FileName, entry->FileNameLength / sizeof(WCHAR));
            if (_wcsicmp(changed.c_str(), name.c_str()) == 0) return true;
            if (entry->NextEntryOffset == 0) break;
            at += entry->NextEntryOffset;
        }
        return false;
    }

    // Takes every read that completed and starts the next: true when one may concern the
    // name (its name, notifications lost, or the watch moving).
    bool take(HANDLE event) {
        if (folder.empty()) return false;
        if (directory == INVALID_HANDLE_VALUE) {
            arm(event);
            return true;
        }
        bool concerns = false;
        for (;;) {
            DWORD size = 0;
            if (!::GetOverlappedResult(directory, &pending, &size, FALSE)) {
                if (::GetLastError() == ERROR_IO_INCOMPLETE) break;
                arm(event);  // the folder went away
                return true;
            }
            if (size == 0) {
                concerns = true;  // more than the buffer held: notifications were lost
            } else if (!onFolder) {
                arm(event);
                return true;
            } else if (names(size)) {
                concerns = true;
            }
            if (!issue(event)) {
                arm(event);
                return true;
            }
        }
        return concerns;
    }

    bool completed() const { return directory != INVALID_HANDLE_VALUE && HasOverlappedIoCompleted(&pending); }
};

// "C:\a\b\name" as its folder and name.
void splitPath(const std::string& file, Watched& watched) {
    const std::size_t slash = file.find_last_of("\\/");
    watched.folder = slash == std::string::npos ? "." : file.substr(0, slash);
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    const int wide = ::MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, nullptr, 0);
    watched.name.clear();
    if (wide > 0) {
        watched.name.resize(static_cast<std::size_t>(wide));
        ::MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, &watched.name[0], wide);
        watched.name.resize(static_cast<std::size_t>(wide - 1));
    }
}

}  // namespace

struct FolderWatch::State {
    HANDLE event = nullptr;
    std::string path;                 // absolute
    std::string leadsTo;              // where the link at the path leads; empty: no link
    Watched file;                     // the path's own folder
    std::unique_ptr<Watched> target;  // the folder of the file the link leads to

    ~State() {
        target.reset();
        file.stop();
        if (event) ::CloseHandle(event);
    }

    // Looks where the link at the path leads now. True when that changed.
    bool follow() {
        std::string now = replacedFile(path);
        if (now == path) now.clear();
        if (now == leadsTo) return false;
        leadsTo = now;
        target.reset();
        if (!now.empty()) {
            target.reset(new Watched());
            splitPath(now, *target);
            target->arm(event);
        }
        return true;
    }
};

FolderWatch::FolderWatch() = default;
FolderWatch::~FolderWatch() = default;

bool FolderWatch::start(const std::string& path) {
    std::unique_ptr<State> state(new State());
    state->event = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!state->event || fault::injected(fault::Call::WATCH) != 0) return false;
    char full[MAX_PATH * 4];
    const DWORD length = ::GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    state->path = length > 0 && length < sizeof full ? std::string(full, length) : path;
    splitPath(state->path, state->file);
    state->file.arm(state->event);
    state->follow();
    state_ = std::move(state);
    return true;
}

std::intptr_t FolderWatch::handle() const {
    return state_ ? reinterpret_cast<std::intptr_t>(state_->event) : -1;
}

bool FolderWatch::drain() {
    if (!state_) return false;
    State& state = *state_;
    ::ResetEvent(state.event);
    bool concerns = false;
    if (state.file.take(state.event)) {
        concerns = true;
        state.follow();  // the link itself may lead elsewhere now
    }
    if (state.target && state.target->take(state.event)) concerns = true;
    // Starting a read resets the event: one that completed meanwhile sets it again.
    if (state.file.completed() || (state.target && state.target->completed())) ::SetEvent(state.event);
    return concerns;
}

bool FolderWatch::waitFor(int milliseconds) {
    if (!state_) return false;
    return ::WaitForSingleObject(state_->event, milliseconds < 0 ? 0 : static_cast<DWORD>(milliseconds)) ==
           WAIT_OBJECT_0;
}

}  // namespace platform
}  // namespace internal
}  // namespace tervox
