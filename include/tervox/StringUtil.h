// StringUtil: single-byte case conversions used before comparing texts of the file.
//
// Threading: no state; safe from any thread on distinct buffers.
#ifndef TERVOX_STRINGUTIL_H
#define TERVOX_STRINGUTIL_H

#include <tervox/Export.h>

namespace tervox {
namespace internal {

class TERVOX_SETTINGS_EXPORT StringUtil {
public:
    // Size of the fields and working buffers the library converts into: 127 characters
    // and the terminating NUL.
    static const int FIELD_SIZE = 128;

    // Convert each byte of `source` as toupper/tolower do in the "C" locale (only A-Z and
    // a-z change) into `destination`, NUL-terminated; source and destination may be the
    // same buffer. The destination is a field of FIELD_SIZE bytes: at most its first 127
    // characters are converted. Returns the number of characters converted; 0, with
    // nothing written, when either pointer is null.
    static int toUpper(const char* source, char* destination);
    static int toLower(const char* source, char* destination);

    StringUtil& operator=(const StringUtil&) { return *this; }
};

}  // namespace internal
}  // namespace tervox

#endif
