#include "file/DocumentFile.h"

#include <tinyxml.h>

#include "file/DocumentScan.h"
#include "platform/Platform.h"

namespace tervox {
namespace internal {

namespace {

// The encoding TinyXML is to parse a text with, and where the text starts. TinyXML reads
// a document that declares UTF-8 (or starts with its byte-order mark) by taking each lead
// byte and the bytes its table gives as one character, whatever those bytes are: a stray
// byte of another encoding swallows the quote, '<' or '&' after it, so that every save
// changes the file again, and one just before the end makes it read past the end of the
// text. A text that is not UTF-8 is therefore read byte by byte, as TinyXML reads a
// document without a declaration; its bytes pass through to the values and back to the
// file unchanged (only a byte-order mark in front of it is dropped).
TiXmlEncoding encodingFor(const std::string& text, const TextSurvey& survey, std::size_t& start) {
    start = 0;
    if (survey.utf8) return TIXML_DEFAULT_ENCODING;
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
// `marks` counts the "<?" of the text, an upper bound of its declarations: when the
// document's own children hold that many, no other node needs a look.
void tidyDeclarations(TiXmlDocument& document, std::size_t marks) {
    if (marks == 0) return;
    std::size_t topLevel = 0;
    for (const TiXmlNode* node = document.FirstChild(); node; node = node->NextSibling())
        if (node->ToDeclaration()) ++topLevel;
    const bool topLevelOnly = topLevel == marks;
    for (TiXmlNode* node = document.FirstChild(); node;
         node = topLevelOnly ? node->NextSibling() : nextInDocument(node)) {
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

// Marks the document as failed with TinyXML's error `id` and explains it in `reason`.
bool fail(TiXmlDocument& document, int id, std::string* reason, const std::string& why) {
    document.SetError(id, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
    if (reason) *reason = why;
    return false;
}

}  // namespace

bool loadDocument(TiXmlDocument& document, const std::string& path, std::string* reason) {
    document.Clear();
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
    const TextSurvey survey = surveyText(text);
    if (text.empty())
        return fail(document, TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, reason, "empty file");
    if (documentNodeBytes(survey) > MAX_DOCUMENT_NODE_BYTES)
        return fail(document, TiXmlBase::TIXML_ERROR, reason,
                    "too many elements and attributes: they would take more than " +
                        std::to_string(MAX_DOCUMENT_NODE_BYTES >> 20) + " MiB once parsed");
    std::size_t start = 0;
    const TiXmlEncoding encoding = encodingFor(text, survey, start);
    if (!isWithinLimits(text.c_str() + start, survey, MAX_ELEMENT_DEPTH,
                        MAX_ATTRIBUTES_PER_ELEMENT, encoding == TIXML_ENCODING_LEGACY))
        return fail(document, TiXmlBase::TIXML_ERROR, reason,
                    "nested deeper than " + std::to_string(MAX_ELEMENT_DEPTH) +
                        " levels, or an element with more than " +
                        std::to_string(MAX_ATTRIBUTES_PER_ELEMENT) + " attributes");
    document.Parse(text.c_str() + start, nullptr, encoding);
    if (!document.Error()) {
        tidyDeclarations(document, survey.declarationMarks);
        return true;
    }
    if (reason) {
        *reason = document.ErrorDesc();
        if (document.ErrorRow() > 0)
            *reason += " at line " + std::to_string(document.ErrorRow()) + ", column " +
                       std::to_string(document.ErrorCol());
    }
    return false;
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
