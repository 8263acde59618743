// The check of a settings file's text before TinyXML parses it: the text must be
// well-formed XML 1.0, as expat reads it, and hold nothing that TinyXML would read other
// than it is (a document type with an internal subset, a processing instruction holding
// '>', ...). The same pass counts what the limits of a load bound: how deep elements
// nest, the attributes of each element, and the nodes the parsed document will take.
#ifndef TERVOX_FILE_DOCUMENTCHECK_H
#define TERVOX_FILE_DOCUMENTCHECK_H

#include <cstddef>
#include <string>

#include <tinyxml.h>

#include <tervox/SettingsError.h>

namespace tervox {
namespace internal {

// Limits of a file the library will parse. A file beyond them counts as unreadable, and a
// save never writes one.
constexpr std::size_t MAX_FILE_SIZE = 64u * 1024u * 1024u;
constexpr std::size_t MAX_ELEMENT_DEPTH = 256;
// The most attributes of one element. The format's elements carry at most 16 (a 4 by 4
// matrix); TinyXML compares each attribute it adds with all those before it, so the
// bound keeps the load of any file within the limits fast.
constexpr std::size_t MAX_ATTRIBUTES_PER_ELEMENT = 64;
// The most different element and attribute names (settings files hold about a hundred):
// the check keeps each one it reads until its end.
constexpr std::size_t MAX_DISTINCT_NAMES = 65536;
// The most heap the nodes and attributes of a parsed file may take by the estimate of
// documentNodeBytes: with the text itself and the strings it holds, a load then stays
// below 512 MiB.
constexpr std::size_t MAX_DOCUMENT_NODE_BYTES = 256u * 1024u * 1024u;

// What a document holds, as the limits count it.
struct NodeCounts {
    std::size_t elements = 0;
    std::size_t attributes = 0;
    std::size_t texts = 0;   // texts and CDATA sections
    std::size_t others = 0;  // comments, processing instructions, declarations, document types
};

// An upper bound of the heap a TinyXML document of those counts takes for its nodes and
// attributes (their strings aside, which the text's length bounds).
std::size_t documentNodeBytes(const NodeCounts& counts);

// What the check found.
struct TextCheck {
    // How TinyXML is to parse the text: TIXML_ENCODING_UTF8 for UTF-8 text without a
    // declaration, TIXML_ENCODING_UNKNOWN where the declaration (or the byte-order mark)
    // says UTF-8, TIXML_ENCODING_LEGACY for 8-bit text (not UTF-8, or declared as another
    // encoding), which was checked as ISO-8859-1.
    TiXmlEncoding encoding = TIXML_ENCODING_UNKNOWN;
    // Where TinyXML is to start: past a byte-order mark in front of 8-bit text.
    std::size_t start = 0;
    NodeCounts counts;
    // References to control characters (&#x01;), which XML 1.0 forbids and older saves
    // wrote: they read back as the characters and are written again as they were.
    std::size_t controlReferences = 0;
    bool hasElement = false;
};

// Checks the CR-free text of a settings file (line ends are LF). True when it may be
// handed to TinyXML; false, with `error` saying why (CAUSE_MALFORMED, or
// CAUSE_TOO_MANY_ELEMENTS for a limit, with the line and column, the element open there
// and what was expected), otherwise. A text holding no element passes: nothing in it can
// be lost.
bool checkDocumentText(const std::string& text, const std::string& path, TextCheck& check,
                       SettingsError& error);

}  // namespace internal
}  // namespace tervox

#endif
