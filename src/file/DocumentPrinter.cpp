// The printer follows TinyXML's Print methods (TiXmlDocument, TiXmlElement, TiXmlText,
// TiXmlComment, TiXmlUnknown, TiXmlDeclaration, TiXmlAttribute and EncodeString) byte for
// byte, with a loop over the tree where TinyXML recurses. Where TinyXML prints a text with
// "%s", it stops at the text's first NUL byte; where it encodes a text, it encodes the
// whole string. Both are kept.
#include "file/DocumentPrinter.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "util/TinyXmlAccess.h"

namespace tervox {
namespace internal {

namespace {

// Bytes EncodeString writes as they are: everything but '&', '<', '>', '"', '\'' and the
// bytes below 32.
struct PlainBytes {
    bool plain[256];
    PlainBytes() {
        for (int c = 0; c < 256; ++c) plain[c] = c >= 32;
        for (unsigned char c : {'&', '<', '>', '"', '\''}) plain[c] = false;
    }
};

const PlainBytes PLAIN;

// Spaces for the indentation, four per level.
const char SPACES[] = "                                                                "
                      "                                                                ";

class StringSink : public ByteSink {
public:
    explicit StringSink(std::string& text) : text_(text) {}
    bool write(const char* data, std::size_t size) override {
        text_.append(data, size);
        return true;
    }

private:
    std::string& text_;
};

class Printer {
public:
    Printer(ByteSink& sink, std::size_t bufferSize, PrintObserver* observer)
        : sink_(sink), observer_(observer), size_(std::max<std::size_t>(bufferSize, 64)),
          buffer_(new char[size_]), next_(buffer_.get()), end_(buffer_.get() + size_) {}

    bool document(const TiXmlDocument& document) {
        if (document.*memberPointer(ByteOrderMark())) put("\xEF\xBB\xBF", 3);
        // TiXmlDocument::Print: each top-level node at depth 0, then a line end.
        for (const TiXmlNode* node = document.FirstChild(); node && ok_; node = node->NextSibling()) {
            subtree(node, 0);
            put('\n');
        }
        return flush();
    }

private:
    // Prints `root` at `depth` and all it holds, as TiXmlNode::Print does, without a line
    // end after it. An element printed across lines is entered: its children follow at
    // depth + 1, and its end tag is printed when the last of them is done.
    void subtree(const TiXmlNode* root, int depth) {
        const TiXmlNode* node = root;
        while (ok_) {
            if (open(node, depth)) {
                node = node->FirstChild();
                ++depth;
                if (!node->ToText()) put('\n');
                continue;
            }
            for (;;) {
                if (node == root) return;
                if (const TiXmlNode* next = node->NextSibling()) {
                    if (!next->ToText()) put('\n');
                    node = next;
                    break;
                }
                node = node->Parent();
                --depth;
                put('\n');
                indent(depth);
                endTag(*node);
            }
        }
    }

    // Prints `node` at `depth`; for an element whose children go on lines of their own,
    // only up to its start tag's ">", and the result is true.
    bool open(const TiXmlNode* node, int depth) {
        if (observer_ && !node->ToElement() && !observer_->other(*node)) return stop();
        switch (node->Type()) {
        case TiXmlNode::TINYXML_ELEMENT:
            return element(*node->ToElement(), depth);
        case TiXmlNode::TINYXML_TEXT:
            text(*node->ToText(), depth);
            return false;
        case TiXmlNode::TINYXML_COMMENT:
            indent(depth);
            put("<!--", 4);
            putUntilNul(node->Value());
            put("-->", 3);
            return false;
        case TiXmlNode::TINYXML_UNKNOWN:
            indent(depth);
            put('<');
            putUntilNul(node->Value());
            put('>');
            return false;
        case TiXmlNode::TINYXML_DECLARATION:
            declaration(*node->ToDeclaration());
            return false;
        default:
            return false;
        }
    }

    // TiXmlElement::Print: no children gives "<name ... />", a single text child
    // "<name ...>text</name>", anything else one line per child.
    bool element(const TiXmlElement& element, int depth) {
        if (observer_ && !observer_->element(element, std::size_t(depth))) return stop();
        indent(depth);
        put('<');
        putUntilNul(element.Value());
        for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute;
             attribute = attribute->Next()) {
            if (observer_ && !observer_->attribute(element, *attribute)) return stop();
            printAttribute(attribute->NameTStr(), attribute->ValueStr());
        }
        const TiXmlNode* first = element.FirstChild();
        if (!first) {
            put(" />", 3);
            return false;
        }
        put('>');
        if (first == element.LastChild() && first->ToText()) {
            if (observer_ && !observer_->other(*first)) return stop();
            text(*first->ToText(), depth + 1);
            endTag(element);
            return false;
        }
        return true;
    }

    // The observer stopped the print: nothing more is handed on.
    bool stop() {
        ok_ = false;
        return false;
    }

    void endTag(const TiXmlNode& element) {
        put("</", 2);
        putUntilNul(element.Value());
        put('>');
    }

    // TiXmlText::Print: CDATA on a line of its own, unescaped; other text escaped, in place.
    void text(const TiXmlText& text, int depth) {
        if (text.CDATA()) {
            put('\n');
            indent(depth);
            put("<![CDATA[", 9);
            putUntilNul(text.Value());
            put("]]>\n", 4);
        } else {
            bool quoted = false;
            encoded(text.ValueStr().data(), text.ValueStr().size(), quoted);
        }
    }

    // TiXmlDeclaration::Print: each value that is not empty, between double quotes,
    // unescaped.
    void declaration(const TiXmlDeclaration& declaration) {
        put("<?xml ", 6);
        declarationValue("version=\"", declaration.*memberPointer(DeclarationVersion()));
        declarationValue("encoding=\"", declaration.*memberPointer(DeclarationEncoding()));
        declarationValue("standalone=\"", declaration.*memberPointer(DeclarationStandalone()));
        put("?>", 2);
    }

    void declarationValue(const char* opening, const TIXML_STRING& value) {
        if (value.empty()) return;
        put(opening, std::strlen(opening));
        putUntilNul(value.c_str());
        put("\" ", 2);
    }

    // TiXmlAttribute::Print: ' name="value"', or between single quotes when the value
    // holds a double quote (which is escaped all the same). Where the rest of the buffer
    // has room for the longest escaping, the attribute is encoded straight into it in one
    // pass, its quote filled in at the end; otherwise piece by piece.
    void printAttribute(const TIXML_STRING& name, const TIXML_STRING& value) {
        const std::size_t longest = 6 * (name.size() + value.size()) + 4;
        bool quoted = false;
        if (longest > std::size_t(end_ - next_)) {
            const char quote = value.find('"') == TIXML_STRING::npos ? '"' : '\'';
            put(' ');
            encoded(name.data(), name.size(), quoted);
            put('=');
            put(quote);
            encoded(value.data(), value.size(), quoted);
            put(quote);
            return;
        }
        char* out = next_;
        *out++ = ' ';
        out = encodeInto(out, name.data(), name.size(), quoted);
        *out++ = '=';
        char* const opening = out++;
        quoted = false;
        out = encodeInto(out, value.data(), value.size(), quoted);
        *opening = *out++ = quoted ? '\'' : '"';
        next_ = out;
    }

    // Puts the escaped bytes of a text: straight into the buffer where its rest has room
    // for the longest escaping, else a piece at a time through a scratch text of at most a
    // buffer's size, so that every piece handed on is a full buffer.
    void encoded(const char* data, std::size_t size, bool& quoted) {
        while (size > 0) {
            const std::size_t piece = std::min(size, size_ / 6);
            if (6 * piece <= std::size_t(end_ - next_)) {
                next_ = encodeInto(next_, data, piece, quoted);
            } else {
                char* const start = scratch(6 * piece);
                put(start, std::size_t(encodeInto(start, data, piece, quoted) - start));
            }
            data += piece;
            size -= piece;
        }
    }

    // TiXmlBase::EncodeString's bytes for the `size` bytes at `data`, from `out` on, which
    // has room for six bytes each: the five entities, "&#xHH;" for bytes below 32, every
    // other byte as it is. `quoted` is set when the text holds a double quote. Returns the
    // end.
    static char* encodeInto(char* out, const char* data, std::size_t size, bool& quoted) {
        static const char HEX[] = "0123456789ABCDEF";
        const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
        for (const unsigned char* const end = p + size; p != end; ++p) {
            const unsigned char c = *p;
            if (PLAIN.plain[c]) {
                *out++ = static_cast<char>(c);
                continue;
            }
            const char* entity = nullptr;
            std::size_t length = 0;
            switch (c) {
            case '&': entity = "&amp;"; length = 5; break;
            case '<': entity = "&lt;"; length = 4; break;
            case '>': entity = "&gt;"; length = 4; break;
            case '"': entity = "&quot;"; length = 6; quoted = true; break;
            case '\'': entity = "&apos;"; length = 6; break;
            default: {
                const char reference[6] = {'&', '#', 'x', HEX[c >> 4], HEX[c & 15], ';'};
                std::memcpy(out, reference, sizeof reference);
                out += sizeof reference;
                continue;
            }
            }
            std::memcpy(out, entity, length);
            out += length;
        }
        return out;
    }

    // Room for `size` bytes beside the buffer (at most the buffer's size).
    char* scratch(std::size_t size) {
        if (scratch_.size() < size) scratch_.resize(size);
        return &scratch_[0];
    }

    void indent(int depth) {
        std::size_t left = 4 * std::size_t(std::max(depth, 0));
        for (; left > sizeof SPACES - 1; left -= sizeof SPACES - 1) put(SPACES, sizeof SPACES - 1);
        put(SPACES, left);
    }

    void putUntilNul(const char* text) { put(text, std::strlen(text)); }

    void put(char c) {
        if (next_ == end_) flush();
        *next_++ = c;
    }

    void put(const char* data, std::size_t size) {
        if (size <= std::size_t(end_ - next_)) {
            std::memcpy(next_, data, size);
            next_ += size;
            return;
        }
        while (size) {
            if (next_ == end_) flush();
            const std::size_t room = std::min(size, std::size_t(end_ - next_));
            std::memcpy(next_, data, room);
            next_ += room;
            data += room;
            size -= room;
        }
    }

    // Hands the buffer to the sink. After a refusal, later bytes are dropped.
    bool flush() {
        if (ok_ && next_ != buffer_.get())
            ok_ = sink_.write(buffer_.get(), std::size_t(next_ - buffer_.get()));
        next_ = buffer_.get();
        return ok_;
    }

    ByteSink& sink_;
    PrintObserver* const observer_;
    const std::size_t size_;
    const std::unique_ptr<char[]> buffer_;
    char* next_;
    char* const end_;
    std::string scratch_;  // escaped pieces that do not fit the rest of the buffer
    bool ok_ = true;
};

}  // namespace

bool printDocument(const TiXmlDocument& document, ByteSink& sink, std::size_t bufferSize,
                   PrintObserver* observer) {
    return Printer(sink, bufferSize, observer).document(document);
}

std::string printDocument(const TiXmlDocument& document) {
    std::string text;
    StringSink sink(text);
    printDocument(document, sink);
    return text;
}

}  // namespace internal
}  // namespace tervox
