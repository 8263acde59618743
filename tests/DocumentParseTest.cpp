// Tests of parseQuickly: whatever text it is handed, the document it leaves (parsed again
// by TinyXML, where it leaves the text to TinyXML) must be the one TinyXML's own parse
// builds, node for node, row for row and column for column; and it must take the forms
// settings files are written in itself, and leave the rest to TinyXML.
#include "file/DocumentParse.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SameTree.h"
#include "SettingsFileGenerator.h"
#include "TestUtil.h"
#include "file/DocumentFile.h"
#include "file/DocumentPrinter.h"
#include "file/DocumentScan.h"

namespace tervox {
namespace internal {

namespace {

const std::string BOM = "\xEF\xBB\xBF";

// What came of parsing one text both ways.
struct Outcome {
    bool quick = false;      // parseQuickly took the text itself
    std::string difference;  // from the document of TinyXML's parse; empty when none
};

// Parses `text` as the library does, parseQuickly and TinyXML's parse where it declines,
// and alone by TinyXML, each from an exactly sized copy (so that a read past the NUL
// shows), into documents of that tab size.
Outcome parseBothWays(const char* text, std::size_t length, TiXmlEncoding encoding,
                      int tabSize = 4) {
    std::unique_ptr<char[]> copy(new char[length + 1]);
    std::memcpy(copy.get(), text, length + 1);
    Outcome outcome;
    TiXmlDocument quick;
    quick.SetTabSize(tabSize);
    outcome.quick = parseQuickly(quick, copy.get(), length, encoding);
    if (!outcome.quick) {
        quick.Clear();
        quick.Parse(copy.get(), nullptr, encoding);
    }
    TiXmlDocument tinyXml;
    tinyXml.SetTabSize(tabSize);
    tinyXml.Parse(copy.get(), nullptr, encoding);
    outcome.difference = tervox::fuzz::documentDifference(quick, tinyXml);
    return outcome;
}

// The same for the bytes of a file, prepared as the library prepares them: cut at a NUL,
// line ends made LF, and parsed as UTF-8 (or as its declaration says) when they are
// UTF-8, else byte by byte after any byte-order mark. False, and nothing parsed, for a
// text the library refuses before it parses (TinyXML would nest too deep or read past
// its end).
bool parseFileBothWays(std::string text, Outcome& outcome) {
    const TextSurvey survey = surveyText(text);
    const std::size_t start = !survey.utf8 && text.compare(0, 3, BOM) == 0 ? 3 : 0;
    const TiXmlEncoding encoding = survey.utf8 ? TIXML_DEFAULT_ENCODING : TIXML_ENCODING_LEGACY;
    if (!isWithinLimits(text.c_str() + start, survey, MAX_ELEMENT_DEPTH, MAX_ATTRIBUTES_PER_ELEMENT,
                        encoding == TIXML_ENCODING_LEGACY))
        return false;
    outcome = parseBothWays(text.c_str() + start, text.size() - start, encoding);
    return true;
}

enum class Expect { TAKES, LEAVES, EITHER };

struct Row {
    std::string text;
    Expect expect;
    TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING;
    int tabSize = 4;
};

// Each row parsed both ways: the same document, and taken or left as the row says. A
// row of a text the parser is not meant for (not UTF-8, unless byte-wise) is a mistake.
void expectRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        std::string check = row.text;
        ASSERT_TRUE(row.encoding == TIXML_ENCODING_LEGACY || surveyText(check).utf8) << row.text;
        ASSERT_EQ(row.text.find('\0'), std::string::npos) << row.text;
        const Outcome outcome = parseBothWays(row.text.c_str(), row.text.size(), row.encoding, row.tabSize);
        const std::string what = row.text + " (encoding " + std::to_string(row.encoding) +
                                 ", tab size " + std::to_string(row.tabSize) + ")";
        EXPECT_EQ(outcome.difference, "") << what;
        if (row.expect != Expect::EITHER) {
            EXPECT_EQ(outcome.quick, row.expect == Expect::TAKES)
                << (outcome.quick ? "taken: " : "left to TinyXML: ") << what;
        }
    }
}

std::string repeat(const std::string& piece, std::size_t count) {
    std::string text;
    text.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
}

}  // namespace

// The comparison the tests below rest on: each pair of texts gives documents that differ
// in one thing only, which it must see; each document is the same as itself parsed again.
TEST(DocumentParse, ComparisonSeesEveryDifference) {
    struct Pair {
        std::string first;
        std::string second;
        int secondTabSize;
    };
    const std::vector<Pair> pairs = {
        {"<a>\t<b/></a>", "<a>\t<b/></a>", 8},                  // a column
        {"<a/>\n<b/>", "<a/> <b/>", 4},                         // a row
        {"<a b='1'\tc='2'/>", "<a b='1'\tc='2'/>", 8},            // an attribute's column
        {"<a b='1' c='2'/>", "<a c='2' b='1'/>", 4},
        {"<a b='1' c='2'/>", "<a b='1' c='3'/>", 4},
        {"<a b='1'/>", "<a b='1' c='2'/>", 4},
        {"<a><b/></a>", "<a><b/><c/></a>", 4},
        {"<a><b/></a>", "<a><b><c/></b></a>", 4},
        {"<a>x</a>", "<a><![CDATA[x]]></a>", 4},
        {"<a>&#x;x</a>", "<a>&#x;y</a>", 4},                    // past a NUL in the value
        {"<a><!--x--></a>", "<a><?x?></a>", 4},                 // the type alone
        {"<?xml version='1'?><a/>", "<?xml version='2'?><a/>", 4},
        {"<?xml encoding='a'?><a/>", "<?xml encoding='b'?><a/>", 4},
        {"<?xml standalone='a'?><a/>", "<?xml standalone='b'?><a/>", 4},
        {BOM + "<a/>", "<a/>", 4},                              // only the byte-order mark
        {"<a>", "<a/>", 4},                                     // the error
        {"<a></b>", "<a> </b>", 4},                             // where the error stands
    };
    for (const Pair& pair : pairs) {
        TiXmlDocument first;
        first.Parse(pair.first.c_str());
        TiXmlDocument again;
        again.Parse(pair.first.c_str());
        TiXmlDocument second;
        second.SetTabSize(pair.secondTabSize);
        second.Parse(pair.second.c_str());
        EXPECT_EQ(tervox::fuzz::documentDifference(again, first), "") << pair.first;
        EXPECT_NE(tervox::fuzz::documentDifference(first, second), "")
            << pair.first << " and " << pair.second;
        EXPECT_NE(tervox::fuzz::documentDifference(second, first), "")
            << pair.second << " and " << pair.first;
    }
}

TEST(DocumentParse, TakesTheFormsOfSettingsFilesAsTinyXmlReadsThem) {
    const std::string tabs = "<a>\n\t<b\tc='1'\t\td=\"2\"/>\n\t\t<c>x\ty</c>\n  \t<d/>\t</a>";
    const std::string utf8 = "<a name=\"caf\xC3\xA9 \xE2\x82\xAC\" e='\xF0\x9F\x98\x80'>\xC3\xBC\xC3\xA4"
                             " \xE2\x82\xAC\n\xC3\xA9<b c='1'/>\xC3\xA9<!-- \xC3\xA9 --><c/></a>";
    const std::string references = "<a v='&#65;&#x42;&#x20ac;&#x1F600;&#233;' w=\"&#x10FFFF;\">"
                                   "&#67;&#x44;&#233;&#x20AC; &#x1f600;<b/></a>";
    const std::vector<Row> rows = {
        {"<Settings/>", Expect::TAKES},
        {"<Settings></Settings>", Expect::TAKES},
        {"\n <Settings version=\"1.0\" log_dir='logs'>\n    <Hardware>\n        <Displays "
         "primary_id=\"1\" />\n    </Hardware >\n</Settings\n>\n",
         Expect::TAKES},
        // Attributes: each quote inside the other, markup inside, empty, white space
        // around '=', none between one and the next.
        {"<a q=\"it's\" d='say \"hi\"' m=\"<b>/>\" e=\"\" s = \"1\"\n   t\n=\n'2'u='3'/>", Expect::TAKES},
        {"<a._-:b c.d-e:f_g='1'><_x/></a._-:b>", Expect::TAKES},
        {"<a>text</a>", Expect::TAKES},
        {"<a><b>one</b>two<c/>three &gt; four</a>", Expect::TAKES},
        // White space is condensed: runs inside a text become one space, at its ends none.
        {"<a>  one \n\t two   three  \n</a>", Expect::TAKES},
        {"<a>\n  <b/>\n\n  <c>  x  </c>\n  y\n</a>", Expect::TAKES},
        {"<!-- before --><a><!-- inside - with -- dashes --><b/><!----><!-- <c> & --></a>"
         "<!-- after -->",
         Expect::TAKES},
        {"<a><![CDATA[ raw <b>&amp; \n  kept ]]>after<![CDATA[]]><![CDATA[]]]></a>", Expect::TAKES},
        {"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\n<Settings/>", Expect::TAKES},
        {"<?xml version='1.0'?>\n<!-- c -->\n<Settings/>\n", Expect::TAKES},
        // The five named entities and character references, in attributes and texts.
        {"<a v=\"&amp;&lt;&gt;&quot;&apos;\" w='&amp;amp;'>&amp; &lt; &gt; &quot; &apos;</a>", Expect::TAKES},
        {references, Expect::TAKES},  // no declaration: each reference is one byte
        {"<?xml version=\"1.0\"?>" + references, Expect::TAKES},  // in UTF-8
        {BOM + references, Expect::TAKES},
        {references, Expect::TAKES, TIXML_ENCODING_LEGACY},
        // Texts blank once their references are read are dropped; a reference to white
        // space inside a text is kept as it stands.
        {"<a>&#32;<b/>&#x20;&#9;&#10;<c/> &#32; </a>", Expect::TAKES},
        {"<a>x&#32;<b/>&#32;y &#x9; z&#10;</a>", Expect::TAKES},
        // Tabs move the column on to the next multiple of the tab size; with none, every
        // node stands at row 1, column 1.
        {tabs, Expect::TAKES},
        {tabs, Expect::TAKES, TIXML_DEFAULT_ENCODING, 8},
        {tabs, Expect::TAKES, TIXML_DEFAULT_ENCODING, 0},
        {tabs, Expect::TAKES, TIXML_DEFAULT_ENCODING, 1},
        // Text beyond ASCII: one column per character in UTF-8, per byte before a
        // declaration or byte-order mark has made the text UTF-8, and after one that names
        // another encoding.
        {utf8, Expect::TAKES},
        {BOM + utf8, Expect::TAKES},
        {BOM + "\n" + BOM + "<a>" + BOM + "x</a>", Expect::TAKES},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + utf8, Expect::TAKES},
        {"<?xml version=\"1.0\" encoding=\"utf8\"?>\n" + utf8, Expect::TAKES},
        {"<?xml version=\"1.0\"?>\n" + utf8, Expect::TAKES},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + utf8, Expect::TAKES},
        {"<?xml encoding=\"ISO-8859-1\"?><?xml encoding=\"UTF-8\"?>\n" + utf8, Expect::TAKES},
        {BOM + "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + utf8, Expect::TAKES},
        {utf8, Expect::TAKES, TIXML_ENCODING_LEGACY},
        // Told the text is UTF-8, TinyXML neither keeps a byte-order mark nor heeds a
        // declaration.
        {BOM + utf8, Expect::TAKES, TIXML_ENCODING_UTF8},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + utf8, Expect::TAKES, TIXML_ENCODING_UTF8},
        {"<?xml version='1.0' encoding='UTF-8'?><a n=\"\xE9t\xE9\">\xFC\xE4\n\xFF<b/>\xEF<c/></a>",
         Expect::TAKES, TIXML_ENCODING_LEGACY},
    };
    expectRows(rows);
}

TEST(DocumentParse, LeavesOtherTextsToTinyXml) {
    const std::vector<Row> rows = {
        {"<!DOCTYPE Settings><Settings/>", Expect::LEAVES},
        {"<Settings><!ELEMENT x></Settings>", Expect::LEAVES},
        {"<Settings><?pi x?></Settings>", Expect::LEAVES},
        {"<Settings>< b/></Settings>", Expect::LEAVES},
        {"<?xml version='1.0'?><\xC3\xA9/>", Expect::LEAVES},  // a name beyond ASCII
        {"<a b='1' c='2' b='3'/>", Expect::LEAVES},
        {"<a><b c='1' c='1'></b></a>", Expect::LEAVES},
        {"<a><b></b>", Expect::LEAVES},
        {"<a><b/>text", Expect::LEAVES},
        {"<a", Expect::LEAVES},
        {"<a b='1'", Expect::LEAVES},
        {"<a><b></a></b>", Expect::LEAVES},
        {"<a></ab>", Expect::LEAVES},
        {"<ab></a>", Expect::LEAVES},
        {"<a></a x>", Expect::LEAVES},
        {"<a b/>", Expect::LEAVES},
        {"<a b c='1'/>", Expect::LEAVES},
        {"<a b='1'/ >", Expect::LEAVES},
        {"<a><!-- x</a>", Expect::LEAVES},
        {"<a/><!-- x -- >", Expect::LEAVES},
        {"<a><![CDATA[x</a>", Expect::LEAVES},
        {"<a><![CDATA[x]]</a>", Expect::LEAVES},
        {"<a b='1/>", Expect::LEAVES},
        {"<a b=\"1'/></a>", Expect::LEAVES},
        {"<a b='1'/><c d=\"2/>", Expect::LEAVES},
        {"<a>&#xZZ;</a>", Expect::LEAVES},
        {"<a>&#12</a>", Expect::LEAVES},
        {"<a>&#1a;</a>", Expect::LEAVES},
        {"<a b='&#xZZ;'/>", Expect::LEAVES},
        {"<a b='&#12'/>", Expect::LEAVES},
        {"<a b='&#12'/><!-- ; -->", Expect::LEAVES},
        {"<a/>text", Expect::LEAVES},
        {"<a/>\n text <b/>", Expect::LEAVES},
        {"", Expect::LEAVES},
        {" \n\t ", Expect::LEAVES},
        {BOM, Expect::LEAVES},
        {BOM + "<!DOCTYPE x><a/>", Expect::LEAVES},
        {BOM + "<a/>", Expect::LEAVES, TIXML_ENCODING_LEGACY},
    };
    expectRows(rows);
}

// Forms that no settings file is written in, but TinyXML reads without complaint: the
// parser may take them or leave them, as long as the document is TinyXML's.
TEST(DocumentParse, AgreesWithTinyXmlOnOddTexts) {
    const std::vector<Row> rows = {
        {"<a/><b/>", Expect::EITHER},
        {"<a b=unquoted c=x/ d='1'/>", Expect::EITHER},
        {"<a b= ></a>", Expect::EITHER},
        {"<a b=x'/>", Expect::EITHER},
        {"<a>&unknown; & &amp</a>", Expect::EITHER},  // TinyXML drops the '&'
        {"<a b='&bad;'/>", Expect::EITHER},
        {"<a>&#x;&#;</a>", Expect::EITHER},          // each a NUL in the text
        {"<a b='&#x;'/>", Expect::EITHER},
        {"<a>&#1114112;&#x110000;x</a>", Expect::EITHER},
        {"<?xml version='1.0'?><a>&#1114112;&#xFFFFFFFFF;x</a>", Expect::EITHER},
        {"<a>&#X41;</a>", Expect::EITHER},
        // TinyXML reads a reference on to the next ';', past the closing quote or '<'.
        {"<a b='&#x' c='x1;'/>", Expect::EITHER},
        {"<a>&#x<b/>x1;<c/></a>", Expect::EITHER},
        {"<a>&#3#<b/>#4;<c/></a>", Expect::EITHER},
        // Characters TinyXML passes over as white space in UTF-8 and counts no column for.
        {BOM + "<a \xEF\xBB\xBF b\xEF\xBF\xBE=\xEF\xBF\xBF'1'>\xEF\xBF\xBEx\xEF\xBB\xBFy<c/></a\xEF\xBB\xBF>", Expect::EITHER},
        {"<?xml version='1.0'?><a>\xEF\xBF\xBE<b/>\xEF\xBF\xBF</a>", Expect::EITHER},
        {"<?xml version='1.0'?><\xEF\xBB\xBF" "a/>", Expect::EITHER},
        {"<a\xC3\xA9 b\xE2\x82\xAC='1'></a\xC3\xA9>", Expect::EITHER},
        {"<a>\r\n<b/>\r<c/>\n\r<d/>\r\n\r\n<e\r\nf='1'/></a>", Expect::EITHER},
        {"<a>\x01\x7F<b\x7F/></a>", Expect::EITHER},
        {"<\x7F/>", Expect::EITHER},
        // Only the document's first declaration makes the text UTF-8, wherever it stands;
        // up to its last value, its own columns are counted as the text was before it.
        {"<a><?xml version='1.0'?>\xC3\xA9<b/></a>", Expect::EITHER},
        {"<a>\xC3\xA9</a><?xml version='1.0'?><b>\xC3\xA9<c/></b>", Expect::EITHER},
        {"<?xml version='\xC3\xA9' encoding='UTF-8'?><a>\xC3\xA9<b/></a>", Expect::EITHER},
        {"<?xml encoding='UTF-8' version='\xC3\xA9'?><a>\xC3\xA9<b/></a>", Expect::EITHER},
        {"<?xml \xC3\xA9 encoding='UTF-8' \xC3\xA9?><a>\xC3\xA9<b/></a>", Expect::EITHER},
        {"<?XML VERSION='1.0' ENCODING='latin1' STANDALONE='no' other='x'?><a>\xC3\xA9<b/></a>", Expect::EITHER},
        {"<?xml version='1.0' encoding='&#85;TF-8'?><a>\xC3\xA9<b/></a>", Expect::EITHER},
        {"<?xmlversion='1'?><a/>", Expect::EITHER},
        {"<?xml version='1.0'?>", Expect::EITHER},
        {"<!-- only a comment -->", Expect::EITHER},
        {"<a/><![CDATA[x]]>", Expect::EITHER},
        {"<a/><!-- x", Expect::EITHER},
        {"<a/></b>", Expect::EITHER},
        {"<a>x<", Expect::EITHER},
        {"<a/>x", Expect::EITHER, TIXML_ENCODING_LEGACY},
    };
    expectRows(rows);
}

// While TinyXML keeps white space, it keeps every text as it stands: those are left to it.
TEST(DocumentParse, LeavesEveryTextToTinyXmlWhileItKeepsWhiteSpace) {
    const test::ScopedCondense keep(false);
    expectRows({
        {"<a>  one \n two  <b/>\n</a>", Expect::LEAVES},
        {"<a><b/></a>", Expect::LEAVES},
        {"<a/>", Expect::LEAVES},
    });
}

// A document keeps the error of its last parse through Clear(), and the byte-order mark
// of any parse before; TinyXML's parse clears the one and keeps the other.
TEST(DocumentParse, ParsesIntoADocumentParsedBefore) {
    for (const std::string& before : {std::string("<a>"), BOM + "<a/>"}) {
        for (const char* text : {"<a/>", "<!DOCTYPE x><a/>"}) {
            TiXmlDocument quick;
            quick.Parse(before.c_str());
            quick.Clear();
            if (!parseQuickly(quick, text, std::strlen(text), TIXML_DEFAULT_ENCODING)) {
                quick.Clear();
                quick.Parse(text);
            }
            TiXmlDocument tinyXml;
            tinyXml.Parse(before.c_str());
            tinyXml.Clear();
            tinyXml.Parse(text);
            EXPECT_EQ(tervox::fuzz::documentDifference(quick, tinyXml), "") << before << " then " << text;
        }
    }
}

TEST(DocumentParse, ReadsEveryFixtureAsTinyXmlDoes) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(tervox::test::dataFile("")))
        if (entry.is_regular_file() && entry.path().extension() == ".xml") files.push_back(entry.path());
    files.push_back(fs::path(tervox::test::dataFile("")) / ".." / ".." / "examples" / "sample" /
                    "Settings.xml");
    ASSERT_GT(files.size(), 20u);
    for (const fs::path& file : files) {
        Outcome outcome;
        if (parseFileBothWays(tervox::test::readFile(file.string()), outcome)) {
            EXPECT_EQ(outcome.difference, "") << file.string();
        }
    }
}

TEST(DocumentParse, TakesGeneratedSettingsFilesAsTinyXmlReadsThem) {
    for (int size : {tervox::bench::TYPICAL, 1, 10, 100, 2500}) {
        TiXmlDocument document;
        tervox::bench::buildSettingsDocument(tervox::bench::shapeFor(size), document);
        Outcome outcome;
        ASSERT_TRUE(parseFileBothWays(printDocument(document), outcome)) << size;
        EXPECT_EQ(outcome.difference, "") << "generated, size " << size;
        EXPECT_TRUE(outcome.quick) << "generated, size " << size;
    }
}

// Nesting: as deep as TinyXML's own recursive parse can be compared with, and far deeper
// for the parser alone, which must not nest on the stack as elements do.
TEST(DocumentParse, ReadsDeepNestingWithoutRecursion) {
    const std::string deep = "<?xml version='1.0'?>\n" +
                             repeat("<e n='1'>\n\t<!-- c --><f/>text&amp;", 1500) + "<g/>" +
                             repeat("</e>\n", 1500);
    const Outcome outcome = parseBothWays(deep.c_str(), deep.size(), TIXML_DEFAULT_ENCODING);
    EXPECT_EQ(outcome.difference, "");
    EXPECT_TRUE(outcome.quick);

    const std::size_t depth = 200000;
    const std::string deeper = repeat("<e>", depth) + repeat("</e>", depth);
    TiXmlDocument document;
    const bool taken = parseQuickly(document, deeper.c_str(), deeper.size(), TIXML_DEFAULT_ENCODING);
    // Down to the innermost element, and up again taking the document apart one element
    // at a time: TinyXML's destructor would recurse as deep as the elements go.
    std::size_t reached = 0;
    bool onlyChildren = true;
    TiXmlNode* node = &document;
    while (TiXmlNode* child = node->FirstChild()) {
        onlyChildren = onlyChildren && child == node->LastChild() && child->ToElement();
        node = child;
        ++reached;
    }
    while (TiXmlNode* parent = node->Parent()) {
        parent->RemoveChild(node);
        node = parent;
    }
    EXPECT_TRUE(taken);
    EXPECT_EQ(reached, depth);
    EXPECT_TRUE(onlyChildren);
}

}  // namespace internal
}  // namespace tervox
