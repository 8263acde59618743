// The result of a platform call: what went wrong, in terms every platform shares, and the
// system's own number for it. Each platform turns errno (or GetLastError) into a Status in
// exactly one place; callers look at the code, never at a global.
#ifndef TERVOX_PLATFORM_STATUS_H
#define TERVOX_PLATFORM_STATUS_H

namespace tervox {
namespace internal {
namespace platform {

enum class StatusCode : int {
    OK = 0,
    NOT_FOUND,      // the file or a folder on its path is not there
    NOT_REGULAR,    // a folder, FIFO, device, or a link to one (or a dangling link)
    ACCESS_DENIED,  // the system does not let this process do it (permissions)
    READ_ONLY,      // the file or its file system must not be written
    OWNER,          // the file's owner or group could not be kept
    NO_SPACE,       // the disk or the quota is full
    IO,             // the device reported an input/output error
    EXISTS,         // a name that had to be new is taken
    TOO_LARGE,      // larger than the caller's limit (or the system's)
    BUSY,           // another program holds the file (a lock, a sharing violation)
    NOT_SUPPORTED,  // the file system cannot do it
    INVALID,        // the request itself cannot be carried out (an empty path)
    FAILED,         // the caller's own step failed (e.g. a content writer returned false)
    OTHER,          // any other system error
};

class Status {
public:
    Status() = default;
    Status(StatusCode code, int systemError = 0) : code_(code), systemError_(systemError) {}

    bool ok() const { return code_ == StatusCode::OK; }
    StatusCode code() const { return code_; }

    // The system's own number (errno, or GetLastError on Windows); 0 when none applies.
    int systemError() const { return systemError_; }

    // A few words for the code ("disk full", "read-only", ...).
    const char* describe() const;

private:
    StatusCode code_ = StatusCode::OK;
    int systemError_ = 0;
};

inline const char* Status::describe() const {
    switch (code_) {
        case StatusCode::OK: return "no error";
        case StatusCode::NOT_FOUND: return "no such file or folder";
        case StatusCode::NOT_REGULAR: return "not a regular file";
        case StatusCode::ACCESS_DENIED: return "permission denied";
        case StatusCode::READ_ONLY: return "read-only";
        case StatusCode::OWNER: return "the file's owner cannot be kept";
        case StatusCode::NO_SPACE: return "disk full";
        case StatusCode::IO: return "input/output error";
        case StatusCode::EXISTS: return "the name is taken";
        case StatusCode::TOO_LARGE: return "too large";
        case StatusCode::BUSY: return "busy: another program holds the file";
        case StatusCode::NOT_SUPPORTED: return "not supported by the file system";
        case StatusCode::INVALID: return "no file name";
        case StatusCode::FAILED: return "the content could not be written";
        case StatusCode::OTHER: return "system error";
    }
    return "system error";
}

}  // namespace platform
}  // namespace internal
}  // namespace tervox

#endif
