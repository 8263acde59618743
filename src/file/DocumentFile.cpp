#include "file/DocumentFile.h"

#include <tinyxml.h>

#include "file/DocumentScan.h"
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

// Whether every byte above 0x7F is part of a well-formed UTF-8 sequence.
bool isUtf8(const std::string& text) {
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        unsigned char low = 0x80, high = 0xBF;  // range of the second byte
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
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
            return false;
        }
        if (size - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
        }
        i += length;
    }
    return true;
}

// The encoding TinyXML is to parse `text` with, and where the text starts. TinyXML reads
// a document that declares UTF-8 (or starts with its byte-order mark) by taking each lead
// byte and the bytes its table gives as one character, whatever those bytes are: a stray
// byte of another encoding swallows the quote, '<' or '&' after it, so that every save
// changes the file again, and one just before the end makes it read past the end of the
// text. A text that is not UTF-8 is therefore read byte by byte, as TinyXML reads a
// document without a declaration; its bytes pass through to the values and back to the
// file unchanged (only a byte-order mark in front of it is dropped).
TiXmlEncoding encodingFor(const std::string& text, std::size_t& start) {
    start = 0;
    if (isUtf8(text)) return TIXML_DEFAULT_ENCODING;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    return TIXML_ENCODING_LEGACY;
}

// A declaration value keeps what the XML grammar allows in one (letters, digits, '.', '_'
// and '-') and every byte above 0x7F: those never change how the printed declaration
// reads back, and dropping them could turn a text that is not UTF-8 into one that is,
// which the next load would then read differently.
std::string declarationValue(const char* value) {
    std::string kept;
    for (const char* c = value; c && *c; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        const bool allowed = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                             (u >= '0' && u <= '9') || u == '.' || u == '_' || u == '-' || u >= 0x80;
        if (allowed) kept += *c;
    }
    return kept;
}

// The next node after `node` in document order, or null after the last.
TiXmlNode* nextInDocument(TiXmlNode* node) {
    if (TiXmlNode* child = node->FirstChild()) return child;
    for (; node; node = node->Parent())
        if (TiXmlNode* sibling = node->NextSibling()) return sibling;
    return nullptr;
}

// TinyXML prints a declaration's values between double quotes without escaping them, and
// reads a declaration up to the next '>' outside quotes. A value holding a quote (a typo,
// or a "&quot;") thus ends early in the saved file, and the next load reads the rest of
// the file, root element and all, into the declaration. A declaration whose values hold
// more than declarationValue keeps is replaced by one holding only what it keeps.
void tidyDeclarations(TiXmlDocument& document) {
    for (TiXmlNode* node = document.FirstChild(); node; node = nextInDocument(node)) {
        const TiXmlDeclaration* declaration = node->ToDeclaration();
        if (!declaration) continue;
        const std::string version = declarationValue(declaration->Version());
        const std::string encoding = declarationValue(declaration->Encoding());
        const std::string standalone = declarationValue(declaration->Standalone());
        if (version == declaration->Version() && encoding == declaration->Encoding() &&
            standalone == declaration->Standalone())
            continue;
        TiXmlNode* parent = node->Parent();
        node = parent->ReplaceChild(node, TiXmlDeclaration(version, encoding, standalone));
        if (!node) return;
    }
}

bool printDocument(std::FILE* stream, const void* context) {
    return static_cast<const TiXmlDocument*>(context)->SaveFile(stream);
}

// Marks the document as failed with TinyXML's error `id` and records why in `error`.
bool fail(TiXmlDocument& document, int id, SettingsError* error, SettingsError::Cause cause,
          const std::string& path, const std::string& why) {
    document.SetError(id, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
    if (error) *error = SettingsError(cause, path, why);
    return false;
}

// Why a file could not be read, from the platform's status.
SettingsError readError(const platform::Status& status, const std::string& path) {
    switch (status.code()) {
        case platform::StatusCode::NOT_FOUND:
        case platform::StatusCode::INVALID:
            return SettingsError(SettingsError::CAUSE_MISSING, path, "no such file");
        case platform::StatusCode::NOT_REGULAR:
            return SettingsError(SettingsError::CAUSE_NOT_A_FILE, path, "not a regular file");
        case platform::StatusCode::TOO_LARGE:
            return SettingsError(SettingsError::CAUSE_TOO_LARGE, path,
                                 "larger than " + std::to_string(MAX_FILE_SIZE >> 20) + " MiB");
        default:
            return SettingsError(SettingsError::CAUSE_CANNOT_READ, path,
                                 std::string("cannot be read: ") + status.describe());
    }
}

// Why a file could not be written, from the platform's status.
SettingsError writeError(const platform::Status& status, const std::string& path) {
    using platform::StatusCode;
    SettingsError::Cause cause = SettingsError::CAUSE_OTHER;
    switch (status.code()) {
        case StatusCode::OK: return SettingsError();
        case StatusCode::NOT_FOUND:
        case StatusCode::INVALID: cause = SettingsError::CAUSE_MISSING; break;
        case StatusCode::NOT_REGULAR: cause = SettingsError::CAUSE_NOT_A_FILE; break;
        case StatusCode::ACCESS_DENIED: cause = SettingsError::CAUSE_PERMISSION; break;
        case StatusCode::READ_ONLY: cause = SettingsError::CAUSE_READ_ONLY; break;
        case StatusCode::OWNER: cause = SettingsError::CAUSE_OWNER; break;
        case StatusCode::NO_SPACE: cause = SettingsError::CAUSE_DISK_FULL; break;
        case StatusCode::IO: cause = SettingsError::CAUSE_IO; break;
        case StatusCode::TOO_LARGE: cause = SettingsError::CAUSE_TOO_LARGE; break;
        case StatusCode::BUSY: cause = SettingsError::CAUSE_BUSY; break;
        default: break;
    }
    return SettingsError(cause, path, std::string("cannot be written: ") + status.describe());
}

}  // namespace

bool loadDocument(TiXmlDocument& document, const std::string& path, SettingsError* error) {
    document.Clear();
    document.ClearError();
    if (error) error->clear();
    std::string text;
    const platform::Status read = platform::readFile(path, MAX_FILE_SIZE, text);
    if (!read.ok()) {
        const SettingsError why = readError(read, path);
        return fail(document, TiXmlBase::TIXML_ERROR_OPENING_FILE, error, why.getCause(), path,
                    why.getText());
    }
    normaliseLineEnds(text);
    if (text.empty())
        return fail(document, TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, error,
                    SettingsError::CAUSE_EMPTY, path, "empty file");
    std::size_t start = 0;
    const TiXmlEncoding encoding = encodingFor(text, start);
    if (!isWithinLimits(text.c_str() + start, MAX_ELEMENT_DEPTH, MAX_ATTRIBUTES_PER_ELEMENT,
                        encoding == TIXML_ENCODING_LEGACY))
        return fail(document, TiXmlBase::TIXML_ERROR, error, SettingsError::CAUSE_TOO_MANY_ELEMENTS,
                    path,
                    "nested deeper than " + std::to_string(MAX_ELEMENT_DEPTH) +
                        " levels, or an element with more than " +
                        std::to_string(MAX_ATTRIBUTES_PER_ELEMENT) + " attributes");
    document.Parse(text.c_str() + start, nullptr, encoding);
    if (!document.Error()) {
        tidyDeclarations(document);
        return true;
    }
    if (error) {
        // TinyXML calls any text without an element "empty"; only white space is.
        const bool empty = document.ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY;
        if (empty && text.find_first_not_of(" \t\n", start) != std::string::npos) {
            *error = SettingsError(SettingsError::CAUSE_MALFORMED, path, "holds no XML element");
            return false;
        }
        std::string why = document.ErrorDesc();
        if (document.ErrorRow() > 0)
            why += " at line " + std::to_string(document.ErrorRow()) + ", column " +
                   std::to_string(document.ErrorCol());
        *error = SettingsError(empty ? SettingsError::CAUSE_EMPTY : SettingsError::CAUSE_MALFORMED,
                               path, why);
    }
    return false;
}

bool saveDocument(const TiXmlDocument& document, const std::string& path, SettingsError* error) {
    std::string bytes;
    if (!platform::printToMemory(printDocument, &document, bytes)) {
        if (error) *error = SettingsError(SettingsError::CAUSE_OTHER, path, "cannot be printed");
        return false;
    }
    const platform::Status status = platform::replaceFile(path, bytes);
    if (error) *error = writeError(status, path);
    return status.ok();
}

bool saveDocument(const TiXmlDocument& document, SettingsError* error) {
    return saveDocument(document, document.ValueStr(), error);
}

}  // namespace internal
}  // namespace tervox
