// The printer follows TinyXML's Print methods (TiXmlDocument, TiXmlElement, TiXmlText,
// TiXmlComment, TiXmlUnknown, TiXmlDeclaration, TiXmlAttribute and EncodeString) byte for
// byte, with a loop over the tree where TinyXML recurses. Where TinyXML prints a text with
// "%s", it stops at the text's first NUL byte; where it encodes a text, it encodes the
// whole string. Both are kept.
#include "file/DocumentPrinter.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "util/Blocks.h"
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

// Whether no byte of the word `w` (of 8 or 4 bytes) can need escaping: true only when
// every byte is at least '(' and none is '<' or '>'. Some bytes that are written as they
// are (the space, '!', '#', '$', '%') fail it too; their words go byte by byte. Each test
// is exact for "is there such a byte": a borrow can only run past a byte that is one.
template <typename Word>
bool isPlainWord(Word w) {
    constexpr Word ONES = static_cast<Word>(0x0101010101010101ull);
    constexpr Word HIGH = static_cast<Word>(0x8080808080808080ull);
    const Word below = static_cast<Word>((w - ONES * 0x28) & ~w & HIGH);   // a byte below '('
    const Word angle = static_cast<Word>((w | ONES * 0x02) ^ (ONES * 0x3E));  // '<' or '>' -> 0
    const Word angled = static_cast<Word>((angle - ONES) & ~angle & HIGH);
    return (below | angled) == 0;
}

// Copies `size` plain bytes from `from` to `to` a word at a time, for a size of one to two
// words: the first word and the last (which may overlap) are tested, then stored. False,
// with nothing written, when either holds a byte that may need escaping.
template <typename Word>
bool copyPlainWords(char* to, const char* from, std::size_t size) {
    Word first, last;
    std::memcpy(&first, from, sizeof first);
    std::memcpy(&last, from + size - sizeof last, sizeof last);
    if (!isPlainWord(first) || !isPlainWord(last)) return false;
    std::memcpy(to, &first, sizeof first);
    std::memcpy(to + size - sizeof last, &last, sizeof last);
    return true;
}

// How many leading bytes of the `size` bytes at `from` were copied plain to `to`, a word
// at a time: all of them, or up to the word where a byte may need escaping.
std::size_t copyPlain(char* to, const char* from, std::size_t size) {
    using Long = std::uint64_t;
    if (size < sizeof(std::uint32_t)) return 0;
    if (size < sizeof(Long)) return copyPlainWords<std::uint32_t>(to, from, size) ? size : 0;
    std::size_t done = 0;
    for (; size - done > 2 * sizeof(Long); done += sizeof(Long))
        if (!copyPlainWords<Long>(to + done, from + done, sizeof(Long))) return done;
    return copyPlainWords<Long>(to + done, from + done, size - done) ? size : done;
}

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

// The deepest elements that hold the settings file's lists: "Displays" sits at depth 2,
// "Devices" at 3.
const int LIST_DEPTH = 3;

class Printer {
public:
    Printer(ByteSink& sink, std::size_t bufferSize, const PrintPause* pause = nullptr)
        : sink_(sink), pause_(pause && pause->node ? pause : nullptr), size_(std::max<std::size_t>(bufferSize, 64)),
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
            if (pause_ && node == pause_->node) {
                const PrintPause* pause = pause_;
                pause_ = nullptr;
                if (!pause->ready()) {
                    ok_ = false;
                    return;
                }
            }
            if (open(node, depth)) {
                if (!inBlocks(*node->ToElement(), depth)) {
                    node = node->FirstChild();
                    ++depth;
                    if (!node->ToText()) put('\n');
                    continue;
                }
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

    // A child of an element printed across lines: on a line of its own unless it is a text.
    void child(const TiXmlNode* node, int depth) {
        if (!node->ToText()) put('\n');
        subtree(node, depth);
    }

    // The children and the end tag of `element`, opened at `depth`, when it holds a long
    // list (at most LIST_DEPTH deep, 1,024 children or more): its children are printed in blocks
    // on several threads (util/Blocks.h), the first into this printer, the others into
    // texts of their own that follow it in order. False, with nothing printed, for any
    // other element.
    bool inBlocks(const TiXmlElement& element, int depth) {
        if (depth > LIST_DEPTH || holdsPause(element)) return false;
        // Most elements hold a few children: they are counted, with no list made, only as
        // far as a list printed in blocks needs.
        std::size_t count = 0;
        for (const TiXmlNode* node = element.FirstChild(); node && count < 2 * MIN_BLOCK_RECORDS;
             node = node->NextSibling())
            ++count;
        if (count < 2 * MIN_BLOCK_RECORDS) return false;
        std::vector<const TiXmlNode*> children;
        for (const TiXmlNode* node = element.FirstChild(); node; node = node->NextSibling())
            children.push_back(node);
        std::mutex mutex;
        std::vector<std::pair<std::size_t, std::string>> later;  // (first child, its text)
        forEachBlock(children.size(), [&](std::size_t begin, std::size_t end) {
            if (begin == 0) {
                for (std::size_t i = begin; i < end; ++i) child(children[i], depth + 1);
                return;
            }
            std::string text;
            StringSink sink(text);
            Printer printer(sink, size_);
            for (std::size_t i = begin; i < end; ++i) printer.child(children[i], depth + 1);
            printer.flush();
            std::lock_guard<std::mutex> lock(mutex);
            later.emplace_back(begin, std::move(text));
        });
        std::sort(later.begin(), later.end());
        for (const auto& block : later) put(block.second.data(), block.second.size());
        put('\n');
        indent(depth);
        endTag(element);
        return true;
    }

    // Whether the node the printer is to wait at is inside `element`.
    bool holdsPause(const TiXmlElement& element) const {
        if (!pause_) return false;
        for (const TiXmlNode* node = pause_->node->Parent(); node; node = node->Parent())
            if (node == &element) return true;
        return false;
    }

    // Prints `node` at `depth`; for an element whose children go on lines of their own,
    // only up to its start tag's ">", and the result is true.
    bool open(const TiXmlNode* node, int depth) {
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
        indent(depth);
        put('<');
        putUntilNul(element.Value());
        for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute;
             attribute = attribute->Next())
            printAttribute(attribute->NameTStr(), attribute->ValueStr());
        const TiXmlNode* first = element.FirstChild();
        if (!first) {
            put(" />", 3);
            return false;
        }
        put('>');
        if (first == element.LastChild() && first->ToText()) {
            text(*first->ToText(), depth + 1);
            endTag(element);
            return false;
        }
        return true;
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
            encoded(text.ValueStr());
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
    // holds a double quote. Where the rest of the buffer has room for the longest
    // escaping, the attribute is written straight into it in one pass, its quote filled
    // in at the end; otherwise piece by piece, so that every piece handed on is a full
    // buffer.
    void printAttribute(const TIXML_STRING& name, const TIXML_STRING& value) {
        const std::size_t longest = 6 * (name.size() + value.size()) + 4;
        if (longest > std::size_t(end_ - next_)) {
            put(' ');
            encoded(name);
            const char quote = value.find('"') == TIXML_STRING::npos ? '"' : '\'';
            put('=');
            put(quote);
            encoded(value);
            put(quote);
            return;
        }
        char* out = next_;
        *out++ = ' ';
        bool quoted = false;
        out = encodeInto(out, name, quoted);
        *out++ = '=';
        char* const opening = out++;
        quoted = false;
        out = encodeInto(out, value, quoted);
        *opening = *out++ = quoted ? '\'' : '"';
        next_ = out;
    }

    // EncodeString's bytes for `text` from `out` on (which has room for six bytes each);
    // `quoted` is set when the text holds a double quote. Returns the end.
    static char* encodeInto(char* out, const TIXML_STRING& text, bool& quoted) {
        const char* const data = text.data();
        const std::size_t size = text.size();
        // Most names and values are plain: those go a word at a time.
        const std::size_t done = copyPlain(out, data, size);
        out += done;
        for (const char* p = data + done; p != data + size; ++p) {
            const char c = *p;
            const unsigned char u = static_cast<unsigned char>(c);
            if (PLAIN.plain[u]) {
                *out++ = c;
                continue;
            }
            const char* entity;
            std::size_t length;
            switch (u) {
            case '&': entity = "&amp;"; length = 5; break;
            case '<': entity = "&lt;"; length = 4; break;
            case '>': entity = "&gt;"; length = 4; break;
            case '"': entity = "&quot;"; length = 6; quoted = true; break;
            case '\'': entity = "&apos;"; length = 6; break;
            default: {
                static const char HEX[] = "0123456789ABCDEF";
                const char reference[6] = {'&', '#', 'x', HEX[u >> 4], HEX[u & 15], ';'};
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

    // TiXmlBase::EncodeString: the five entities, "&#xHH;" for bytes below 32.
    void encoded(const TIXML_STRING& text) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
        const unsigned char* const end = p + text.size();
        while (p < end) {
            const unsigned char* run = p;
            while (p < end && PLAIN.plain[*p]) ++p;
            if (p > run) put(reinterpret_cast<const char*>(run), std::size_t(p - run));
            if (p == end) break;
            switch (*p) {
            case '&': put("&amp;", 5); break;
            case '<': put("&lt;", 4); break;
            case '>': put("&gt;", 4); break;
            case '"': put("&quot;", 6); break;
            case '\'': put("&apos;", 6); break;
            default: {
                static const char HEX[] = "0123456789ABCDEF";
                const char reference[6] = {'&', '#', 'x', HEX[*p >> 4], HEX[*p & 15], ';'};
                put(reference, sizeof reference);
            }
            }
            ++p;
        }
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
    const PrintPause* pause_;  // until the printer has waited there
    const std::size_t size_;
    const std::unique_ptr<char[]> buffer_;
    char* next_;
    char* const end_;
    bool ok_ = true;
};

}  // namespace

bool printDocument(const TiXmlDocument& document, ByteSink& sink, std::size_t bufferSize,
                   const PrintPause* pause) {
    return Printer(sink, bufferSize, pause).document(document);
}

std::string printDocument(const TiXmlDocument& document) {
    std::string text;
    StringSink sink(text);
    printDocument(document, sink);
    return text;
}

}  // namespace internal
}  // namespace tervox
