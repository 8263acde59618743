/*
 * Holds one failure as a cause, the path it concerns and a sentence, and joins the last two for
 * display. CAUSE_NONE stands for no failure, the state clear() restores.
 */
#include <tervox/SettingsError.h>

#include <utility>

namespace tervox {
namespace internal {

SettingsError::SettingsError(Cause cause, std::string path, std::string text)
    : cause(cause), path(std::move(path)), text(std::move(text)) {}

std::string SettingsError::getMessage() const {
    if (cause == CAUSE_NONE) return std::string();
    // Without a path the text stands alone; path "a.xml" with text "empty" gives "a.xml: empty".
    return path.empty() ? text : path + ": " + text;
}

const char* SettingsError::causeName(Cause cause) {
    switch (cause) {
        case CAUSE_NONE: return "none";
        case CAUSE_MISSING: return "missing";
        case CAUSE_NOT_A_FILE: return "not a file";
        case CAUSE_CANNOT_READ: return "cannot be read";
        case CAUSE_TOO_LARGE: return "too large";
        case CAUSE_TOO_MANY_ELEMENTS: return "too many elements";
        case CAUSE_EMPTY: return "empty";
        case CAUSE_UTF16: return "UTF-16";
        case CAUSE_NOT_SETTINGS: return "not a settings document";
        case CAUSE_MALFORMED: return "malformed";
        case CAUSE_NO_SECTION: return "no section";
        case CAUSE_BUSY: return "busy";
        case CAUSE_READ_ONLY: return "read-only";
        case CAUSE_OWNER: return "owner";
        case CAUSE_PERMISSION: return "permission denied";
        case CAUSE_DISK_FULL: return "disk full";
        case CAUSE_IO: return "I/O error";
        case CAUSE_OTHER: return "other";
    }
    // The switch has no default, so a compiler can warn about a cause added without a name; a
    // value outside the enumeration still gets a string here.
    return "other";
}

void SettingsError::clear() {
    cause = CAUSE_NONE;
    path.clear();
    text.clear();
}

}  // namespace internal
}  // namespace tervox
