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

}  // namespace

bool loadDocument(TiXmlDocument& document, const std::string& path) {
    document.Clear();
    document.ClearError();
    std::string text;
    if (!platform::readFile(path, MAX_FILE_SIZE, text)) {
        document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    if (text.empty()) {
        document.SetError(TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    normaliseLineEnds(text);
    if (!isWithinLimits(text.c_str(), MAX_ELEMENT_DEPTH, MAX_ATTRIBUTES_PER_ELEMENT)) {
        document.SetError(TiXmlBase::TIXML_ERROR, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    document.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    return !document.Error();
}

bool saveDocument(const TiXmlDocument& document, const std::string& path) {
    std::string bytes;
    if (!platform::printToMemory(printDocument, &document, bytes)) return false;
    return platform::replaceFile(path, bytes);
}

bool saveDocument(const TiXmlDocument& document) {
    return saveDocument(document, document.ValueStr());
}

}  // namespace internal
}  // namespace tervox
