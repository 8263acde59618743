#include "file/DocumentFile.h"

#include <tinyxml.h>

#include <cstring>
#include <string_view>
#include <unordered_set>

#include "file/DocumentPrinter.h"
#include "platform/Platform.h"

namespace tervox {
namespace internal {

namespace {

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

// The node after `node` in document order, or null after the last; `depth`, the count of
// elements that hold the node, follows the step.
template <typename Node>
Node* nextNode(Node* node, std::size_t& depth) {
    if (Node* child = node->FirstChild()) {
        ++depth;
        return child;
    }
    while (node && !node->NextSibling()) {
        node = node->Parent();
        --depth;
    }
    return node ? node->NextSibling() : nullptr;
}

// TinyXML drops the spaces at the ends of a text, and joins runs of them, as it reads
// white space it condenses; spaces that character references ("&#32;") put there reach
// the document all the same, and the next load of the saved file would drop them. They
// go now, so that a saved file reads back as the document it was written from.
void tidyTexts(TiXmlDocument& document) {
    std::size_t depth = 0;
    for (TiXmlNode* node = document.FirstChild(); node; node = nextNode(node, depth)) {
        TiXmlText* text = node->ToText();
        if (text && !text->CDATA()) {
            const std::string& value = text->ValueStr();
            if (value.front() == ' ' || value.back() == ' ' || value.find("  ") != std::string::npos) {
                std::string tidy;
                for (const char c : value)
                    if (c != ' ' || (!tidy.empty() && tidy.back() != ' ')) tidy += c;
                if (!tidy.empty() && tidy.back() == ' ') tidy.pop_back();
                text->SetValue(tidy);
            }
        }
    }
}

// Turns CR LF and a lone CR into LF in place, as TinyXML's LoadFile does.
void normaliseLineEnds(std::string& text) {
    char* const begin = &text[0];
    char* const end = begin + text.size();
    char* in = static_cast<char*>(std::memchr(begin, '\r', text.size()));
    if (!in) return;
    char* out = in;
    while (in < end) {
        if (*in == '\r') {
            *out++ = '\n';
            if (++in < end && *in == '\n') ++in;
        } else {
            *out++ = *in++;
        }
    }
    text.resize(std::size_t(out - begin));
}

// "line 3, column 7: " for the byte at `offset` of `text`.
std::string placeOf(const std::string& text, std::size_t offset) {
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1) + ": ";
}

// Counts, as the file is printed, what the load's check counts, and stops the print at
// the first limit of the load that the file would break; `broken` then says which. The
// different names go through a small cache of those met last (a settings file repeats a
// few dozen names), so that few reach the set that counts them.
class LoadLimits final : public PrintObserver {
public:
    bool element(const TiXmlElement& element, std::size_t depth) override {
        ++counts_.elements;
        attributes_ = 0;
        if (depth + 1 > MAX_ELEMENT_DEPTH)
            return breaks("elements would be nested deeper than " + std::to_string(MAX_ELEMENT_DEPTH) + " levels");
        return name(element.ValueStr());
    }
    bool attribute(const TiXmlElement& element, const TiXmlAttribute& attribute) override {
        ++counts_.attributes;
        if (++attributes_ > MAX_ATTRIBUTES_PER_ELEMENT)
            return breaks("<" + element.ValueStr() + "> would have more than " +
                          std::to_string(MAX_ATTRIBUTES_PER_ELEMENT) + " attributes");
        return name(attribute.NameTStr());
    }
    bool other(const TiXmlNode& node) override {
        ++(node.ToText() ? counts_.texts : counts_.others);
        return true;
    }

    // The printed bytes so far: false once they are more than a load reads.
    bool printed(std::size_t bytes) {
        bytes_ += bytes;
        return bytes_ <= MAX_FILE_SIZE ||
               breaks("the file would be larger than " + std::to_string(MAX_FILE_SIZE >> 20) + " MiB");
    }

    // Once the whole file is printed: false when its nodes would take more heap than a
    // load allows.
    bool finish() {
        return documentNodeBytes(counts_) <= MAX_DOCUMENT_NODE_BYTES ||
               breaks("too many elements and attributes: they would take more than " +
                      std::to_string(MAX_DOCUMENT_NODE_BYTES >> 20) + " MiB once read");
    }

    std::string broken;

private:
    bool breaks(const std::string& why) {
        if (broken.empty()) broken = why;
        return false;
    }

    bool name(const std::string& text) {
        const std::string_view view(text);
        const auto at = [&view](std::size_t i) { return std::size_t(static_cast<unsigned char>(view[i])); };
        const std::size_t slot =
            (view.size() * 131 + (view.empty() ? 0 : at(0) * 31 + at(view.size() / 2) * 7 + at(view.size() - 1))) % CACHE;
        if (cache_[slot].data() && sameText(cache_[slot], view)) return true;
        cache_[slot] = view;
        names_.insert(view);
        return names_.size() <= MAX_DISTINCT_NAMES ||
               breaks("more than " + std::to_string(MAX_DISTINCT_NAMES) + " different element and attribute names");
    }

    // Names are short: compared byte by byte, without a call.
    static bool sameText(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    }

    static constexpr std::size_t CACHE = 256;
    NodeCounts counts_;
    std::size_t attributes_ = 0;  // of the element last met
    std::size_t bytes_ = 0;
    std::string_view cache_[CACHE];
    std::unordered_set<std::string_view> names_;
};

// The printer's pieces go straight to the new file (each of a full buffer's size passes
// the output's own buffer by), counted against the size a load reads.
class CountedFileSink final : public ByteSink {
public:
    CountedFileSink(platform::FileOutput& output, LoadLimits& limits) : output_(output), limits_(limits) {}
    bool write(const char* data, std::size_t size) override {
        return limits_.printed(size) && output_.write(data, size);
    }

private:
    platform::FileOutput& output_;
    LoadLimits& limits_;
};

}  // namespace

namespace {

// TinyXML parses the checked `text` into `document`. False, the document emptied and
// `error` saying why, where TinyXML reads it otherwise than expat did: an error (an
// attribute name that starts with ':', well-formed all the same), or a stop before the end.
bool parseWhole(TiXmlDocument& document, const std::string& text, const TextCheck& check,
                const std::string& path, SettingsError* error) {
    const char* const end = document.Parse(text.c_str() + check.start, nullptr, check.encoding);
    std::string why;
    if (document.Error())
        why = "line " + std::to_string(document.ErrorRow()) + ", column " + std::to_string(document.ErrorCol()) +
              ": cannot be read (" + document.ErrorDesc() + ")";
    // TinyXML's parse returns null, or the text's end, once it has read all of it.
    else if (end && *end)
        why = placeOf(text, std::size_t(end - text.c_str())) + "the file cannot be read beyond this point";
    if (why.empty()) return true;
    document.Clear();
    return fail(document, TiXmlBase::TIXML_ERROR, error, SettingsError::CAUSE_MALFORMED, path, why);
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
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        return fail(document, TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, error, SettingsError::CAUSE_EMPTY,
                    path, text.empty() ? "empty file" : "the file holds nothing but white space");
    normaliseLineEnds(text);
    TextCheck check;
    SettingsError refused;
    if (!checkDocumentText(text, path, check, refused))
        return fail(document, TiXmlBase::TIXML_ERROR, error, refused.getCause(), path, refused.getText());
    if (!parseWhole(document, text, check, path, error)) return false;
    const std::string foreign = foreignRoot(document);
    if (!foreign.empty()) {
        // Nothing of another document is kept, so that a later save cannot add a second root.
        document.Clear();
        return fail(document, TiXmlBase::TIXML_ERROR, error, SettingsError::CAUSE_NOT_SETTINGS, path, foreign);
    }
    if (check.counts.texts > 0 && TiXmlBase::IsWhiteSpaceCondensed()) tidyTexts(document);
    return true;
}

bool saveDocument(const TiXmlDocument& document, const std::string& path, SettingsError* error,
                  platform::SharedVersion* written, const platform::ReplaceTarget* seen) {
    const std::string foreign = foreignRoot(document);
    if (!foreign.empty()) {
        if (error) *error = SettingsError(SettingsError::CAUSE_NOT_SETTINGS, path, "not written: " + foreign);
        return false;
    }
    // What no load would read again is never put in place: the print stops at the first
    // limit it would break, and the new file goes.
    LoadLimits limits;
    const platform::Status status = platform::replaceFile(path, [&document, &limits](platform::FileOutput& output) {
        CountedFileSink sink(output, limits);
        return printDocument(document, sink, PRINT_BUFFER_SIZE, &limits) && limits.finish();
    }, written, seen);
    if (!limits.broken.empty()) {
        if (error) *error = SettingsError(SettingsError::CAUSE_TOO_LARGE, path, "not written: " + limits.broken);
        return false;
    }
    if (error) *error = writeError(status, path);
    return status.ok();
}

bool saveDocument(const TiXmlDocument& document, SettingsError* error) {
    return saveDocument(document, document.ValueStr(), error);
}

bool keepAsideUnreadable(const std::string& path, SettingsError& error, std::string* aside, std::string* reason) {
    if (platform::fileKind(path) != platform::FileKind::REGULAR) return true;
    TiXmlDocument probe;
    SettingsError unreadable;
    if (loadDocument(probe, path, &unreadable)) return true;
    if (reason) *reason = unreadable.getText();
    return keepAside(path, error, aside);
}

bool keepAside(const std::string& path, SettingsError& error, std::string* aside) {
    const std::string name = path + ".unreadable-" + platform::timestamp();
    std::string tried = name;
    platform::Status status = platform::renameNoReplace(path, tried);
    for (int n = 1; n < 100 && status.code() == platform::StatusCode::EXISTS; ++n)
        status = platform::renameNoReplace(path, tried = name + "-" + std::to_string(n));
    if (status.ok()) {
        if (aside) *aside = tried;
        return true;
    }
    const SettingsError why = writeError(status, path);
    error = SettingsError(why.getCause(), path,
                          std::string("does not load and cannot be kept aside: ") + status.describe());
    return false;
}

}  // namespace internal
}  // namespace tervox
