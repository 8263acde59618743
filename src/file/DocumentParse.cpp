#include "file/DocumentParse.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "util/TinyXmlAccess.h"

namespace tervox {
namespace internal {

namespace {

const char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";

// Whether `p` starts one of the three-byte characters TinyXML's UTF-8 reading passes over
// as if they were white space, and counts no column for: U+FEFF, U+FFFE and U+FFFF.
bool isSkippedCharacter(const unsigned char* p) {
    return p[0] == 0xEF && ((p[1] == 0xBB && p[2] == 0xBF) || (p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF)));
}

class QuickParser {
public:
    QuickParser(TiXmlDocument& document, const char* text, std::size_t length, TiXmlEncoding encoding)
        : document_(document), text_(text), end_(text + length), encoding_(encoding),
          tabSize_(document.TabSize()), stamp_(text) {
        // TinyXML asks the C library for its character classes, so they follow the
        // host's locale; so do these.
        for (int c = 0; c < 256; ++c) {
            space_[c] = std::isspace(c) || c == '\n' || c == '\r';
            nameStart_[c] = (c < 127 ? std::isalpha(c) != 0 : true) || c == '_';
            nameChar_[c] = (c < 127 ? std::isalnum(c) != 0 : true) || c == '_' || c == '-' ||
                           c == '.' || c == ':';
        }
        cursor_.row = 0;
        cursor_.col = 0;
    }

    bool parse();

private:
    bool utf8() const { return encoding_ == TIXML_ENCODING_UTF8; }
    unsigned char at(const char* p) const { return static_cast<unsigned char>(*p); }

    const char* skipWhiteSpace(const char* p) const;
    const char* readName(const char* p, std::string& name) const;
    void stamp(const char* now);
    void place(TiXmlBase& node) const { node.*TinyXml::cursor() = cursor_; }

    const char* parseElement(const char* p, TiXmlNode& parent, TiXmlElement*& opened);
    const char* parseText(const char* p, TiXmlNode& parent);
    const char* parseDeclaration(const char* p, TiXmlNode& parent);
    const char* parseDelimited(const char* p, TiXmlNode& parent, bool comment);
    const char* readQuoted(const char* p, char quote, std::string& value) const;

    TiXmlDocument& document_;
    const char* const text_;
    const char* const end_;
    TiXmlEncoding encoding_;
    const int tabSize_;
    bool space_[256];
    bool nameStart_[256];
    bool nameChar_[256];
    // Where TinyXML's running count of rows and columns stands, and up to which byte.
    TiXmlCursor cursor_;
    const char* stamp_;
    std::string name_;
    std::string value_;
};

// TinyXML's SkipWhiteSpace, but for its null return at the end of the text.
const char* QuickParser::skipWhiteSpace(const char* p) const {
    if (utf8()) {
        for (;;) {
            const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
            if (isSkippedCharacter(u))
                p += 3;
            else if (space_[*u])
                ++p;
            else
                return p;
        }
    }
    while (space_[at(p)]) ++p;
    return p;
}

// TinyXML's ReadName: a name starts with a letter or '_' (any byte from 127 up counts as a
// letter) and goes on with letters, digits, '_', '-', '.' and ':'. Null where none starts.
const char* QuickParser::readName(const char* p, std::string& name) const {
    if (!nameStart_[at(p)]) return nullptr;
    const char* start = p;
    while (nameChar_[at(p)]) ++p;
    name.assign(start, std::size_t(p - start));
    return p;
}

// Moves the count of rows and columns on to `now`, the way TinyXML's parser counts them
// as it goes: a tab moves to the next multiple of the tab size, a line end starts a row,
// and in UTF-8 every character is one column but for the three it skips.
void QuickParser::stamp(const char* now) {
    if (tabSize_ < 1) return;
    int row = cursor_.row;
    int col = cursor_.col;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(stamp_);
    const unsigned char* const target = reinterpret_cast<const unsigned char*>(now);
    const bool utf = utf8();
    while (p < target) {
        const unsigned char c = *p;
        if (c > '\r' && c < 0x80) {
            ++p;
            ++col;
            continue;
        }
        switch (c) {
        case 0:
            return;
        case '\r':
            ++row;
            col = 0;
            ++p;
            if (*p == '\n') ++p;
            break;
        case '\n':
            ++row;
            col = 0;
            ++p;
            if (*p == '\r') ++p;
            break;
        case '\t':
            ++p;
            col = (col / tabSize_ + 1) * tabSize_;
            break;
        case 0xEF:
            if (!utf) {
                ++p;
                ++col;
            } else if (p[1] && p[2]) {
                if (!isSkippedCharacter(p)) ++col;
                p += 3;
            } else {
                ++p;
            }
            break;
        default:
            if (utf) {
                const int step = TinyXml::utf8ByteTable[c];
                p += step == 0 ? 1 : step;
            } else {
                ++p;
            }
            ++col;
            break;
        }
    }
    cursor_.row = row;
    cursor_.col = col;
    stamp_ = reinterpret_cast<const char*>(p);
}

// TinyXML reads the text of an attribute in quotes character by character, each "&..."
// through its GetEntity. A text without '&' is its bytes as they stand (in UTF-8, no
// quote can be inside a character). Returns where the text after the closing quote
// starts, or null where TinyXML would fail: no closing quote, or nothing after it.
const char* QuickParser::readQuoted(const char* p, char quote, std::string& value) const {
    const void* closing = std::memchr(p, quote, std::size_t(end_ - p));
    if (!closing) return nullptr;
    const char* close = static_cast<const char*>(closing);
    if (!std::memchr(p, '&', std::size_t(close - p))) {
        value.assign(p, std::size_t(close - p));
        p = close;
    } else {
        value.clear();
        while (*p && *p != quote) {
            char character[4] = {0, 0, 0, 0};
            int length = 0;
            p = TinyXml::GetChar(p, character, &length, encoding_);
            if (!p) return nullptr;
            value.append(character, std::size_t(length));
        }
        if (!*p) return nullptr;
    }
    ++p;
    return *p ? p : nullptr;
}

// An element from its '<' to the end of its start tag. Returns where the text after that
// starts, or null where the parse is left to TinyXML. `opened` is the element when its
// content and end tag follow, null when it closed itself ("/>").
const char* QuickParser::parseElement(const char* p, TiXmlNode& parent, TiXmlElement*& opened) {
    stamp(p);
    p = readName(skipWhiteSpace(p + 1), name_);
    if (!p || !*p) return nullptr;
    TiXmlElement* element = new TiXmlElement(name_);
    parent.LinkEndChild(element);
    place(*element);
    for (;;) {
        p = skipWhiteSpace(p);
        if (!*p) return nullptr;
        if (*p == '/') {
            if (p[1] != '>') return nullptr;
            opened = nullptr;
            return p + 2;
        }
        if (*p == '>') {
            opened = element;
            return p + 1;
        }
        stamp(p);
        const TiXmlCursor where = cursor_;
        p = readName(p, name_);
        if (!p || !*p) return nullptr;
        p = skipWhiteSpace(p);
        if (*p != '=') return nullptr;
        p = skipWhiteSpace(p + 1);
        if (!*p) return nullptr;
        if (*p == '"' || *p == '\'') {
            p = readQuoted(p + 1, *p, value_);
            if (!p) return nullptr;
        } else {
            const char* value = p;
            while (*p && !space_[at(p)] && *p != '/' && *p != '>') {
                if (*p == '"' || *p == '\'') return nullptr;
                ++p;
            }
            if (!*p) return nullptr;
            value_.assign(value, std::size_t(p - value));
        }
        // TinyXML refuses an element with the same attribute twice; SetAttribute would
        // give the earlier one the new value instead of adding one.
        const TiXmlAttribute* last = element->LastAttribute();
        element->SetAttribute(name_, value_);
        TiXmlAttribute* added = element->LastAttribute();
        if (added == last) return nullptr;
        added->SetDocument(&document_);
        added->*TinyXml::cursor() = where;
    }
}

// A text inside an element, from its first character that is not white space: TinyXML
// turns each run of white space inside it into one space, drops white space at its end,
// and keeps the text only if it holds more than white space once its references are
// read. Returns the '<' after it, or null where TinyXML would fail.
const char* QuickParser::parseText(const char* p, TiXmlNode& parent) {
    stamp(p);
    value_.clear();
    bool whiteSpace = false;
    while (*p && *p != '<') {
        if (space_[at(p)]) {
            whiteSpace = true;
            ++p;
            continue;
        }
        if (whiteSpace) {
            value_ += ' ';
            whiteSpace = false;
        }
        char character[4] = {0, 0, 0, 0};
        int length = 0;
        p = TinyXml::GetChar(p, character, &length, encoding_);
        if (!p) return nullptr;
        value_.append(character, std::size_t(length));
    }
    if (!*p) return nullptr;  // TinyXML fails on a text that the end of the file ends
    for (const char c : value_) {
        if (!space_[static_cast<unsigned char>(c)]) {
            TiXmlText* text = new TiXmlText(value_);
            parent.LinkEndChild(text);
            place(*text);
            break;
        }
    }
    return p;
}

// A declaration, read by TinyXML's own code; one with bytes beyond ASCII is left to
// TinyXML, which counts their columns in the encoding of before the declaration up to
// its last value and in that of after it from there on.
const char* QuickParser::parseDeclaration(const char* p, TiXmlNode& parent) {
    stamp(p);
    TiXmlDeclaration* declaration = new TiXmlDeclaration();
    parent.LinkEndChild(declaration);
    place(*declaration);
    const char* after = declaration->Parse(p, nullptr, encoding_);
    if (!after) return nullptr;
    for (const char* c = p; c < after; ++c)
        if (at(c) >= 0x80) return nullptr;
    return after;
}

// A comment ("<!--" to "-->") or a CDATA section ("<![CDATA[" to "]]>"), its bytes as they
// stand. Null where the end is missing.
const char* QuickParser::parseDelimited(const char* p, TiXmlNode& parent, bool comment) {
    stamp(p);
    const char* const open = comment ? "<!--" : "<![CDATA[";
    const char* const close = comment ? "-->" : "]]>";
    const char* start = p + std::strlen(open);
    const char* end = std::strstr(start, close);
    if (!end) return nullptr;
    const char* after = end + 3;
    TiXmlNode* node;
    if (comment) {
        node = new TiXmlComment();
        node->SetValue(std::string(start, end));
    } else {
        TiXmlText* text = new TiXmlText(std::string(start, end));
        text->SetCDATA(true);
        node = text;
    }
    parent.LinkEndChild(node);
    place(*node);
    return after;
}

bool QuickParser::parse() {
    document_.ClearError();
    if (!*text_ || !TiXmlBase::IsWhiteSpaceCondensed()) return false;
    TiXmlCursor origin;
    origin.row = 0;
    origin.col = 0;
    document_.*TinyXml::cursor() = origin;
    if (encoding_ == TIXML_ENCODING_UNKNOWN && std::strncmp(text_, BYTE_ORDER_MARK, 3) == 0) {
        document_.*memberPointer(ByteOrderMark()) = true;  // written back by a save
        encoding_ = TIXML_ENCODING_UTF8;
    }
    // The elements whose content is being read, innermost last.
    std::vector<TiXmlElement*> open;
    const char* p = skipWhiteSpace(text_);
    for (;;) {
        TiXmlNode& parent = open.empty() ? static_cast<TiXmlNode&>(document_) : *open.back();
        if (open.empty()) {
            // TinyXML stops reading at the end, and quietly at anything but a '<'.
            if (!*p) break;
            if (*p != '<') return false;
        } else if (*p != '<') {
            if (!*p) return false;
            p = parseText(p, parent);
            if (!p) return false;
            continue;
        } else if (p[1] == '/') {
            // The end tag: "</", the name, white space if any, '>'.
            const std::string& name = open.back()->ValueStr();
            if (std::strncmp(p + 2, name.c_str(), name.size()) != 0) return false;
            p = skipWhiteSpace(p + 2 + name.size());
            if (*p != '>') return false;
            open.pop_back();
            p = skipWhiteSpace(p + 1);
            continue;
        }
        const unsigned char next = at(p + 1);
        bool declaration = false;
        if (TinyXml::StringEqual(p, "<?xml", true, encoding_)) {
            p = parseDeclaration(p, parent);
            declaration = true;
        } else if (next == '!') {
            if (std::strncmp(p, "<!--", 4) == 0)
                p = parseDelimited(p, parent, true);
            else if (std::strncmp(p, "<![CDATA[", 9) == 0)
                p = parseDelimited(p, parent, false);
            else
                return false;  // a document type or another declaration of its kind
        } else if (next < 0x80 && nameStart_[next]) {
            TiXmlElement* opened = nullptr;
            p = parseElement(p, parent, opened);
            if (p && opened) open.push_back(opened);
        } else {
            return false;  // what TinyXML keeps as an unknown node
        }
        if (!p) return false;
        // The document's first declaration sets the encoding of the rest, when it was
        // not given.
        if (declaration && &parent == &document_ && encoding_ == TIXML_ENCODING_UNKNOWN) {
            const char* encoding = document_.LastChild()->ToDeclaration()->Encoding();
            if (!*encoding || TinyXml::StringEqual(encoding, "UTF-8", true, TIXML_ENCODING_UNKNOWN) ||
                TinyXml::StringEqual(encoding, "UTF8", true, TIXML_ENCODING_UNKNOWN))
                encoding_ = TIXML_ENCODING_UTF8;
            else
                encoding_ = TIXML_ENCODING_LEGACY;
        }
        p = skipWhiteSpace(p);
    }
    return document_.FirstChild() != nullptr;
}

}  // namespace

bool parseQuickly(TiXmlDocument& document, const char* text, std::size_t length,
                  TiXmlEncoding encoding) {
    return QuickParser(document, text, length, encoding).parse();
}

}  // namespace internal
}  // namespace tervox
