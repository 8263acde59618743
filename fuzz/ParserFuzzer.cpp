// A text parsed twice: as the library parses it (its own parser, and TinyXML's where that
// leaves the text to it) and by TinyXML alone. The two documents must be the same, node
// for node, row for row and column for column. The first byte chooses how the text is
// parsed (bit 0: as its declaration says, or byte by byte), the tab size (bits 1 and 2:
// 4, 0, 8 or 1) and what the text is (bit 3: the bytes after it as they stand, or a text
// built from them in the forms settings files are written in, which most arbitrary
// bytes are not). Texts the parser is not handed are left out: those not UTF-8 unless
// parsed byte by byte, and those the library refuses before parsing (too deep, too many
// attributes), which TinyXML's recursive parser cannot take.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "SameTree.h"
#include "file/DocumentFile.h"
#include "file/DocumentParse.h"
#include "file/DocumentScan.h"

namespace {

// Builds a text from bytes, each choosing the next piece: elements with attributes in
// either quote, texts of words, references, white space and characters beyond ASCII,
// comments, CDATA sections, declarations, and now and then a byte as it stands. Every
// element opened is closed at the end.
class TextBuilder {
public:
    TextBuilder(const uint8_t* data, std::size_t size, bool byteWise)
        : p_(data), end_(data + size), byteWise_(byteWise) {}

    std::string build() {
        const unsigned header = next();
        if (header & 1) text_ += "\xEF\xBB\xBF";
        if (header & 2) text_ += pick(DECLARATIONS);
        while (p_ < end_) {
            switch (next() % 12) {
            case 0: case 1: case 2: openElement(); break;
            case 3:
                if (!open_.empty()) closeElement();
                break;
            case 4: case 5:
                if (open_.empty()) text_ += pick(SPACES); else pieces(WORDS);
                break;
            case 6: text_ += pick(SPACES); break;
            case 7:
                text_ += "<!--";
                pieces(COMMENT_WORDS);
                text_ += "-->";
                break;
            case 8:
                if (open_.empty()) break;
                text_ += "<![CDATA[";
                pieces(COMMENT_WORDS);
                text_ += "]]>";
                break;
            case 9: text_ += pick(DECLARATIONS); break;
            case 10: text_ += char(next()); break;
            default: {
                const std::string name = pick(NAMES);
                text_ += "<" + name + ">";
                pieces(WORDS);
                text_ += "</" + name + ">";
                break;
            }
            }
        }
        while (!open_.empty()) closeElement();
        return text_;
    }

private:
    template <std::size_t N>
    const char* pick(const char* const (&choices)[N]) { return choices[next() % N]; }
    unsigned next() { return p_ < end_ ? *p_++ : 0; }

    void openElement() {
        const std::string name = pick(NAMES);
        text_ += "<" + name;
        for (unsigned count = next() % 4; count > 0; --count) {
            text_ += next() & 1 ? " " : pick(SPACES);
            // Each name of its own, but for the one in a few where a name comes twice.
            const unsigned named = next();
            text_ += pick(ATTRIBUTE_NAMES);
            if (named % 16) text_ += char('0' + count);
            const unsigned form = next();
            if (form & 1) text_ += pick(SPACES);
            text_ += '=';
            if (form & 2) text_ += pick(SPACES);
            const char quote = form & 4 ? '\'' : '"';
            text_ += quote;
            pieces(WORDS, quote);
            text_ += quote;
        }
        const unsigned end = next();
        if (end & 1) text_ += pick(SPACES);
        if (end & 2) {
            text_ += "/>";
        } else {
            text_ += ">";
            open_.push_back(name);
        }
    }

    void closeElement() {
        text_ += "</" + open_.back();
        if (next() & 1) text_ += pick(SPACES);
        text_ += ">";
        open_.pop_back();
    }

    // One to four pieces: words, references, white space, characters beyond ASCII (in
    // UTF-8 unless the text is parsed byte by byte); none the quote, where one is given.
    template <std::size_t N>
    void pieces(const char* const (&words)[N], char quote = 0) {
        for (unsigned count = next() % 4 + 1; count > 0; --count) {
            const char* piece;
            switch (next() % 4) {
            case 0: piece = pick(words); break;
            case 1: piece = pick(REFERENCES); break;
            case 2: piece = pick(SPACES); break;
            default: piece = byteWise_ ? pick(BYTES) : pick(CHARACTERS); break;
            }
            if (!quote || !std::strchr(piece, quote)) text_ += piece;
        }
    }

    static constexpr const char* NAMES[] = {"Settings", "Hardware", "Displays", "Display",
                                            "a", "b", "_x", "b.c-d:e", "A1", "n\xC3\xA9",
                                            "x\x7F", "Settings", "Display", "\xC3\xA9t"};
    static constexpr const char* ATTRIBUTE_NAMES[] = {"id", "name", "x", "_a", "b.c-d:e",
                                                      "v\xE2\x82\xAC"};
    static constexpr const char* SPACES[] = {" ", "  ", "\t", "\n", "\r\n", "\r", "\n\t\t",
                                             " \t ", "\n\r", "\t\t\t\t\t"};
    static constexpr const char* WORDS[] = {"x", "text", "1.5", ">", "]]>", "\"", "'", "=",
                                            "/", "-", "--", "?>", ";"};
    static constexpr const char* COMMENT_WORDS[] = {"x", "-", "<b>", "&amp;", "]]", "--", ">"};
    static constexpr const char* REFERENCES[] = {
        "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#32;", "&#x20;", "&#9;", "&#10;",
        "&#13;", "&#65;", "&#x41;", "&#233;", "&#xe9;", "&#x20AC;", "&#x1F600;", "&#x10FFFF;",
        "&#1114112;", "&#x;", "&#;", "&#0;", "&#xFEFF;", "&#65279;", "&#x7F;", "&#128;",
        "&#xFFFFFFFFF;", "&unknown;", "&", "&amp", "&#12", "&#x"};
    static constexpr const char* CHARACTERS[] = {"\xC3\xA9", "\xE2\x82\xAC",
                                                 "\xF0\x9F\x98\x80", "\xEF\xBB\xBF",
                                                 "\xEF\xBF\xBE", "\xEF\xBF\xBF", "\xC2\xA0",
                                                 "\xC2\x85", "\xEF\xBC\x9C"};
    static constexpr const char* BYTES[] = {"\xE9", "\x85", "\xA0", "\xEF", "\xFF", "\xC3",
                                            "\xC3\xA9", "\xEF\xBB\xBF"};
    static constexpr const char* DECLARATIONS[] = {
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>", "<?xml version='1.0'?>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "<?xml encoding='UTF8' standalone='yes'?>",
        "<?XML VERSION='1.0'?>", "<?xml?>", "<?xml version='1.0' encoding='latin1' other='x'?>",
        "<?xml version='\xC3\xA9' encoding='UTF-8'?>"};

    const uint8_t* p_;
    const uint8_t* const end_;
    const bool byteWise_;
    std::string text_;
    std::vector<std::string> open_;
};

std::string printed(const TiXmlDocument& document) {
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.Str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace tervox::internal;
    if (size < 1) return 0;
    const bool byteWise = data[0] & 1;
    static const int TAB_SIZES[] = {4, 0, 8, 1};
    const int tabSize = TAB_SIZES[(data[0] >> 1) & 3];
    const bool built = data[0] & 8;
    std::string text = built ? TextBuilder(data + 1, size - 1, byteWise).build()
                             : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    const TextSurvey survey = surveyText(text);
    if (!byteWise && !survey.utf8) return 0;
    if (!isWithinLimits(text.c_str(), survey, MAX_ELEMENT_DEPTH, MAX_ATTRIBUTES_PER_ELEMENT, byteWise))
        return 0;
    const TiXmlEncoding encoding = byteWise ? TIXML_ENCODING_LEGACY : TIXML_DEFAULT_ENCODING;
    // An exactly sized copy, so that a read past the NUL shows.
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);

    TiXmlDocument ours;
    ours.SetTabSize(tabSize);
    if (!parseQuickly(ours, copy.get(), text.size(), encoding)) {
        ours.Clear();
        ours.Parse(copy.get(), nullptr, encoding);
    }
    TiXmlDocument theirs;
    theirs.SetTabSize(tabSize);
    theirs.Parse(copy.get(), nullptr, encoding);
    const std::string difference = tervox::fuzz::documentDifference(ours, theirs);
    if (!difference.empty()) {
        std::fprintf(stderr,
                     "the parsed document differs from TinyXML's (%s, tab size %d): %s\n"
                     "text:   %s\nours:   %s\ntheirs: %s\n",
                     byteWise ? "byte by byte" : "as declared", tabSize, difference.c_str(),
                     text.c_str(), printed(ours).c_str(), printed(theirs).c_str());
        std::abort();
    }
    return 0;
}
