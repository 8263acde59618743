#include "file/CheckMessage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace tervox {
namespace internal {

// "line 3, column 7: " for a line of expat's and its 0-based column.
std::string placeText(unsigned long line, unsigned long column) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column + 1) + ": ";
}

namespace {

// Whether the byte at `p` starts a character: in UTF-8, any but a continuation byte.
bool startsCharacter(const StopPlace& place, char c) {
    return place.byteWise || (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

}  // namespace

std::size_t offsetOfPlace(const StopPlace& place, const char* text, std::size_t size) {
    std::size_t at = 0;
    for (unsigned long l = 1; l < place.line && at < size; ++l) {
        const void* end = std::memchr(text + at, '\n', size - at);
        if (!end) return size;
        at = std::size_t(static_cast<const char*>(end) - text) + 1;
    }
    for (unsigned long c = 0; c < place.column && at < size; ++at)
        if (startsCharacter(place, text[at])) ++c;
    while (at < size && !startsCharacter(place, text[at])) ++at;
    return at;
}

namespace {

bool isNameByte(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
           c == '_' || c == '-' || c == '.' || c == ':';
}

// The name that starts at `at` (empty where none does).
std::string nameAt(const char* text, std::size_t size, std::size_t at) {
    std::size_t end = at;
    while (end < size && end - at < 80 && isNameByte(text[end])) ++end;
    return std::string(text + at, end - at);
}

// The character at `at` as a message shows it: 'x', or the end of the file.
std::string characterAt(const char* text, std::size_t size, std::size_t at) {
    if (at >= size) return "the end of the file";
    const unsigned char u = static_cast<unsigned char>(text[at]);
    if (u == '\n') return "a line end";
    if (u < 0x20 || u == 0x7F) {
        char name[8];
        std::snprintf(name, sizeof name, "%04X", u);
        return std::string("the control character U+") + name;
    }
    std::size_t length = 1;
    while (at + length < size && length < 4 && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) ++length;
    return "'" + std::string(text + at, length) + "'";
}

// Where `at` stands, for a message: " (in the start tag of <User> begun at line 3)" when
// the markup that failed is a start tag, " (inside <Displays> opened at line 8)" in an
// element, nothing outside the root element.
std::string inside(const StopPlace& pass, const char* text, std::size_t size, std::size_t at) {
    std::size_t begin = pass.eventEnd;
    while (begin < at && (text[begin] == ' ' || text[begin] == '\n' || text[begin] == '\t')) ++begin;
    if (begin < at && begin + 1 < size && text[begin] == '<' && isNameByte(text[begin + 1]) &&
        text[begin + 1] != '.' && text[begin + 1] != '-') {
        const std::size_t lines = std::size_t(std::count(text + begin, text + at, '\n'));
        return " (in the start tag of <" + nameAt(text, size, begin + 1) + "> begun at line " +
               std::to_string(pass.line - lines) + ")";
    }
    if (pass.open.empty()) return std::string();
    return " (inside <" + pass.open.back().name + "> opened at line " + std::to_string(pass.open.back().line) + ")";
}

// Where the entity that expat found undefined at `at` is named: there, or (in an
// attribute value, where expat names the start of the tag) at the first reference after
// it that is none of the five XML defines.
std::size_t undefinedEntity(const char* text, std::size_t size, std::size_t at) {
    static const char* const DEFINED[] = {"amp", "lt", "gt", "quot", "apos"};
    for (std::size_t i = at; i < size && i - at < 65536; ++i) {
        if (text[i] != '&' || i + 1 >= size || text[i + 1] == '#') continue;
        const std::string name = nameAt(text, size, i + 1);
        if (std::find(std::begin(DEFINED), std::end(DEFINED), name) == std::end(DEFINED)) return i;
    }
    return at;
}

// placeText() for the byte `to` of the text, from expat's line and column at the byte `from`.
std::string placeFrom(const StopPlace& place, const char* text, std::size_t from, std::size_t to) {
    unsigned long line = place.line, column = place.column;
    for (std::size_t i = from; i < to; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 0;
        } else if (startsCharacter(place, text[i])) {
            ++column;
        }
    }
    return placeText(line, column);
}

// The likely mistake behind an invalid token at `at`, from the bytes around it.
std::string invalidToken(const StopPlace& pass, const char* text, std::size_t size, std::size_t at) {
    const std::string context = inside(pass, text, size, at);
    // A '&' not closed by ';': expat stops at the character after its name.
    std::size_t back = at;
    while (back > 0 && at - back < 40 && isNameByte(text[back - 1])) --back;
    if (back > 0 && text[back - 1] == '&')
        return "'&' starts a reference that ';' does not close: write &amp; for the character '&' itself" + context;
    if (back > 1 && text[back - 1] == '#' && text[back - 2] == '&')
        return "a character reference is not closed by ';'" + context;
    const std::string found = characterAt(text, size, at);
    if (at < size && text[at] == '<')
        return "'<' is not allowed here: a closing quote or '>' may be missing before it, or "
               "write &lt; for the character '<' itself" + context;
    if (at >= 2 && text[at - 1] == '-' && text[at - 2] == '-')
        return "\"--\" may not stand inside a comment" + context;
    if (at > 0 && text[at - 1] == '=')
        return "a value in quotes expected after '=', not " + found + context;
    if (at > 0 && (text[at - 1] == '"' || text[at - 1] == '\'') && isNameByte(text[at]))
        return "a space expected between two attributes" + context;
    if (context.empty() && !pass.hasElement)
        return found + " is not allowed before the root element: only the XML declaration, comments and "
               "processing instructions may come before it";
    return found + " is not allowed here" + context;
}

// An end tag that closes no open element, or another than the one open (expat stops at
// the name after "</").
std::string tagMismatch(const StopPlace& pass, const char* text, std::size_t size, std::size_t at) {
    const std::string found = nameAt(text, size, at);
    const std::string where = placeText(pass.line, pass.column >= 2 ? pass.column - 2 : 0);
    if (pass.open.empty()) return where + "</" + found + "> closes no open element";
    return where + "</" + pass.open.back().name + "> expected to close <" + pass.open.back().name +
           "> opened at line " + std::to_string(pass.open.back().line) + ", not </" + found + ">";
}

// The file ends where more is needed (`error`: what expat expected).
std::string endedEarly(const StopPlace& pass, XML_Error error, const char* text, std::size_t size, std::size_t at) {
    switch (error) {
    case XML_ERROR_NO_ELEMENTS:
        if (pass.open.empty()) return "the file holds no element";
        return "the file ends before </" + pass.open.back().name + "> closes <" + pass.open.back().name +
               "> opened at line " + std::to_string(pass.open.back().line);
    case XML_ERROR_UNCLOSED_TOKEN: {
        const char* markupEnd = "'>'";
        if (at + 4 <= size && std::memcmp(text + at, "<!--", 4) == 0) markupEnd = "\"-->\"";
        else if (at + 2 <= size && std::memcmp(text + at, "<?", 2) == 0) markupEnd = "\"?>\"";
        return std::string("the file ends inside the markup that begins here: ") + markupEnd + " expected" +
               inside(pass, text, size, at);
    }
    case XML_ERROR_UNCLOSED_CDATA_SECTION:
        return "the file ends inside the CDATA section that begins here: \"]]>\" expected";
    default:
        return "the file ends inside a character";
    }
}

// What follows the root element where only comments and processing instructions may.
std::string afterTheRoot(const StopPlace& pass, const char* text, std::size_t size, std::size_t at) {
    if (at + 5 <= size && std::memcmp(text + at, "<?xml", 5) == 0)
        return "an XML declaration may stand only at the very start of the file";
    if (at + 1 < size && text[at] == '<' && isNameByte(text[at + 1]))
        return "a second root element <" + nameAt(text, size, at + 1) + "> after the end of " +
               (pass.root.empty() ? std::string("the first") : "<" + pass.root + ">") +
               ": a settings file holds one root element";
    return characterAt(text, size, at) + " after the end of the root element" +
           (pass.root.empty() ? std::string() : " <" + pass.root + ">") +
           ": only comments and processing instructions may follow it";
}

}  // namespace

std::string describeFailure(const StopPlace& pass, XML_Error error, const char* text, std::size_t size) {
    const std::size_t at = offsetOfPlace(pass, text, size);
    const std::string where = placeText(pass.line, pass.column);
    switch (error) {
    case XML_ERROR_TAG_MISMATCH:
        return tagMismatch(pass, text, size, at);
    case XML_ERROR_NO_ELEMENTS:
    case XML_ERROR_UNCLOSED_TOKEN:
    case XML_ERROR_UNCLOSED_CDATA_SECTION:
    case XML_ERROR_PARTIAL_CHAR:
        return where + endedEarly(pass, error, text, size, at);
    case XML_ERROR_DUPLICATE_ATTRIBUTE:
        return where + "the attribute \"" + nameAt(text, size, at) + "\" appears a second time in one start tag" +
               inside(pass, text, size, at);
    case XML_ERROR_UNDEFINED_ENTITY: {
        const std::size_t reference = undefinedEntity(text, size, at);
        return placeFrom(pass, text, at, reference) + "&" + nameAt(text, size, reference + 1) +
               "; names no character: write &amp; for the character '&' itself" + inside(pass, text, size, at);
    }
    case XML_ERROR_BAD_CHAR_REF:
        return where + "the character reference names a character that XML does not allow" + inside(pass, text, size, at);
    case XML_ERROR_JUNK_AFTER_DOC_ELEMENT:
        return where + afterTheRoot(pass, text, size, at);
    case XML_ERROR_MISPLACED_XML_PI:
        return where + "an XML declaration may stand only at the very start of the file";
    case XML_ERROR_XML_DECL:
        return where + "the XML declaration is malformed: <?xml version=\"1.0\" encoding=\"utf-8\" ?> expected";
    case XML_ERROR_INVALID_TOKEN:
    case XML_ERROR_SYNTAX:
        return where + invalidToken(pass, text, size, at);
    default:
        return where + XML_ErrorString(error) + inside(pass, text, size, at);
    }
}

}  // namespace internal
}  // namespace tervox
