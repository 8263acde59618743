// The check runs expat over the text once, with handlers for the events that matter to
// the limits and to what TinyXML reads differently. It goes on with TinyXML's reading
// of the text: 8-bit text (not UTF-8, or declared as another encoding) is read byte by
// byte, so it is checked as ISO-8859-1, whatever its declaration says; other text is
// checked as UTF-8. A failure is described in a second pass over the same text that
// keeps the open elements, so that a file that loads pays for no such list.
#include "file/DocumentCheck.h"

#include <expat.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "file/CheckMessage.h"
#include "util/XmlText.h"

namespace tervox {
namespace internal {

std::size_t documentNodeBytes(const NodeCounts& counts) {
    // TinyXML 2.6.2 on a 64-bit system, with the allocator's own share: an element about
    // 230 bytes, a text, comment or other node about 120, an attribute about 120; an
    // element counts more, for the name and the text that may come with it.
    const std::size_t ELEMENT_BYTES = 384;
    const std::size_t NODE_BYTES = 128;
    const std::size_t ATTRIBUTE_BYTES = 128;
    return counts.elements * ELEMENT_BYTES + (counts.texts + counts.others) * NODE_BYTES +
           counts.attributes * ATTRIBUTE_BYTES;
}

namespace {

// Why a pass stopped itself.
enum class Stop {
    NONE,
    OTHER_ENCODING,  // the declaration names an encoding other than UTF-8: read byte by byte
    REFUSED,         // a limit, or something TinyXML reads other than it is (see `cause`)
};

// One run of expat over a text, and what its handlers learnt (where it stopped among it).
struct Pass : StopPlace {
    XML_Parser parser = nullptr;
    bool marked = false;      // the text starts with a UTF-8 byte-order mark, which TinyXML follows
    bool declared = false;    // the text starts with an XML declaration
    bool keepOpen = false;    // keep the open elements, for the message of a failure
    std::size_t depth = 0;
    NodeCounts counts;
    bool inText = false;      // character data since the last markup that held more than white space
    bool inCdata = false;
    Stop stop = Stop::NONE;
    SettingsError::Cause cause = SettingsError::CAUSE_MALFORMED;
    std::string why;          // for Stop::REFUSED
};

Pass& passOf(void* data) { return *static_cast<Pass*>(data); }

void refuse(Pass& pass, SettingsError::Cause cause, const std::string& why) {
    if (pass.stop != Stop::NONE) return;
    pass.stop = Stop::REFUSED;
    pass.cause = cause;
    pass.line = XML_GetCurrentLineNumber(pass.parser);
    pass.column = XML_GetCurrentColumnNumber(pass.parser);
    pass.why = why;
    XML_StopParser(pass.parser, XML_FALSE);
}

// Where a failure stops, the markup that failed starts where the last event ended.
void noteEvent(Pass& pass) {
    if (pass.keepOpen)
        pass.eventEnd = std::size_t(XML_GetCurrentByteIndex(pass.parser) + XML_GetCurrentByteCount(pass.parser));
}

// Markup ends any text: the next character data starts a text node of its own.
void markup(Pass& pass) {
    pass.inText = false;
    noteEvent(pass);
}

void checkNodeBytes(Pass& pass) {
    if (documentNodeBytes(pass.counts) > MAX_DOCUMENT_NODE_BYTES)
        refuse(pass, SettingsError::CAUSE_TOO_MANY_ELEMENTS,
               "too many elements and attributes: they would take more than " +
                   std::to_string(MAX_DOCUMENT_NODE_BYTES >> 20) + " MiB once parsed");
}

// Whether a text expat hands over (UTF-8) holds a character above U+00FF: in 8-bit text
// only a character reference gives one, and TinyXML keeps only its low byte.
bool beyondLatin1(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p >= 0xC4) return true;
    return false;
}

bool beyondLatin1(const char* text, int length) {
    for (int i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0xC4) return true;
    return false;
}

const char* const WIDE_REFERENCE =
    "a character reference above U+00FF in a file of 8-bit text (not UTF-8): the "
    "character cannot be held; save the file as UTF-8";

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    Pass& pass = passOf(data);
    markup(pass);
    pass.hasElement = true;
    if (pass.keepOpen) {
        if (pass.root.empty()) pass.root = name;
        pass.open.push_back({name, XML_GetCurrentLineNumber(pass.parser)});
    }
    if (++pass.depth > MAX_ELEMENT_DEPTH)
        return refuse(pass, SettingsError::CAUSE_TOO_MANY_ELEMENTS,
                      "<" + std::string(name) + "> is nested deeper than " +
                          std::to_string(MAX_ELEMENT_DEPTH) + " levels");
    std::size_t count = 0;
    while (attributes[2 * count]) ++count;
    if (count > MAX_ATTRIBUTES_PER_ELEMENT)
        return refuse(pass, SettingsError::CAUSE_TOO_MANY_ELEMENTS,
                      "<" + std::string(name) + "> has more than " +
                          std::to_string(MAX_ATTRIBUTES_PER_ELEMENT) + " attributes");
    // TinyXML takes a '<' followed by ':' for the start of some other markup, and stops at
    // an attribute whose name starts with one.
    if (name[0] == ':')
        return refuse(pass, SettingsError::CAUSE_MALFORMED,
                      "the element name \"" + std::string(name) + "\" starts with ':', which cannot be read");
    for (std::size_t i = 0; i < count; ++i)
        if (attributes[2 * i][0] == ':')
            return refuse(pass, SettingsError::CAUSE_MALFORMED,
                          "the attribute name \"" + std::string(attributes[2 * i]) + "\" of <" + name +
                              "> starts with ':', which cannot be read");
    if (pass.byteWise)
        for (std::size_t i = 0; i < count; ++i)
            if (beyondLatin1(attributes[2 * i + 1])) return refuse(pass, SettingsError::CAUSE_MALFORMED, WIDE_REFERENCE);
    ++pass.counts.elements;
    pass.counts.attributes += count;
    checkNodeBytes(pass);
}

void XMLCALL onEnd(void* data, const XML_Char*) {
    Pass& pass = passOf(data);
    markup(pass);
    --pass.depth;
    if (pass.keepOpen && !pass.open.empty()) pass.open.pop_back();
}

void XMLCALL onCharacters(void* data, const XML_Char* text, int length) {
    Pass& pass = passOf(data);
    noteEvent(pass);
    if (pass.byteWise && beyondLatin1(text, length)) return refuse(pass, SettingsError::CAUSE_MALFORMED, WIDE_REFERENCE);
    if (pass.inText || pass.inCdata) return;
    // TinyXML keeps a text only where it holds more than white space.
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') {
            pass.inText = true;
            ++pass.counts.texts;
            return checkNodeBytes(pass);
        }
    }
}

void XMLCALL onComment(void* data, const XML_Char*) {
    Pass& pass = passOf(data);
    markup(pass);
    ++pass.counts.others;
}

void XMLCALL onInstruction(void* data, const XML_Char* target, const XML_Char* text) {
    Pass& pass = passOf(data);
    markup(pass);
    ++pass.counts.others;
    // TinyXML reads "<?xml" in any case as a declaration, and any other instruction up
    // to its first '>'.
    if (std::strlen(target) >= 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
        (target[2] | 0x20) == 'l')
        return refuse(pass, SettingsError::CAUSE_MALFORMED,
                      "the processing instruction <?" + std::string(target) +
                          "?> cannot be read: a name that starts with \"xml\" is taken for the XML declaration");
    if (std::strchr(text, '>'))
        return refuse(pass, SettingsError::CAUSE_MALFORMED,
                      "the processing instruction <?" + std::string(target) +
                          "?> holds '>', where it would be cut off");
}

void XMLCALL onCdataStart(void* data) {
    Pass& pass = passOf(data);
    markup(pass);
    pass.inCdata = true;
    ++pass.counts.texts;
}

void XMLCALL onCdataEnd(void* data) {
    Pass& pass = passOf(data);
    pass.inCdata = false;
    markup(pass);
}

void XMLCALL onDoctype(void* data, const XML_Char* name, const XML_Char*, const XML_Char*, int internalSubset) {
    Pass& pass = passOf(data);
    noteEvent(pass);
    ++pass.counts.others;
    if (internalSubset)
        refuse(pass, SettingsError::CAUSE_MALFORMED,
               "the document type of <" + std::string(name) +
                   "> has an internal subset, whose declarations would not be applied: remove the [...] part");
}

// A document type with an external subset: its entities would not be read.
int XMLCALL onNotStandalone(void* data) {
    refuse(passOf(data), SettingsError::CAUSE_MALFORMED,
           "the document type names an external definition, which is not read: remove the "
           "<!DOCTYPE ...> line");
    return XML_STATUS_ERROR;
}

// Whether `version` is one XML names: "1." and digits.
bool isXmlVersion(const char* version) {
    if (std::strncmp(version, "1.", 2) != 0 || !version[2]) return false;
    for (const char* c = version + 2; *c; ++c)
        if (*c < '0' || *c > '9') return false;
    return true;
}

void XMLCALL onDeclaration(void* data, const XML_Char* version, const XML_Char* encoding, int) {
    Pass& pass = passOf(data);
    noteEvent(pass);
    ++pass.counts.others;
    pass.declared = true;
    // expat takes any version; TinyXML would write an empty one back as none at all.
    if (version && !isXmlVersion(version))
        return refuse(pass, SettingsError::CAUSE_MALFORMED,
                      "the XML declaration's version \"" + std::string(version) + "\" is none of XML's: \"1.0\" expected");
    if (!pass.byteWise && !pass.marked && encoding && !encodingMeansUtf8(encoding)) {
        pass.stop = Stop::OTHER_ENCODING;
        XML_StopParser(pass.parser, XML_FALSE);
    }
}

// What expat allocates in one pass, counted. expat keeps each element and attribute name
// it meets for the first time until the end of the pass, in an entry of its own: a small
// allocation that is never freed before. Past the most names a settings file could hold,
// those entries take the pass seconds, so their count is bounded. A host may check files
// on several threads at once: each thread's pass counts its own.
struct Allocations {
    std::size_t small = 0;     // live allocations of at most SMALL bytes
    bool tooManyNames = false;
    bool outOfMemory = false;
};

const std::size_t SMALL = 64;
thread_local Allocations* counted = nullptr;

// Each block carries its size in front of it, kept to the alignment malloc gives.
const std::size_t HEADER = alignof(std::max_align_t);

void* countedMalloc(std::size_t size) {
    if (size <= SMALL && counted->small >= MAX_DISTINCT_NAMES) {
        counted->tooManyNames = true;
        return nullptr;
    }
    char* block = static_cast<char*>(std::malloc(size + HEADER));
    if (!block) {
        counted->outOfMemory = true;
        return nullptr;
    }
    std::memcpy(block, &size, sizeof size);
    if (size <= SMALL) ++counted->small;
    return block + HEADER;
}

void countedFree(void* data) {
    if (!data) return;
    char* block = static_cast<char*>(data) - HEADER;
    std::size_t size;
    std::memcpy(&size, block, sizeof size);
    if (size <= SMALL) --counted->small;
    std::free(block);
}

void* countedRealloc(void* data, std::size_t size) {
    if (!data) return countedMalloc(size);
    char* block = static_cast<char*>(data) - HEADER;
    std::size_t old;
    std::memcpy(&old, block, sizeof old);
    if (size <= SMALL && old > SMALL && counted->small >= MAX_DISTINCT_NAMES) {
        counted->tooManyNames = true;
        return nullptr;
    }
    char* grown = static_cast<char*>(std::realloc(block, size + HEADER));
    if (!grown) {
        counted->outOfMemory = true;
        return nullptr;
    }
    std::memcpy(grown, &size, sizeof size);
    counted->small += (size <= SMALL) - (old <= SMALL);
    return grown + HEADER;
}

const XML_Memory_Handling_Suite COUNTED = {countedMalloc, countedRealloc, countedFree};

// The text goes to expat in pieces of this size, which expat copies into its buffer.
const std::size_t PIECE = 1024 * 1024;

// An expat parser for `pass`, its handlers set, counting its heap as the current pass
// does.
XML_Parser createParser(Pass& pass) {
    XML_Parser parser = XML_ParserCreate_MM(pass.byteWise ? "ISO-8859-1" : "UTF-8", &COUNTED, nullptr);
    if (!parser) throw std::bad_alloc();
    XML_SetUserData(parser, &pass);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onCharacters);
    XML_SetCommentHandler(parser, onComment);
    XML_SetProcessingInstructionHandler(parser, onInstruction);
    XML_SetCdataSectionHandler(parser, onCdataStart, onCdataEnd);
    XML_SetStartDoctypeDeclHandler(parser, onDoctype);
    XML_SetNotStandaloneHandler(parser, onNotStandalone);
    XML_SetXmlDeclHandler(parser, onDeclaration);
    return parser;
}

// Runs `pass` over the `size` bytes at `text`. True when the whole text is well-formed
// and nothing stopped the pass; `error` gets expat's code.
bool run(Pass& pass, const char* text, std::size_t size, XML_Error& error) {
    Allocations allocations;
    struct Counting {
        Allocations* outer;
        explicit Counting(Allocations& mine) : outer(counted) { counted = &mine; }
        ~Counting() { counted = outer; }
    } counting(allocations);
    pass.parser = createParser(pass);
    XML_Status status = XML_STATUS_OK;
    for (std::size_t at = 0; status == XML_STATUS_OK && (at < size || at == 0);) {
        const std::size_t piece = std::min(PIECE, size - at);
        status = XML_Parse(pass.parser, text + at, static_cast<int>(piece), at + piece == size);
        at += piece;
        if (size == 0) break;
    }
    error = XML_GetErrorCode(pass.parser);
    if (allocations.tooManyNames && pass.stop == Stop::NONE) {
        pass.stop = Stop::REFUSED;
        pass.cause = SettingsError::CAUSE_TOO_MANY_ELEMENTS;
        pass.why = "more than " + std::to_string(MAX_DISTINCT_NAMES) +
                   " different element and attribute names, far more than a settings file holds";
        pass.line = XML_GetCurrentLineNumber(pass.parser);
        pass.column = XML_GetCurrentColumnNumber(pass.parser);
    }
    if (status != XML_STATUS_OK && pass.stop == Stop::NONE) {
        pass.line = XML_GetCurrentLineNumber(pass.parser);
        pass.column = XML_GetCurrentColumnNumber(pass.parser);
    }
    XML_ParserFree(pass.parser);
    pass.parser = nullptr;
    if (allocations.outOfMemory) throw std::bad_alloc();
    return status == XML_STATUS_OK && pass.stop == Stop::NONE;
}

// The value of the character reference at `p` (between "&#" and ';'), or -1.
long referenceValue(const char* p, const char* end, std::size_t& length) {
    if (end - p < 4 || p[0] != '&' || p[1] != '#') return -1;
    const bool hex = p[2] == 'x';
    long value = 0;
    std::size_t i = hex ? 3 : 2;
    for (; p + i < end && p[i] != ';'; ++i) {
        const char c = p[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return -1;
        value = value * (hex ? 16 : 10) + digit;
        if (value > 0x10FFFF) return -1;
    }
    if (p + i >= end || i == (hex ? 3u : 2u)) return -1;
    length = i + 1;
    return value;
}

bool isControlCharacter(long value) {
    return value > 0 && value < 0x20 && value != '\t' && value != '\n' && value != '\r';
}

// Turns every reference to a control character in `text` into one to a tab, of the same
// length, so that expat checks the rest; returns how many there were.
std::size_t maskControlReferences(std::string& text) {
    std::size_t count = 0;
    char* const begin = &text[0];
    char* const end = begin + text.size();
    for (char* p = begin; (p = static_cast<char*>(std::memchr(p, '&', std::size_t(end - p)))) != nullptr; ++p) {
        std::size_t length = 0;
        if (!isControlCharacter(referenceValue(p, end, length))) continue;
        for (std::size_t i = p[2] == 'x' ? 3 : 2; i + 1 < length; ++i) p[i] = '0';
        p[length - 2] = '9';
        ++count;
    }
    return count;
}

// A new pass of the kind of `pass` (by byte or not) over the text from `start` on.
bool runAgain(Pass& pass, const std::string& text, std::size_t start, XML_Error& code) {
    const bool byteWise = pass.byteWise;
    pass = Pass();
    pass.byteWise = byteWise;
    return run(pass, text.data() + start, text.size() - start, code);
}

// Whether the pass stopped at a reference to a control character, which older saves wrote.
bool stoppedAtControlReference(const Pass& pass, const std::string& text, std::size_t start) {
    std::size_t length = 0;
    const std::size_t at = offsetOfPlace(pass, text.data() + start, text.size() - start) + start;
    return isControlCharacter(referenceValue(text.data() + at, text.data() + text.size(), length));
}

// Why the text is refused, in `error`: what the pass refused, or where expat found it
// malformed, read again up to the same place keeping the open elements. False.
bool refuse(const Pass& pass, const std::string& text, std::size_t start, const std::string& path,
            SettingsError& error) {
    if (pass.stop == Stop::REFUSED) {
        error = SettingsError(pass.cause, path, placeText(pass.line, pass.column) + pass.why);
        return false;
    }
    Pass described;
    described.byteWise = pass.byteWise;
    described.keepOpen = true;
    XML_Error again = XML_ERROR_NONE;
    run(described, text.data() + start, text.size() - start, again);
    error = SettingsError(SettingsError::CAUSE_MALFORMED, path,
                          describeFailure(described, again, text.data() + start, text.size() - start));
    return false;
}

}  // namespace

bool checkDocumentText(const std::string& original, const std::string& path, TextCheck& check,
                       SettingsError& error) {
    check = TextCheck();
    const std::string* text = &original;
    std::string masked;
    const bool marked = original.compare(0, 3, "\xEF\xBB\xBF") == 0;
    Pass pass;
    pass.marked = marked;
    XML_Error code = XML_ERROR_NONE;
    bool ok = run(pass, text->data(), text->size(), code);
    // 8-bit text: checked again byte by byte (a byte-order mark in front of it is dropped).
    std::size_t start = 0;
    if (pass.stop == Stop::OTHER_ENCODING || (!ok && pass.stop == Stop::NONE && firstNonUtf8Byte(original) != std::string::npos)) {
        if (pass.stop != Stop::OTHER_ENCODING && marked) start = 3;
        pass.byteWise = true;
        ok = runAgain(pass, *text, start, code);
    }
    // References to control characters that older saves wrote: the rest is checked.
    if (!ok && pass.stop == Stop::NONE && code == XML_ERROR_BAD_CHAR_REF && stoppedAtControlReference(pass, *text, start)) {
        masked = original;
        check.controlReferences = maskControlReferences(masked);
        text = &masked;
        ok = runAgain(pass, *text, start, code);
    }
    // A text without any element is whole as it stands.
    if (!ok && pass.stop == Stop::NONE && code == XML_ERROR_NO_ELEMENTS && !pass.hasElement) ok = true;
    if (!ok) return refuse(pass, *text, start, path, error);
    // Without a declaration, the text is UTF-8 (TinyXML would read it byte by byte).
    if (pass.byteWise) check.encoding = TIXML_ENCODING_LEGACY;
    else check.encoding = pass.declared || marked ? TIXML_ENCODING_UNKNOWN : TIXML_ENCODING_UTF8;
    check.start = start;
    check.counts = pass.counts;
    check.hasElement = pass.hasElement;
    return true;
}

}  // namespace internal
}  // namespace tervox
