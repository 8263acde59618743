// Texts the settings file may hold. XML 1.0 allows no control character but tab, line
// feed and carriage return, and neither U+FFFE nor U+FFFF; TinyXML would write the other
// control characters as character references ("&#x01;"), which XML readers reject just
// as well. Values that hold such characters never reach the file: setters that report a
// result refuse them, the others drop them.
#ifndef TERVOX_UTIL_XMLTEXT_H
#define TERVOX_UTIL_XMLTEXT_H

#include <cstddef>
#include <string>

namespace tervox {
namespace internal {

// Whether the text up to its NUL, or up to `size` bytes, holds only characters XML 1.0
// allows. A null text holds none it forbids.
bool isXmlText(const char* text, std::size_t size = std::string::npos);

// `text` without the characters XML 1.0 forbids; the empty text for a null one.
std::string xmlText(const char* text);

// Makes `field` what xmlText(text) gives, reusing its storage.
void assignXmlText(std::string& field, const char* text);

// The first character of `text` that XML 1.0 forbids, named by its code point ("U+0001",
// "U+FFFE"), or the empty text when there is none. The whole text counts, NULs included.
std::string forbiddenXmlCharacter(const std::string& text);

}  // namespace internal
}  // namespace tervox

#endif
