/*
 * Loads an XML file into a TinyXML document and saves one back, going through memory both ways
 * instead of letting TinyXML open the file. Loading checks kind, size, nesting and attribute count
 * before the parser sees the text, and each failure leaves an error in the document and, if asked
 * for, a sentence.
 */
#include "document/DocumentFile.h"

#include <tinyxml.h>

#include "document/DocumentScan.h"
#include "platform/Platform.h"

namespace tervox {
namespace internal {

namespace {

// End-of-line normalisation as TinyXML's LoadFile does it: CR LF and a lone CR become LF.
// The text ends at its first NUL byte, as it does for TinyXML.
void normaliseLineEnds(std::string& text) {
    const std::size_t end = text.find('\0');
    if (end != std::string::npos) text.resize(end);
    // Works in place: `out` never passes `in`, since a pair shrinks to one character. "a\r\nb\rc"
    // becomes "a\nb\nc", 6 characters down to 5.
    std::size_t out = 0;
    for (std::size_t in = 0; in < text.size(); ++in) {
        if (text[in] == '\r') {
            text[out++] = '\n';
            if (in + 1 < text.size() && text[in + 1] == '\n') ++in;
        } else {
            text[out++] = text[in];
        }
    }
    text.resize(out);
}

bool printDocument(std::FILE* stream, const void* context) {
    return static_cast<const TiXmlDocument*>(context)->SaveFile(stream);
}

// Marks the document as failed with TinyXML's error `id` and explains it in `reason`.
bool fail(TiXmlDocument& document, int id, std::string* reason, const std::string& why) {
    document.SetError(id, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
    if (reason) *reason = why;
    return false;
}

}  // namespace

bool loadDocument(TiXmlDocument& document, const std::string& path, std::string* reason) {
    document.Clear();
    // Clear() removes only the nodes. TinyXML keeps the first error it is given, so an old one
    // would hide whatever fail() sets.
    document.ClearError();
    std::string text;
    switch (platform::fileKind(path)) {
        case platform::FileKind::MISSING:
            return fail(document, TiXmlBase::TIXML_ERROR_OPENING_FILE, reason, "no such file");
        case platform::FileKind::OTHER:
            return fail(document, TiXmlBase::TIXML_ERROR_OPENING_FILE, reason, "not a regular file");
        case platform::FileKind::REGULAR:
            break;
    }
    if (!platform::readFile(path, MAX_FILE_SIZE, text))
        return fail(document, TiXmlBase::TIXML_ERROR_OPENING_FILE, reason,
                    "cannot be read, or larger than " + std::to_string(MAX_FILE_SIZE >> 20) + " MiB");
    normaliseLineEnds(text);
    // Tested after the cut at the first NUL, so a file that starts with one counts as empty too.
    if (text.empty())
        return fail(document, TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, reason, "empty file");
    // Must come before Parse(): TinyXML recurses for each nested element, so deep nesting could
    // exhaust the stack.
    if (!isWithinLimits(text.c_str(), MAX_ELEMENT_DEPTH, MAX_ATTRIBUTES_PER_ELEMENT))
        return fail(document, TiXmlBase::TIXML_ERROR, reason,
                    "nested deeper than " + std::to_string(MAX_ELEMENT_DEPTH) +
                        " levels, or an element with more than " +
                        std::to_string(MAX_ATTRIBUTES_PER_ELEMENT) + " attributes");
    document.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    if (!document.Error()) return true;
    if (reason) {
        *reason = document.ErrorDesc();
        // The row is 0 when TinyXML knows no position.
        if (document.ErrorRow() > 0)
            *reason += " at line " + std::to_string(document.ErrorRow()) + ", column " +
                       std::to_string(document.ErrorCol());
    }
    return false;
}

bool saveDocument(const TiXmlDocument& document, const std::string& path) {
    std::string bytes;
    // Printed to memory first, so a failure to print leaves the file at `path` as it was.
    if (!platform::printToMemory(printDocument, &document, bytes)) return false;
    return platform::replaceFile(path, bytes);
}

// The path is the document's value, which loadDocument() does not set; it has to come from
// elsewhere, such as the document's constructor.
bool saveDocument(const TiXmlDocument& document) {
    return saveDocument(document, document.ValueStr());
}

}  // namespace internal
}  // namespace tervox
