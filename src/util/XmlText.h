// Texts the settings file may hold. XML 1.0 allows no control character but tab, line
// feed and carriage return, and neither U+FFFE nor U+FFFF; TinyXML would write the other
// control characters as character references ("&#x01;"), which XML readers reject just
// as well. Values that hold such characters never reach the file: setters that report a
// result refuse them, the others drop them.
//
// A file that declares UTF-8, or declares no encoding (UTF-8 is XML's default), holds
// only well-formed UTF-8: other XML readers refuse the whole file for one stray byte.
// Bytes that are not UTF-8 and were read from a file (8-bit text of an older program)
// pass through load and save unchanged; a new text that is not UTF-8 is refused.
#ifndef TERVOX_UTIL_XMLTEXT_H
#define TERVOX_UTIL_XMLTEXT_H

#include <cstddef>
#include <string>

class TiXmlDocument;

namespace tervox {
namespace internal {

// The length of the well-formed UTF-8 character at `p` (`end` is past the last byte): 1
// for a byte below 0x80, 2 to 4 for a sequence, or 0 where none starts: a continuation
// byte, a lead byte the bytes after it (or `end`) cut short, an overlong form, an encoded
// surrogate (U+D800 to U+DFFF) or a code above U+10FFFF. Inline for the pass over a
// whole file, which calls it for every byte above 0x7F.
inline std::size_t utf8Length(const unsigned char* p, const unsigned char* end) {
    const unsigned char lead = p[0];
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (std::size_t(end - p) < length) return 0;
    if (p[1] < low || p[1] > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (p[k] < 0x80 || p[k] > 0xBF) return 0;
    return length;
}

// The offset of the first byte of `text` that is not part of a well-formed UTF-8
// character (see utf8Length), or std::string::npos when the whole text is UTF-8.
inline std::size_t firstNonUtf8Byte(const std::string& text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8Length(p + at, end);
        if (length == 0) return at;
        at += length;
    }
    return std::string::npos;
}

// Whether a declaration's "encoding" value means UTF-8 to TinyXML: the empty value, or
// one that starts with "UTF-8" or "UTF8" in any letter case.
bool encodingMeansUtf8(const std::string& encoding);

// Whether the document's texts are to be UTF-8: its first declaration's encoding means
// UTF-8 (encodingMeansUtf8), or it has no declaration. True for a null document.
bool isUtf8Document(const TiXmlDocument* document);

// The first byte of `text` that is not part of a well-formed UTF-8 character, named by
// its value ("0xE9"), its offset counted from 1 going to `position`; the empty text (and
// `position` unchanged) when the whole text is UTF-8.
std::string strayUtf8Byte(const std::string& text, std::size_t& position);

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
