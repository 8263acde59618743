#include "file/DocumentFile.h"

#include <tinyxml.h>

#include "file/DocumentPrinter.h"
#include "file/DocumentParse.h"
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

// The printer's pieces go straight to the new file (each of a full buffer's size passes
// the output's own buffer by).
class FileSink final : public ByteSink {
public:
    explicit FileSink(platform::FileOutput& output) : output_(output) {}
    bool write(const char* data, std::size_t size) override { return output_.write(data, size); }

private:
    platform::FileOutput& output_;
};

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

}  // namespace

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

namespace {

// Whether `bytes` is UTF-16 text: a byte-order mark of either order, or two characters
// of the ASCII range the first of which is '<', each with its NUL byte. TinyXML reads
// only 8-bit text, and would see such a file as empty (its text ends at the first NUL).
bool isUtf16(const std::string& bytes) {
    const auto at = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF)))
        return true;
    if (bytes.size() < 4) return false;
    const bool little = at(0) == '<' && at(1) == 0 && at(2) != 0 && at(2) < 0x80 && at(3) == 0;
    const bool big = at(0) == 0 && at(1) == '<' && at(2) == 0 && at(3) != 0 && at(3) < 0x80;
    return little || big;
}

// Why a parsed document is not a settings document, or the empty text when it is one:
// its root element must be "Settings". A document without any element passes (saving
// adds the root); one with a root of another name, or with more than one root element,
// would be saved with a second root that no XML reader accepts.
std::string foreignRoot(const TiXmlDocument& document) {
    const TiXmlElement* root = document.FirstChildElement();
    if (!root) return std::string();
    if (root->ValueStr() != "Settings")
        return "not a settings document: the root element is \"" + root->ValueStr() +
               "\", not \"Settings\"";
    if (root->NextSiblingElement()) return "not a settings document: more than one root element";
    return std::string();
}

}  // namespace

bool loadDocument(TiXmlDocument& document, const std::string& path, SettingsError* error,
                  platform::SharedVersion* version) {
    document.Clear();
    document.ClearError();
    if (error) error->clear();
    std::string text;
    const platform::Status read = platform::readFile(path, MAX_FILE_SIZE, text, version);
    if (!read.ok()) {
        const SettingsError why = readError(read, path);
        return fail(document, TiXmlBase::TIXML_ERROR_OPENING_FILE, error, why.getCause(), path,
                    why.getText());
    }
    return parseDocument(document, text, path, error);
}

bool parseDocument(TiXmlDocument& document, std::string& text, const std::string& path,
                   SettingsError* error) {
    document.Clear();
    document.ClearError();
    if (error) error->clear();
    if (isUtf16(text))
        return fail(document, TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, error, SettingsError::CAUSE_UTF16,
                    path, "UTF-16 text (save it as UTF-8)");
    const TextSurvey survey = surveyText(text);
    if (text.empty())
        return fail(document, TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, error,
                    SettingsError::CAUSE_EMPTY, path, "empty file");
    if (documentNodeBytes(survey) > MAX_DOCUMENT_NODE_BYTES)
        return fail(document, TiXmlBase::TIXML_ERROR, error, SettingsError::CAUSE_TOO_MANY_ELEMENTS,
                    path, "too many elements and attributes: they would take more than " +
                              std::to_string(MAX_DOCUMENT_NODE_BYTES >> 20) + " MiB once parsed");
    std::size_t start = 0;
    const TiXmlEncoding encoding = encodingFor(text, survey, start);
    if (!isWithinLimits(text.c_str() + start, survey, MAX_ELEMENT_DEPTH,
                        MAX_ATTRIBUTES_PER_ELEMENT, encoding == TIXML_ENCODING_LEGACY))
        return fail(document, TiXmlBase::TIXML_ERROR, error, SettingsError::CAUSE_TOO_MANY_ELEMENTS,
                    path,
                    "nested deeper than " + std::to_string(MAX_ELEMENT_DEPTH) +
                        " levels, or an element with more than " +
                        std::to_string(MAX_ATTRIBUTES_PER_ELEMENT) + " attributes");
    const char* const parsed = text.c_str() + start;
    if (!parseQuickly(document, parsed, text.size() - start, encoding)) {
        document.Clear();
        document.Parse(parsed, nullptr, encoding);
    }
    const std::string foreign = foreignRoot(document);
    if (!foreign.empty()) {
        // Nothing of another document is kept, so that a later save cannot add a second root.
        document.Clear();
        if (!document.Error())
            return fail(document, TiXmlBase::TIXML_ERROR, error, SettingsError::CAUSE_NOT_SETTINGS,
                        path, foreign);
    }
    if (!document.Error()) {
        tidyDeclarations(document, survey.declarationMarks);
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

bool saveDocument(const TiXmlDocument& document, const std::string& path, SettingsError* error,
                  platform::SharedVersion* written, const platform::ReplaceTarget* seen,
                  const PrintPause* pause) {
    const std::string foreign = foreignRoot(document);
    if (!foreign.empty()) {
        if (error) *error = SettingsError(SettingsError::CAUSE_NOT_SETTINGS, path, "not written: " + foreign);
        return false;
    }
    const platform::Status status = platform::replaceFile(path, [&document, pause](platform::FileOutput& output) {
        FileSink sink(output);
        return printDocument(document, sink, PRINT_BUFFER_SIZE, pause);
    }, written, seen);
    if (error) *error = writeError(status, path);
    return status.ok();
}

bool saveDocument(const TiXmlDocument& document, SettingsError* error) {
    return saveDocument(document, document.ValueStr(), error);
}

bool keepAsideUnreadable(const std::string& path, SettingsError& error) {
    if (platform::fileKind(path) != platform::FileKind::REGULAR) return true;
    TiXmlDocument probe;
    if (loadDocument(probe, path)) return true;
    return keepAside(path, error);
}

bool keepAside(const std::string& path, SettingsError& error) {
    const std::string aside = path + ".unreadable-" + platform::timestamp();
    platform::Status status = platform::renameNoReplace(path, aside);
    for (int n = 1; n < 100 && status.code() == platform::StatusCode::EXISTS; ++n)
        status = platform::renameNoReplace(path, aside + "-" + std::to_string(n));
    if (status.ok()) return true;
    const SettingsError why = writeError(status, path);
    error = SettingsError(why.getCause(), path,
                          std::string("does not load and cannot be kept aside: ") + status.describe());
    return false;
}

}  // namespace internal
}  // namespace tervox
