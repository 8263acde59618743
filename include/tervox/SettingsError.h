// SettingsError: why a load or a save of the settings file failed, as a cause a host can
// act on (the file is busy: try again; read-only: tell the user) and a text for people.
// A value type; copies are independent.
//
// Threading: like the objects that hand it out, used by one thread at a time.
#ifndef TERVOX_SETTINGSERROR_H
#define TERVOX_SETTINGSERROR_H

#include <string>

#include <tervox/Export.h>

namespace tervox {
namespace internal {

class TERVOX_SETTINGS_EXPORT SettingsError {
public:
    enum Cause : int {
        CAUSE_NONE = 0,           // no failure
        CAUSE_MISSING,            // no file at the path (or no path at all)
        CAUSE_NOT_A_FILE,         // a folder, a FIFO, a device, a dangling link
        CAUSE_CANNOT_READ,        // the file cannot be read (permission, or a read error)
        CAUSE_TOO_LARGE,          // larger than the library reads (see the README's limits)
        CAUSE_TOO_MANY_ELEMENTS,  // nested too deep, or too many attributes or elements
        CAUSE_EMPTY,              // the file holds nothing but white space
        CAUSE_UTF16,              // UTF-16 text: the file must be saved as UTF-8
        CAUSE_NOT_SETTINGS,       // well-formed XML, but not a settings document
        CAUSE_MALFORMED,          // not well-formed XML (the text names line and column)
        CAUSE_NO_SECTION,         // the file has no element for this section
        CAUSE_BUSY,               // another program holds the file
        CAUSE_READ_ONLY,          // the file, or its file system, must not be written
        CAUSE_OWNER,              // the file's owner or group cannot be kept
        CAUSE_PERMISSION,         // the system does not let this program write there
        CAUSE_DISK_FULL,          // no space left on the disk, or the quota is used up
        CAUSE_IO,                 // the device reported an input/output error
        CAUSE_OTHER,              // any other failure (the text says which)
    };

    // No failure: CAUSE_NONE, empty path and text.
    SettingsError() = default;

    // A failure of `cause` concerning the file at `path`; `text` says it in words.
    SettingsError(Cause cause, std::string path, std::string text);

    // Whether this records a failure (any cause but CAUSE_NONE).
    bool isError() const { return cause != CAUSE_NONE; }

    Cause getCause() const { return cause; }

    // The file concerned; empty when none. Owned by this object.
    const char* getPath() const { return path.c_str(); }

    // The failure in a few words, without the path ("busy: another program holds the
    // file", "larger than 64 MiB", "not well-formed XML at line 3, column 7"). Empty for
    // CAUSE_NONE. Owned by this object.
    const char* getText() const { return text.c_str(); }

    // "<path>: <text>", or the text alone when there is no path; empty for CAUSE_NONE.
    std::string getMessage() const;

    // A short fixed name of a cause ("busy", "read-only", "disk full", ...); never null.
    static const char* causeName(Cause cause);

    // Back to no failure.
    void clear();

private:
    Cause cause = CAUSE_NONE;
    std::string path;
    std::string text;
};

}  // namespace internal
}  // namespace tervox

#endif
