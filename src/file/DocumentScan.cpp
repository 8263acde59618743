// The scan walks the text exactly as TinyXML's parser (TiXmlDocument::Parse and the node
// Parse methods it calls) walks it, step for step, but with a loop and an explicit list of
// open elements where TinyXML recurses. Every helper below mirrors one TinyXML function and
// returns what that function returns: the position after what it read, or nullptr where
// TinyXML gives up. TinyXML stops at its first error, so the scan stops there too: nothing
// beyond can nest deeper or add attributes. Bytes are classified with the same C library
// calls TinyXML makes, so the scan follows it in whatever locale the host has set.
#include "file/DocumentScan.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "util/XmlText.h"

namespace tervox {
namespace internal {

namespace {

// TinyXML hands the plain char to tolower; glibc answers for a negative char as for its
// unsigned value, except for -1, which is EOF.
int lower(char c) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (std::is_signed<char>::value && b == 0xFF) return EOF;
    return std::tolower(b);
}

// Eight bytes as one word: the high bit of each byte, and the high bit of each byte that
// equals `c` (exactly: no carry crosses from one byte to the next).
const std::uint64_t HIGH_BITS = 0x8080808080808080u;
const std::uint64_t LOW_BITS = 0x7F7F7F7F7F7F7F7Fu;

std::uint64_t byteMatches(std::uint64_t word, unsigned char c) {
    const std::uint64_t x = word ^ (0x0101010101010101u * c);
    return ~(((x & LOW_BITS) + LOW_BITS) | x) & HIGH_BITS;
}

// What TinyXML's IsWhiteSpace, IsAlpha and IsAlphaNum (with the name characters ReadName
// adds) say of each byte, asked of the C library once per scan, in the locale of the
// moment, as TinyXML asks it byte by byte. TinyXML takes every byte from 127 up for a
// letter.
struct CharTable {
    // MARKUP: a byte after '<' that can start something other than an element: '!', or
    // one that tolower makes what it makes of '?'.
    enum : unsigned char { SPACE = 1, ALPHA = 2, NAME = 4, MARKUP = 8 };
    unsigned char of[256];
    CharTable() {
        for (int b = 0; b < 256; ++b) {
            unsigned char bits = 0;
            if (std::isspace(b) || b == '\n' || b == '\r') bits |= SPACE;
            if (b >= 127 || std::isalpha(b)) bits |= ALPHA;
            if (b >= 127 || std::isalnum(b) || b == '_' || b == '-' || b == '.' || b == ':')
                bits |= NAME;
            if (b == '!' || lower(static_cast<char>(b)) == lower('?')) bits |= MARKUP;
            of[b] = bits;
        }
    }
    bool is(char c, unsigned char bits) const { return of[static_cast<unsigned char>(c)] & bits; }
};

// Whether `p` starts with `tag` (TinyXML's StringEqual).
bool startsWith(const char* p, const char* tag, bool ignoreCase = false) {
    while (*p && *tag && (ignoreCase ? lower(*p) == lower(*tag) : *p == *tag)) {
        ++p;
        ++tag;
    }
    return *tag == '\0';
}

// Length of the character a UTF-8 lead byte starts, as TinyXML's table has it.
int tinyXmlCharLength(unsigned char lead) {
    if (lead < 0xC2) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return lead < 0xF5 ? 4 : 1;
}

// The start of an attribute value as TinyXML builds it: its text up to the first NUL
// character, of which only the first few characters matter.
class ValueStart {
public:
    void append(char c) {
        if (ended_ || size_ == sizeof(text_)) return;
        if (c == '\0') ended_ = true;
        else text_[size_++] = c;
    }
    // Whether TinyXML reads a declaration with this "encoding" as UTF-8: an empty value,
    // or one starting with "UTF-8" or "UTF8" in any case.
    bool meansUtf8() const {
        return encodingMeansUtf8(std::string(text_, size_));
    }

private:

    char text_[5] = {};
    std::size_t size_ = 0;
    bool ended_ = false;
};

// The most bytes the attribute names of one element may hold together.
const std::size_t MAX_ATTRIBUTE_NAME_BYTES = 64 * 1024;

enum class Node { NONE, DECLARATION, COMMENT, CDATA, UNKNOWN, ELEMENT };

class Scan {
public:
    Scan(std::size_t maxDepth, std::size_t maxAttributes, bool byteWise)
        : chars_(), maxDepth_(maxDepth), maxAttributes_(maxAttributes),
          condense_(TiXmlBase::IsWhiteSpaceCondensed()), encodingKnown_(byteWise) {}

    // TiXmlDocument::Parse with TIXML_DEFAULT_ENCODING (or, when the encoding is known
    // from the start, TIXML_ENCODING_LEGACY).
    bool document(const char* p, std::size_t length) {
        end_ = p + length;
        if (!*p) return true;
        const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
        if (!encodingKnown_ && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF)
            utf8_ = encodingKnown_ = true;
        p = skipSpace(p);
        while (p && *p) {
            const Node node = identify(p);
            if (node == Node::NONE) break;
            if (node == Node::ELEMENT) {
                p = element(p);
            } else if (node == Node::DECLARATION && !encodingKnown_) {
                ValueStart encoding;
                p = declaration(p, &encoding);
                encodingKnown_ = true;
                utf8_ = encoding.meansUtf8();
            } else {
                p = leaf(node, p);
            }
            p = skipSpace(p);
        }
        return !refused_;
    }

private:
    const char* refuse() {
        refused_ = true;
        return nullptr;
    }

    const char* skipSpace(const char* p) const {
        if (!p || !*p) return nullptr;
        if (!utf8_) {
            while (*p && isSpace(*p)) ++p;
            return p;
        }
        while (*p) {
            const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
            if (u[0] == 0xEF && ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)))) {
                p += 3;
            } else if (isSpace(*p)) {
                ++p;
                // Runs of blanks (indentation), eight at a time.
                while (end_ - p >= 8 && wordAt(p) == 0x2020202020202020u) p += 8;
            } else {
                break;
            }
        }
        return p;
    }

    static std::uint64_t wordAt(const char* p) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        return word;
    }

    bool isSpace(char c) const { return chars_.is(c, CharTable::SPACE); }
    bool isAlpha(char c) const { return chars_.is(c, CharTable::ALPHA); }
    bool isNameChar(char c) const { return chars_.is(c, CharTable::NAME); }

    const char* readName(const char* p) const {
        if (!p || !*p || !(isAlpha(*p) || *p == '_')) return nullptr;
        while (*p && isNameChar(*p)) ++p;
        return p;
    }

    // TiXmlBase::GetEntity, at a '&'. Where the value matters, TinyXML is reading a
    // declaration before it knows the encoding, so a character reference is one char.
    static const char* entity(const char* p, ValueStart* value) {
        if (p[1] == '#' && p[2]) {
            const bool hex = p[2] == 'x';
            const char* q = p + (hex ? 3 : 2);
            if (!*q) return nullptr;
            // TinyXML reads the digits backwards from the ';' to the nearest 'x' (or '#').
            bool digits = true;
            unsigned code = 0;
            for (; *q != ';'; ++q) {
                if (!*q) return nullptr;
                const char c = *q;
                if (c == (hex ? 'x' : '#')) {
                    digits = true;
                    code = 0;
                } else if (c >= '0' && c <= '9') {
                    code = code * (hex ? 16 : 10) + unsigned(c - '0');
                } else if (hex && c >= 'a' && c <= 'f') {
                    code = code * 16 + unsigned(c - 'a' + 10);
                } else if (hex && c >= 'A' && c <= 'F') {
                    code = code * 16 + unsigned(c - 'A' + 10);
                } else {
                    digits = false;
                }
            }
            if (!digits) return nullptr;
            if (value) value->append(static_cast<char>(code));
            return q + 1;
        }
        static const struct { const char* text; char c; } NAMED[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        for (const auto& named : NAMED) {
            if (startsWith(p, named.text)) {
                if (value) value->append(named.c);
                return p + std::strlen(named.text);
            }
        }
        return p + 1;  // a lone '&' adds nothing to the value
    }

    // TiXmlBase::GetChar. A UTF-8 lead byte makes TinyXML step over the bytes after it
    // unseen; where that steps over the NUL, TinyXML reads past the end of the text, so
    // the text is refused.
    const char* getChar(const char* p, ValueStart* value) {
        const int length = utf8_ ? tinyXmlCharLength(static_cast<unsigned char>(*p)) : 1;
        if (length == 1) {
            if (*p == '&') return entity(p, value);
            if (value) value->append(*p);
            return p + 1;
        }
        for (int i = 1; i < length; ++i) {
            if (!p[i]) return refuse();
        }
        return p + length;
    }

    // TiXmlBase::ReadText up to the one-character `end`; `trim` as TinyXML's
    // trimWhiteSpace, which takes effect only while TinyXML condenses white space.
    const char* readText(const char* p, char end, bool trim, ValueStart* value) {
        if (trim && condense_) p = skipSpace(p);
        while (p && *p && *p != end) {
            // Where no value is kept, a byte that is one character and no '&' is passed
            // over as getChar would (white space included).
            if (!value) {
                // Eight at a time while none is a NUL, the end, a '&' or (in UTF-8) above 0x7F.
                const std::uint64_t high = utf8_ ? HIGH_BITS : 0;
                while (end_ - p >= 8) {
                    const std::uint64_t word = wordAt(p);
                    if ((word & high) | byteMatches(word, 0) | byteMatches(word, static_cast<unsigned char>(end)) |
                        byteMatches(word, '&'))
                        break;
                    p += 8;
                }
                while (*p && *p != end && *p != '&' && (!utf8_ || static_cast<unsigned char>(*p) < 0xC2)) ++p;
                if (!*p || *p == end) break;
            }
            p = trim && condense_ && isSpace(*p) ? p + 1 : getChar(p, value);
        }
        if (p && *p) ++p;
        return p && *p ? p : nullptr;
    }

    // TiXmlAttribute::Parse; `name` receives the name read.
    const char* attribute(const char* p, std::string_view* name, ValueStart* value) {
        p = skipSpace(p);
        const char* start = p;
        p = readName(p);
        if (!p || !*p) return nullptr;
        *name = std::string_view(start, std::size_t(p - start));
        p = skipSpace(p);
        if (!p || *p != '=') return nullptr;
        p = skipSpace(p + 1);
        if (!p || !*p) return nullptr;
        if (*p == '\'' || *p == '"') return readText(p + 1, *p, false, value);
        for (; *p && !isSpace(*p) && *p != '/' && *p != '>'; ++p) {
            if (*p == '\'' || *p == '"') return nullptr;
            if (value) value->append(*p);
        }
        return p;
    }

    // TiXmlNode::Identify, at a '<'.
    Node identify(const char* p) const {
        if (*p != '<') return Node::NONE;
        if (chars_.is(p[1], CharTable::MARKUP)) {
            if (startsWith(p, "<?xml", true)) return Node::DECLARATION;
            if (startsWith(p, "<!--")) return Node::COMMENT;
            if (startsWith(p, "<![CDATA[")) return Node::CDATA;
            if (startsWith(p, "<!")) return Node::UNKNOWN;
        }
        if (isAlpha(p[1]) || p[1] == '_') return Node::ELEMENT;
        return Node::UNKNOWN;
    }

    // TiXmlDeclaration::Parse; `encoding`, when given, receives the "encoding" value.
    const char* declaration(const char* p, ValueStart* encoding) {
        std::string_view name;
        p += 5;
        while (p && *p) {
            if (*p == '>') return p + 1;
            p = skipSpace(p);
            if (!p || !*p) break;
            if (startsWith(p, "version", true)) {
                p = attribute(p, &name, nullptr);
            } else if (startsWith(p, "encoding", true)) {
                if (encoding) *encoding = ValueStart();
                p = attribute(p, &name, encoding);
            } else if (startsWith(p, "standalone", true)) {
                p = attribute(p, &name, nullptr);
            } else {
                while (*p && *p != '>' && !isSpace(*p)) ++p;
            }
        }
        return nullptr;
    }

    // The nodes that hold no others: comments, CDATA, unknown "<...>" and declarations.
    const char* leaf(Node node, const char* p) {
        switch (node) {
        case Node::DECLARATION:
            return declaration(p, nullptr);
        case Node::COMMENT:
            for (p += 4; *p && !startsWith(p, "-->"); ++p) {}
            return *p ? p + 3 : p;
        case Node::CDATA:
            for (p += 9; *p && !startsWith(p, "]]>"); ++p) {}
            if (!*p) return nullptr;
            p += 3;
            return *p ? p : nullptr;
        default:
            for (++p; *p && *p != '>'; ++p) {}
            return *p ? p + 1 : p;
        }
    }

    // TiXmlText::Parse outside CDATA: the text up to the next '<'.
    const char* text(const char* p) {
        p = readText(p, '<', true, nullptr);
        return p ? p - 1 : nullptr;
    }

    // Names are never empty; most that differ differ in length or in their last byte.
    static bool sameName(std::string_view a, std::string_view b) {
        return a.size() == b.size() && a.back() == b.back() && a == b;
    }

    // Whether two attributes read so far have the same name: TinyXML stops at the second.
    bool hasDuplicate() {
        if (attributes_.size() < 2) return false;
        if (attributes_.size() <= 16) {
            for (std::size_t i = 1; i < attributes_.size(); ++i)
                for (std::size_t j = 0; j < i; ++j)
                    if (sameName(attributes_[i], attributes_[j])) return true;
            return false;
        }
        sorted_.assign(attributes_.begin(), attributes_.end());
        std::sort(sorted_.begin(), sorted_.end());
        return std::adjacent_find(sorted_.begin(), sorted_.end()) != sorted_.end();
    }

    // The start tag of TiXmlElement::Parse, at its '<': name and attributes, up to and
    // including its ">" or "/>". Sets `empty` for "/>".
    const char* startTag(const char* p, std::string_view* name, bool* empty) {
        const char* start = skipSpace(p + 1);
        p = readName(start);
        if (!p || !*p) return nullptr;
        *name = std::string_view(start, std::size_t(p - start));
        attributes_.clear();
        std::size_t nameBytes = 0;
        for (;;) {
            p = skipSpace(p);
            if (!p || !*p) return nullptr;
            if (*p == '/' || *p == '>') {
                *empty = *p == '/';
                if (*empty && p[1] != '>') return nullptr;
                if (hasDuplicate()) return nullptr;
                return p + (*empty ? 2 : 1);
            }
            std::string_view attributeName;
            p = attribute(p, &attributeName, nullptr);
            if (!p || !*p) {
                // A refusal made beyond a repeated name concerns text TinyXML never reads.
                if (refused_ && hasDuplicate()) refused_ = false;
                return nullptr;
            }
            attributes_.push_back(attributeName);
            nameBytes += attributeName.size();
            // TinyXML compares each new name with every earlier one: long names make that
            // quadratic work grow with their length, so their total is bounded too.
            if (attributes_.size() > maxAttributes_ || nameBytes > MAX_ATTRIBUTE_NAME_BYTES)
                return hasDuplicate() ? nullptr : refuse();
        }
    }

    // TiXmlElement::ReadValue of the innermost open element, from `p`: text and other
    // nodes, up to the '<' of a child element (`child` set) or of the end tag.
    const char* content(const char* p, bool* child) {
        const char* withSpace = p;
        p = skipSpace(p);
        while (p && *p) {
            if (*p != '<') {
                p = text(condense_ ? p : withSpace);
            } else if (p[1] == '/') {
                *child = false;
                return p;
            } else {
                const Node node = identify(p);
                if (node == Node::ELEMENT) {
                    *child = true;
                    return p;
                }
                p = leaf(node, p);
            }
            withSpace = p;
            p = skipSpace(p);
        }
        return nullptr;
    }

    // The end tag of the innermost open element, at its "</".
    const char* endTag(const char* p, std::string_view name) const {
        p += 2;
        for (const char c : name) {
            if (*p != c) return nullptr;
            ++p;
        }
        p = skipSpace(p);
        return p && *p == '>' ? p + 1 : nullptr;
    }

    // TiXmlElement::Parse of a top-level element and all it holds, at its '<'.
    const char* element(const char* p) {
        open_.clear();
        for (;;) {
            if (open_.size() >= maxDepth_) return refuse();
            std::string_view name;
            bool empty = false;
            p = startTag(p, &name, &empty);
            if (!p) return nullptr;
            if (!empty) {
                open_.push_back(name);
            } else if (open_.empty()) {
                return p;
            }
            for (;;) {
                bool child = false;
                p = content(p, &child);
                if (!p) return nullptr;
                if (child) break;
                p = endTag(p, open_.back());
                if (!p) return nullptr;
                open_.pop_back();
                if (open_.empty()) return p;
            }
        }
    }

    const CharTable chars_;
    const std::size_t maxDepth_;
    const std::size_t maxAttributes_;
    const bool condense_;
    bool utf8_ = false;
    bool encodingKnown_;
    bool refused_ = false;
    const char* end_ = nullptr;  // the text's NUL
    std::vector<std::string_view> open_;        // names of the open elements, outermost first
    std::vector<std::string_view> attributes_;  // names of the attributes of the current tag
    std::vector<std::string_view> sorted_;
};

// Whether a text is too small to be refused, so that the full scan can be left out:
// every element the scan holds open took a '<', every attribute an '=', the attribute
// names of one tag cannot hold more bytes than the text, and only a byte from 0xC2 up
// among the last three can start a UTF-8 character that the NUL cuts short.
bool cannotBeRefused(const TextSurvey& survey, std::size_t length, std::size_t maxDepth,
                     std::size_t maxAttributes) {
    return survey.opens < maxDepth && survey.equals <= maxAttributes &&
           length <= MAX_ATTRIBUTE_NAME_BYTES && !survey.leadByteNearEnd;
}

// How the survey looks at each byte: most need nothing but a copy.
enum ByteClass : unsigned char { PLAIN, OPEN, EQUALS, CARRIAGE_RETURN, NUL, HIGH };

struct ByteClasses {
    ByteClass of[256];
    ByteClasses() {
        for (int c = 0; c < 256; ++c) of[c] = c < 0x80 ? PLAIN : HIGH;
        of[static_cast<unsigned char>('<')] = OPEN;
        of[static_cast<unsigned char>('=')] = EQUALS;
        of[static_cast<unsigned char>('\r')] = CARRIAGE_RETURN;
        of[0] = NUL;
    }
};

const ByteClasses CLASSES;

// How many bytes byteMatches marked.
std::size_t matchCount(std::uint64_t matches) {
    return std::size_t(((matches >> 7) * 0x0101010101010101u) >> 56);
}

// Sixteen bytes at a time from `in` while none of them needs more than counting (no CR,
// NUL, '?' or byte above 0x7F): counts their '<', '=' and "<?" into `survey`, moves them
// down to `out` when it is set, and returns where the first other block starts.
const unsigned char* surveyPlainBlocks(const unsigned char* in, const unsigned char* end,
                                       unsigned char*& out, TextSurvey& survey) {
#if defined(__SSE2__)
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i nul = _mm_setzero_si128();
    const __m128i question = _mm_set1_epi8('?');
    const __m128i open = _mm_set1_epi8('<');
    const __m128i equals = _mm_set1_epi8('=');
    while (end - in >= 16) {
        // Each byte of the two sums counts its column's matches, up to 255 blocks.
        __m128i opens = _mm_setzero_si128();
        __m128i equalSigns = _mm_setzero_si128();
        int blocks = 0;
        for (; blocks < 255 && end - in >= 16; ++blocks) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, carriageReturn), _mm_cmpeq_epi8(v, nul)),
                                              _mm_cmpeq_epi8(v, question));
            if (_mm_movemask_epi8(_mm_or_si128(stop, v)) != 0) break;  // the high bit of v: above 0x7F
            opens = _mm_sub_epi8(opens, _mm_cmpeq_epi8(v, open));
            equalSigns = _mm_sub_epi8(equalSigns, _mm_cmpeq_epi8(v, equals));
            // No "<?" inside a block without '?'; one may start at its last byte.
            if (in[15] == '<' && end - in > 16 && in[16] == '?') ++survey.declarationMarks;
            if (out) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
                out += 16;
            }
            in += 16;
        }
        const __m128i openSums = _mm_sad_epu8(opens, nul);
        const __m128i equalSums = _mm_sad_epu8(equalSigns, nul);
        survey.opens += std::size_t(_mm_cvtsi128_si32(openSums)) +
                        std::size_t(_mm_cvtsi128_si32(_mm_srli_si128(openSums, 8)));
        survey.equals += std::size_t(_mm_cvtsi128_si32(equalSums)) +
                         std::size_t(_mm_cvtsi128_si32(_mm_srli_si128(equalSums, 8)));
        if (blocks < 255) break;
    }
#else
    (void)end;
    (void)out;
    (void)survey;
#endif
    return in;
}

}  // namespace

TextSurvey surveyText(std::string& text) {
    TextSurvey survey;
    if (text.empty()) return survey;
    unsigned char* const begin = reinterpret_cast<unsigned char*>(&text[0]);
    const unsigned char* const end = begin + text.size();
    const unsigned char* in = begin;
    // Bytes stay where they are until the first CR; from then on each is moved down to
    // `out`, over the bytes the line ends dropped.
    unsigned char* out = nullptr;
    const unsigned char* slowUntil = begin;
    while (in < end) {
        if (in >= slowUntil) {
            in = surveyPlainBlocks(in, end, out, survey);
            // Eight bytes at a time while none of them needs more than counting.
            while (end - in >= 8) {
                std::uint64_t word;
                std::memcpy(&word, in, sizeof word);
                if ((word & HIGH_BITS) | byteMatches(word, '\r') | byteMatches(word, '\0') |
                    byteMatches(word, '?'))
                    break;
                survey.opens += matchCount(byteMatches(word, '<'));
                survey.equals += matchCount(byteMatches(word, '='));
                // No "<?" inside a word without '?'; one may start at its last byte.
                if (in[7] == '<' && end - in > 8 && in[8] == '?') ++survey.declarationMarks;
                if (out) {
                    std::memcpy(out, &word, sizeof word);
                    out += sizeof word;
                }
                in += sizeof word;
            }
            // The next eight bytes (or the rest) one by one.
            slowUntil = in + 8;
            if (in == end) break;
        }
        const unsigned char c = *in;
        switch (CLASSES.of[c]) {
        case PLAIN:
            break;
        case OPEN:
            ++survey.opens;
            if (in + 1 < end && in[1] == '?') ++survey.declarationMarks;
            break;
        case EQUALS:
            ++survey.equals;
            break;
        case CARRIAGE_RETURN:
            if (!out) out = begin + (in - begin);
            *out++ = '\n';
            ++in;
            if (in < end && *in == '\n') ++in;
            continue;
        case NUL:
            goto cut;
        case HIGH: {
            std::size_t length = survey.utf8 ? utf8Length(in, end) : 1;
            if (length == 0) {
                survey.utf8 = false;
                length = 1;
            }
            if (out) {
                for (std::size_t k = 0; k < length; ++k) *out++ = in[k];
            }
            in += length;
            continue;
        }
        }
        if (out) *out++ = c;
        ++in;
    }
cut:
    const std::size_t size = std::size_t((out ? out : in) - begin);
    text.resize(size);
    for (std::size_t i = size < 3 ? 0 : size - 3; i < size; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0xC2) survey.leadByteNearEnd = true;
    return survey;
}

std::size_t documentNodeBytes(const TextSurvey& survey) {
    // TinyXML 2.6.2 on a 64-bit system, with the allocator's own share: an element about
    // 230 bytes, a text, comment or other node about 120, an attribute about 120.
    const std::size_t NODE_BYTES = 256 + 128;
    const std::size_t ATTRIBUTE_BYTES = 128;
    return survey.opens * NODE_BYTES + survey.equals * ATTRIBUTE_BYTES;
}

bool isWithinLimits(const char* text, const TextSurvey& survey, std::size_t maxDepth,
                    std::size_t maxAttributes, bool byteWise) {
    const std::size_t length = std::strlen(text);
    if (cannotBeRefused(survey, length, maxDepth, maxAttributes)) return true;
    return Scan(maxDepth, maxAttributes, byteWise).document(text, length);
}

bool isWithinLimits(const char* text, std::size_t maxDepth, std::size_t maxAttributes,
                    bool byteWise) {
    std::string copy(text);
    const TextSurvey survey = surveyText(copy);
    return isWithinLimits(text, survey, maxDepth, maxAttributes, byteWise);
}

}  // namespace internal
}  // namespace tervox
