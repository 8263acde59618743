/*
 * Copies text in upper or lower case into the caller's buffer through one shared loop, changing
 * ASCII letters only.
 */
#include <tervox/StringUtil.h>

namespace tervox {
namespace internal {

namespace {

// Case conversion of the "C" locale, whatever locale the host has set.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Returns the number of characters written before the NUL, at most FIELD_SIZE - 1; longer text is
// cut there. A null pointer on either side gives 0 and writes nothing.
int convert(const char* source, char* destination, char (*change)(char)) {
    if (!source || !destination) return 0;
    int count = 0;
    while (source[count] != '\0' && count < StringUtil::FIELD_SIZE - 1) {
        destination[count] = change(source[count]);
        ++count;
    }
    destination[count] = '\0';
    return count;
}

}  // namespace

int StringUtil::toUpper(const char* source, char* destination) {
    return convert(source, destination, upper);
}

int StringUtil::toLower(const char* source, char* destination) {
    return convert(source, destination, lower);
}

}  // namespace internal
}  // namespace tervox
