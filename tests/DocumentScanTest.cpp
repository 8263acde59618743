// Tests of DocumentScan: the scan must count at least the nesting and the attributes
// TinyXML's parser reaches on the same text (exactly that much, where TinyXML keeps
// inside the text), and refuse text TinyXML would read past the end of.
#include "file/DocumentScan.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "TestUtil.h"
#include "file/DocumentFile.h"

namespace tervox {
namespace internal {

namespace {

const std::string BOM = "\xEF\xBB\xBF";

// The scan over an exactly sized copy of `text`, so that a read past the NUL shows.
bool scan(const std::string& text, std::size_t maxDepth, std::size_t maxAttributes) {
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return isWithinLimits(copy.get(), maxDepth, maxAttributes);
}

// How deep TinyXML nests elements and how many attributes it puts on one element when it
// parses `text`. The padding keeps TinyXML inside the buffer where it steps past the NUL.
struct Reach {
    std::size_t depth = 0;
    std::size_t attributes = 0;
};

TextSurvey surveyOf(std::string text) { return surveyText(text); }

Reach reachOf(const std::string& text) {
    const std::string padded = text + std::string(8, '\0');
    TiXmlDocument document;
    document.Parse(padded.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    Reach reach;
    std::vector<std::pair<const TiXmlNode*, std::size_t>> pending{{&document, 0}};
    while (!pending.empty()) {
        const TiXmlNode* node = pending.back().first;
        std::size_t depth = pending.back().second;
        pending.pop_back();
        if (const TiXmlElement* element = node->ToElement()) {
            reach.depth = std::max(reach.depth, ++depth);
            std::size_t attributes = 0;
            for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) ++attributes;
            reach.attributes = std::max(reach.attributes, attributes);
        }
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
            pending.emplace_back(child, depth);
        }
    }
    return reach;
}

std::string repeat(const std::string& piece, std::size_t count) {
    std::string text;
    text.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
}

std::string nested(std::size_t depth) {
    return repeat("<a>", depth) + repeat("</a>", depth);
}

std::string withAttributes(std::size_t count) {
    std::string text = "<a";
    for (std::size_t i = 0; i < count; ++i) text += " n" + std::to_string(i) + "=\"1\"";
    return text + "/>";
}

}  // namespace

// Each row: a text, the deepest element and the most attributes on one element TinyXML
// reaches on it. The scan must accept it at exactly those limits and refuse it one below;
// TinyXML is asked too, so that a row cannot be wrong about it.
TEST(DocumentScan, CountsWhatTinyXmlReaches) {
    struct Row {
        std::string text;
        std::size_t depth;
        std::size_t attributes;
    };
    const std::vector<Row> rows = {
        {"<a><b><c/></b></a>", 3, 0},
        {"<a/><b/><c/>", 1, 0},
        {"<a><b/><b/><b/></a>", 2, 0},
        {"<a><b></b><b><c/></b></a><d/>", 3, 0},
        {"<a><b", 2, 0},                      // an element counts once its parse starts
        {"<a><_b><c.d-e:f/></_b></a>", 3, 0},
        {"<a><!-- <b><c> --></a>", 1, 0},
        {"<a><!-- <b> -- > --><c/></a>", 2, 0},
        {"<a><!-- <b><c/>", 1, 0},            // unterminated comment
        {"<a><![CDATA[<b><c>]]></a>", 1, 0},
        {"<a><![CDATA[ ]] > <b> ]]><c/></a>", 2, 0},
        {"<a><!x <b></a>", 1, 0},             // an unknown node ends at its first '>'
        {"<a><!DOCTYPE x [<b>]><c/></a>", 2, 0},
        {"<a><?pi <b>?><c/></a>", 2, 0},
        {"<a>< b><c/></a>", 2, 0},
        {"<a><1><c/></a>", 2, 0},
        {"<a><?xml version='<b>'?><c/></a>", 2, 0},
        {"<?xml standalone='>'?><a><b/></a>", 2, 0},
        {"<?xml foo='<b>'?><a/>", 0, 0},      // only its own attributes are quoted
        {"<?xml version='<b>' encoding=\"x>\"?><a><b/></a>", 2, 0},
        {"<a b='<c>' d=\"/>\" e='>'><f/></a>", 2, 3},
        {"<a b='1'c='2'/>", 1, 2},
        {"<a b = '1' c=\"'\" d='\"'/>", 1, 3},
        {"<a b=x/>", 1, 1},                   // unquoted values end at '/', '>' or space
        {"<a b=x c=<d><e/></a>", 2, 2},
        {"<a b= ><c/></a>", 2, 1},
        {"<a b=x'y'><c/></a>", 1, 0},
        {"<a b><c/></a>", 1, 0},
        {"<a b='1' b='2' c='3'><d/></a>", 1, 1},  // a repeated name stops the parse
        {"<a b='1' c='2'/><d b='1' b='1' c='1' e='1'/>", 1, 2},
        {"<a b='&quot;<c>&#39;&lt;&amp;'><d/></a>", 2, 1},
        {"<a b='&#1x;'><c/></a>", 1, 0},      // a bad character reference stops the parse
        {"<a>&#12<b/>;</a>", 1, 0},
        {"<a>&#x<b/>x1;<c/></a>", 2, 0},       // TinyXML reads it back from the ';'
        {"<a>&#3#<b/>#4;<c/></a>", 2, 0},
        {"<a>&<b/>&amp;<c><d/></c></a>", 3, 0},
        {"<a>x<b/>y<c><d/>z</c></a>", 3, 0},
        {"<a></b><c/></a>", 1, 0},
        {"<a><b></a><c><d/></c>", 2, 0},
        {"<a><ab></ab></a ><c><d/></c>", 2, 0},
        {"<a></ab><c/>", 1, 0},
        {"<a/>x<b><c/></b>", 1, 0},           // text outside the elements ends the parse
        {"<a/>\n <!-- x --> <b><c/></b>", 2, 0},
        {"</a><b><c/></b>", 2, 0},
        // A UTF-8 lead byte makes TinyXML step over the byte after it, but only once a
        // byte order mark or the declaration has made the text UTF-8.
        {"<a b='\xC3'><c/>'/></a>", 2, 1},
        {BOM + "<a b='\xC3'><c/>'/></a>", 1, 1},
        {"<?xml version='1.0'?><a b='\xC3'><c/>'/></a>", 1, 1},
        {"<?xml version='1.0' encoding='ISO-8859-1'?><a b='\xC3'><c/>'/></a>", 2, 1},
        {"<?XML ENCODING='utf8'?><a b='\xC3'><c/>'/></a>", 1, 1},
        {"<?xml encoding='&#85;TF-8'?><a b='\xC3'><c/>'/></a>", 1, 1},
        {"<?xml encoding='&#x;UTF'?><a b='\xC3'><c/>'/></a>", 1, 1},
        {"<?xml encoding='&#1#85;TF-8'?><a b='\xC3'><c/>'/></a>", 1, 1},
        {"<?xml encoding='&#x1x55;TF-8'?><a b='\xC3'><c/>'/></a>", 1, 1},
        {"<?xml encoding=UTF-16?><a b='\xC3'><c/>'/></a>", 2, 1},
        {"<?xml encoding='latin1'?><?xml encoding='UTF-8'?><a b='\xC3'><c/>'/></a>", 2, 1},
        {"<a>\xE2<b><c/></b></a>", 3, 0},
        {BOM + "<a>\xE2<b><c/></b></a>", 2, 0},
        {BOM + "<a>\xE2\x80\xA6<b/></a>", 2, 0},
        {BOM + "<a\xEF\xBB\xBF><b/></a\xEF\xBB\xBF>", 2, 0},
        {BOM + "<\xEF\xBB\xBF" "a></a><c><d/></c>", 2, 0},
        {BOM + "<a>\xEF\xBB\xBF<b/></a>", 2, 0},
        {"<a>\xEF\xBB\xBF<b/></a>", 2, 0},
        {"<\xC3\xA9><b/></\xC3\xA9>", 2, 0},
        {"<\x7F><b/></\x7F>", 2, 0},
        {BOM + "<a b=\xEF\xBF\xBF'x>'><c/></a>", 2, 1},
        {BOM + "<a b=\xEF\xBF\xBE'x>'><c/></a>", 2, 1},
        {"<a b=\xEF\xBF\xBF'x>'><c/></a>", 1, 0},
    };
    for (const Row& row : rows) {
        const Reach reach = reachOf(row.text);
        EXPECT_EQ(reach.depth, row.depth) << row.text;
        EXPECT_EQ(reach.attributes, row.attributes) << row.text;
        EXPECT_TRUE(scan(row.text, row.depth, row.attributes)) << row.text;
        if (row.depth > 0) {
            EXPECT_FALSE(scan(row.text, row.depth - 1, row.attributes)) << row.text;
        }
        if (row.attributes > 0) {
            EXPECT_FALSE(scan(row.text, row.depth, row.attributes - 1)) << row.text;
        }
    }
}

TEST(DocumentScan, CountsAttributesUpToARepeatedName) {
    // The repeated name comes after the limit: TinyXML adds them all.
    EXPECT_FALSE(scan("<a b='1' c='2' d='3' b='4'/>", 1, 2));
    // It comes before: TinyXML stops there, so what follows does not count.
    EXPECT_TRUE(scan("<a b='1' b='2' c='3' d='4'/>", 1, 1));
    EXPECT_TRUE(scan("<a b='1' b='2'><c><d/></c></a>", 1, 1));
    EXPECT_TRUE(scan(BOM + "<a b='1' b='2' c='\xC3", 1, 10));
}

// A multi-byte lead byte right before the end makes TinyXML step past the NUL and read
// what lies beyond the text; the same bytes are harmless where the text is not UTF-8, or
// where the whole character fits.
TEST(DocumentScan, RefusesTextTinyXmlWouldReadPastTheEndOf) {
    struct Row {
        std::string text;
        bool expected;
    };
    const std::vector<Row> rows = {
        {BOM + "<a>\xC3", false},
        {BOM + "<a>x \xE2\x80", false},
        {BOM + "<a b='\xE2'", false},
        {"<?xml version='1.0'?><a>\xF0\x9F\x98", false},
        {BOM + "<?xml version='\xC3", false},
        {BOM + "<a b='1' c='\xC3", false},
        {"<a>\xC3", true},
        {"<a b='\xE2'", true},
        {"<?xml encoding='latin1'?><a>\xF0\x9F", true},
        {BOM + "<a>\xC3\xA9", true},
        {BOM + "<a>\xF0\x9F\x98\x80", true},
        {BOM + "<!-- \xC3", true},
        {BOM + "<a><![CDATA[\xC3", true},
        {BOM + "<a \xC3", true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(scan(row.text, 1000, 1000), row.expected) << row.text;
    }
}

TEST(DocumentScan, AppliesTheLibraryLimits) {
    EXPECT_TRUE(scan(nested(MAX_ELEMENT_DEPTH), MAX_ELEMENT_DEPTH, MAX_ATTRIBUTES_PER_ELEMENT));
    EXPECT_FALSE(scan(nested(MAX_ELEMENT_DEPTH + 1), MAX_ELEMENT_DEPTH, MAX_ATTRIBUTES_PER_ELEMENT));
    EXPECT_FALSE(scan(nested(100000), MAX_ELEMENT_DEPTH, MAX_ATTRIBUTES_PER_ELEMENT));
    EXPECT_FALSE(scan(repeat("<a>", 100000), MAX_ELEMENT_DEPTH, MAX_ATTRIBUTES_PER_ELEMENT));
    EXPECT_TRUE(scan(withAttributes(MAX_ATTRIBUTES_PER_ELEMENT), MAX_ELEMENT_DEPTH, MAX_ATTRIBUTES_PER_ELEMENT));
    EXPECT_FALSE(scan(withAttributes(MAX_ATTRIBUTES_PER_ELEMENT + 1), MAX_ELEMENT_DEPTH,
                      MAX_ATTRIBUTES_PER_ELEMENT));
    EXPECT_FALSE(scan(withAttributes(100000), MAX_ELEMENT_DEPTH, MAX_ATTRIBUTES_PER_ELEMENT));

    std::string wide = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n  <Devices>\n";
    for (int i = 0; i < 10000; ++i) {
        const std::string id = std::to_string(i);
        wide += "    <Device id=\"" + id + "\" name=\"Device " + id +
                "\" enabled=\"1\">\n      <Pose x=\"0.000000\" y=\"1.500000\" z=\"-2.250000\"/>\n"
                "      <!-- calibrated -->\n    </Device>\n";
    }
    wide += "  </Devices>\n</Settings>\n";
    EXPECT_TRUE(scan(wide, MAX_ELEMENT_DEPTH, MAX_ATTRIBUTES_PER_ELEMENT));
    EXPECT_FALSE(scan(wide, 3, MAX_ATTRIBUTES_PER_ELEMENT));
    EXPECT_FALSE(scan(wide, MAX_ELEMENT_DEPTH, 2));
}

// The pass before the parse against the plain rules it fuses: the text ends at its first
// NUL, CR LF and a lone CR become LF, UTF-8 is well formed or not, and the marks counted.
struct SurveyRow {
    std::string in;
    std::string out;
    bool utf8;
    std::size_t opens, equals, marks;
};

TEST(DocumentScan, SurveyCutsNormalisesChecksAndCounts) {
    const std::vector<SurveyRow> rows = {
        {"", "", true, 0, 0, 0},
        {"<a b=\"1\"/>", "<a b=\"1\"/>", true, 1, 1, 0},
        {"<?xml v='1'?>\r\n<a>\r</a>\r", "<?xml v='1'?>\n<a>\n</a>\n", true, 3, 1, 1},
        {"\r\r\n\n\r", "\n\n\n\n", true, 0, 0, 0},
        {std::string("<a/>\0<b c=d/>", 13), "<a/>", true, 1, 0, 0},
        {std::string("\r\n<a/>\0\r", 8), "\n<a/>", true, 1, 0, 0},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", true, 0, 0, 0},
        {"\xC3\r\n\xA9", "\xC3\n\xA9", false, 0, 0, 0},
        {"\xC0\x80", "\xC0\x80", false, 0, 0, 0},          // overlong
        {"\xE0\x80\x80", "\xE0\x80\x80", false, 0, 0, 0},  // overlong
        {"\xED\xA0\x80", "\xED\xA0\x80", false, 0, 0, 0},  // surrogate
        {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80", false, 0, 0, 0},  // above U+10FFFF
        {"<a>\xE2\x82", "<a>\xE2\x82", false, 1, 0, 0},     // cut short by the end
        {"\xE9t\xE9\r\n<=<?", "\xE9t\xE9\n<=<?", false, 2, 1, 1},
    };
    for (const SurveyRow& row : rows) {
        std::string text = row.in;
        const TextSurvey survey = surveyText(text);
        EXPECT_EQ(text, row.out) << row.in;
        EXPECT_EQ(survey.utf8, row.utf8) << row.in;
        EXPECT_EQ(survey.opens, row.opens) << row.in;
        EXPECT_EQ(survey.equals, row.equals) << row.in;
        EXPECT_EQ(survey.declarationMarks, row.marks) << row.in;
    }
}

// The same rules, written plainly, on long random texts (the survey reads eight bytes at a
// time where it can).
TEST(DocumentScan, SurveyAgreesWithThePlainRulesOnRandomTexts) {
    auto wellFormedAt = [](const std::string& t, std::size_t i) -> std::size_t {
        const unsigned char lead = t[i];
        std::size_t length;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        else if (lead >= 0xF0 && lead <= 0xF4) length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        else return 0;
        if (t.size() - i < length) return 0;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = t[i + k];
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return 0;
        }
        return length;
    };
    const std::vector<std::string> pieces = {"<a x=\"1.000000\" y='2'>", "</a>", "text ", "\r\n", "\r", "\n",
                                             "<?xml ?>", "=", "<", "?", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                             "\xC3", "\xFF", "\x80", std::string("\0", 1), "        "};
    std::mt19937 random(20261223u);
    for (int round = 0; round < 2000; ++round) {
        // Some texts start with a long run that needs nothing but counting (no CR, NUL,
        // '?' or byte above 0x7F), of thousands of bytes, which the survey takes in blocks.
        std::string text;
        if (round % 4 == 1) {
            const char plain[] = "<=a \n\"'/>x";
            for (std::size_t i = 0, length = random() % 9000; i < length; ++i)
                text += plain[random() % (sizeof plain - 1)];
        }
        for (std::size_t i = 0, count = random() % 60; i < count; ++i) {
            if (random() % 8 == 0 && text.size() > 0 && round % 3 == 0) continue;
            text += pieces[random() % (round % 5 == 0 ? pieces.size() : pieces.size() - 6)];
        }
        std::string expected = text.substr(0, text.find('\0'));
        std::string normalised;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (expected[i] != '\r') normalised += expected[i];
            else {
                normalised += '\n';
                if (i + 1 < expected.size() && expected[i + 1] == '\n') ++i;
            }
        }
        bool utf8 = true;
        for (std::size_t i = 0; i < normalised.size() && utf8;) {
            if ((unsigned char)normalised[i] < 0x80) { ++i; continue; }
            const std::size_t length = wellFormedAt(normalised, i);
            if (length == 0) utf8 = false;
            i += length;
        }
        std::size_t marks = 0;
        for (std::size_t i = 0; i + 1 < normalised.size(); ++i) marks += normalised[i] == '<' && normalised[i + 1] == '?';

        std::string surveyed = text;
        const TextSurvey survey = surveyText(surveyed);
        ASSERT_EQ(surveyed, normalised) << text;
        EXPECT_EQ(survey.utf8, utf8) << text;
        EXPECT_EQ(survey.opens, std::size_t(std::count(normalised.begin(), normalised.end(), '<'))) << text;
        EXPECT_EQ(survey.equals, std::size_t(std::count(normalised.begin(), normalised.end(), '='))) << text;
        EXPECT_EQ(survey.declarationMarks, marks) << text;
    }
}

TEST(DocumentScan, SurveyBoundsTheDocumentsNodes) {
    // Every '<' may make an element and end a text, every '=' make an attribute.
    std::string text = "<a x='1' y='2'>t<b/></a>";
    const TextSurvey survey = surveyText(text);
    EXPECT_EQ(documentNodeBytes(survey), 3 * documentNodeBytes(surveyOf("<")) +
                                             2 * documentNodeBytes(surveyOf("=")));
    const std::size_t allocation = 16;  // what the allocator adds to each block
    EXPECT_GE(documentNodeBytes(surveyOf("<")),
              sizeof(TiXmlElement) + sizeof(TiXmlText) + 2 * allocation);
    EXPECT_GE(documentNodeBytes(surveyOf("=")), sizeof(TiXmlAttribute) + allocation);
}

// Names that differ only at their end make TinyXML's check for repeated names slow; their
// total length on one element is bounded.
TEST(DocumentScan, BoundsTheTotalLengthOfAttributeNames) {
    auto longNames = [](int count, std::size_t length) {
        std::string text = "<Settings";
        for (int i = 0; i < count; ++i)
            text += " " + std::string(length, 'n') + std::to_string(1000 + i) + "=\"1\"";
        return text + " />";
    };
    EXPECT_TRUE(scan(longNames(16, 1000), MAX_ELEMENT_DEPTH, MAX_ATTRIBUTES_PER_ELEMENT));
    EXPECT_FALSE(scan(longNames(100, 1000), MAX_ELEMENT_DEPTH, MAX_ATTRIBUTES_PER_ELEMENT));
    EXPECT_FALSE(scan(longNames(4096, 16 * 1024), MAX_ELEMENT_DEPTH, MAX_ATTRIBUTES_PER_ELEMENT));
}

// Random texts built from the pieces that steer TinyXML's parser, then mutated byte by
// byte: at limits around what TinyXML really reaches, the scan must give the verdict
// those limits call for. Where the text ends in a possible UTF-8 lead byte, TinyXML may
// step past the end and the scan may refuse, but it must still never accept too much.
TEST(DocumentScan, AgreesWithTinyXmlOnGeneratedTexts) {
    const std::vector<std::string> starts = {
        "", "", BOM, "<?xml version='1.0'?>", "<?xml version=\"1.0\" encoding=\"latin1\"?>",
        "<?xml encoding='&#85;TF-8'?>", "<?xml encoding=UTF8 ?>", " \n"};
    const std::vector<std::string> attributes = {
        " x='1'", " y=\"2\"", " x=\"<a>\"", " z='/>'", " w=v", " q='&#60;'", " r='\xC3'"};
    std::vector<std::string> pieces = {
        "<a>", "<b>", "<a>", "<b>", "<c ", "</a>", "</b>", "</c>", "/>", ">", "<a/>", "=", "'", "\"", "<!-- ",
        " -->", "<![CDATA[", "]]>", "<!x ", "<?xml ", "<?p ", "&amp;", "&#x41;", "&#", ";", "&",
        "text", " ", "\n", "\t", "\xC3", "\xE2", "\xEF\xBB\xBF", "\xF0", "<", "_", "1", "</", "<a x='1' x='2'>"};
    pieces.insert(pieces.end(), attributes.begin(), attributes.end());
    const std::vector<std::string> names = {"a", "b", "c", "_d", "e.f"};
    std::mt19937 random(20261222u);
    auto pick = [&](std::size_t count) { return std::size_t(random() % count); };
    // Mostly well-formed nesting with attributes, with any piece now and then.
    auto structured = [&](std::string& text) {
        std::vector<std::string> open;
        for (std::size_t step = 0, steps = 1 + pick(40); step < steps; ++step) {
            const std::size_t choice = pick(10);
            if (choice < 4 || open.empty()) {
                open.push_back(names[pick(names.size())]);
                text += "<" + open.back();
                for (std::size_t n = pick(4); n > 0; --n) text += attributes[pick(attributes.size())];
                text += ">";
            } else if (choice < 6) {
                text += "</" + open.back() + ">";
                open.pop_back();
            } else if (choice < 7) {
                text += "<" + names[pick(names.size())] + attributes[pick(attributes.size())] + "/>";
            } else {
                text += pieces[pick(pieces.size())];
            }
        }
        while (!open.empty() && pick(4) != 0) {
            text += "</" + open.back() + ">";
            open.pop_back();
        }
    };
    for (int round = 0; round < 5000; ++round) {
        std::string text = starts[pick(starts.size())];
        if (pick(2) == 0) {
            structured(text);
        } else {
            for (std::size_t i = 0, count = 1 + pick(30); i < count; ++i) text += pieces[pick(pieces.size())];
        }
        for (std::size_t m = pick(4); m > 0 && !text.empty(); --m) {
            const std::size_t at = pick(text.size());
            const char byte = char(1 + pick(255));
            switch (pick(3)) {
            case 0: text[at] = byte; break;
            case 1: text.insert(at, 1, byte); break;
            default: text.erase(at, 1); break;
            }
        }
        const std::size_t tail = std::min<std::size_t>(text.size(), 3);
        const bool mayReadPast = std::any_of(text.end() - long(tail), text.end(),
                                             [](char c) { return (unsigned char)c >= 0xC2; });
        for (const bool condense : {true, false}) {
            const test::ScopedCondense mode(condense);
            const Reach reach = reachOf(text);
            for (std::size_t depth = reach.depth ? reach.depth - 1 : 0; depth <= reach.depth + 1; ++depth) {
                for (std::size_t attributes = reach.attributes ? reach.attributes - 1 : 0;
                     attributes <= reach.attributes + 1; ++attributes) {
                    const bool fits = reach.depth <= depth && reach.attributes <= attributes;
                    const bool verdict = scan(text, depth, attributes);
                    if (mayReadPast) {
                        EXPECT_TRUE(fits || !verdict) << text << " depth " << depth << " attributes " << attributes;
                    } else {
                        EXPECT_EQ(verdict, fits) << text << " depth " << depth << " attributes " << attributes
                                                 << " condense " << condense;
                    }
                }
            }
        }
    }
}

}  // namespace internal
}  // namespace tervox
