#include "file/DocumentPrinter.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "SettingsFileGenerator.h"
#include "TestUtil.h"
#include "file/DocumentFile.h"

using tervox::internal::ByteSink;
using tervox::internal::loadDocument;
using tervox::internal::printDocument;

namespace {

// What TinyXML's own SaveFile(FILE*) writes for `document`, on a binary stream, through a
// file in `folder`.
std::string tinyXmlBytes(const TiXmlDocument& document, const std::string& folder) {
    const std::string path = folder + "/tinyxml.xml";
    std::FILE* stream = std::fopen(path.c_str(), "wb");
    EXPECT_NE(stream, nullptr) << path;
    if (!stream) return {};
    EXPECT_TRUE(document.SaveFile(stream));
    std::fclose(stream);
    return tervox::test::readFile(path);
}

// Collects the pieces the printer hands on; refuses from piece `refuseAt` on.
class Pieces : public ByteSink {
public:
    explicit Pieces(std::size_t refuseAt = SIZE_MAX) : refuseAt_(refuseAt) {}
    bool write(const char* data, std::size_t size) override {
        if (sizes.size() == refuseAt_) return false;
        sizes.push_back(size);
        text.append(data, size);
        return true;
    }
    std::string text;
    std::vector<std::size_t> sizes;

private:
    std::size_t refuseAt_;
};

class DocumentPrinterTest : public tervox::test::TempDirTest {
protected:
    std::string tinyXml(const TiXmlDocument& document) { return tinyXmlBytes(document, root); }
    void expectSameBytes(const TiXmlDocument& document, const std::string& what) {
        // Where they differ and how (gtest's own diff of texts of megabytes runs out of memory).
        EXPECT_EQ(tervox::test::sameText(printDocument(document), tinyXml(document)), "equal") << what;
    }
};

TEST_F(DocumentPrinterTest, PrintsParsedTextsAsTinyXmlDoes) {
    // Each text stands for one of the printer's rules; parsed both as UTF-8 (or as the
    // declaration says) and byte by byte.
    const char* const texts[] = {
        "<Settings />",
        "\xEF\xBB\xBF<Settings version=\"1\" />",
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"\" ?>\n<Settings />",
        "<?xml version=\"1.0\"?><?xml encoding='x' standalone=\"yes\"?><a/>",
        "<a x=\"1\" y='2' z=\"&lt;&gt;&amp;&apos;\" q='say \"hi\"' e=\"\" />",
        "<a v=\"tab&#x09;nl&#x0A;cr&#x0D;one&#x01;\">text &amp; &lt;more&gt; &quot;q&quot; &apos;</a>",
        "<a>only text</a>",
        "<a><![CDATA[ raw <b> & ]]></a>",
        "<a>before<![CDATA[cdata]]>after<b/>tail</a>",
        "<a><b><c><d>deep</d></c></b><e /></a>",
        "<a>\n  <!-- a comment -->\n  <b>x</b>\n</a><!-- after the root -->",
        "<!DOCTYPE settings><a><!unknown thing><b/></a>",
        "<a>text<b/>more text<c>x</c></a>",
        "<a><b>one</b><b>two</b><![CDATA[x]]></a>",
        "<a name=\"caf\xC3\xA9 \xE2\x82\xAC\">\xF0\x9F\x98\x80</a>",
        "<a name=\"\xE9t\xE9\">\xFC\xE4</a>",
        "<a>&#x41;&#66;&#x20AC;&#x1F600;</a>",
        "<a>   spaced   out   </a>",
        "<a b=unquoted c=\"x\"/>",
        "<a><b/></a><c/>",
    };
    for (const char* text : texts) {
        for (TiXmlEncoding encoding : {TIXML_DEFAULT_ENCODING, TIXML_ENCODING_LEGACY}) {
            TiXmlDocument document;
            document.Parse(text, nullptr, encoding);
            expectSameBytes(document, text);
        }
    }
}

TEST_F(DocumentPrinterTest, PrintsWhatOnlyTheApiCanBuildAsTinyXmlDoes) {
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration(std::string("1.0\0x", 5), "", std::string("\0", 1)));
    TiXmlElement* root = new TiXmlElement("Settings");
    document.LinkEndChild(root);
    root->SetAttribute(std::string("nul\0name", 8), std::string("nul\0value", 9));
    root->SetAttribute("quote\"in name", "ctrl\x1F\x7F");
    root->SetAttribute("emptied", "x");
    root->SetAttribute("after", "never printed");
    // TinyXML stops listing attributes at one whose name and value are both empty.
    TiXmlAttribute* emptied = root->FirstAttribute()->Next()->Next();
    emptied->SetName("");
    emptied->SetValue("");
    TiXmlElement* named = new TiXmlElement(std::string("nul\0in name", 11));
    root->LinkEndChild(named);
    named->LinkEndChild(new TiXmlText(std::string("text\0with nul", 13)));
    TiXmlText* cdata = new TiXmlText("cdata\0 cut");
    cdata->SetCDATA(true);
    root->LinkEndChild(cdata);
    TiXmlElement* single = new TiXmlElement("Single");
    TiXmlText* singleCdata = new TiXmlText("only");
    singleCdata->SetCDATA(true);
    single->LinkEndChild(singleCdata);
    root->LinkEndChild(single);
    root->LinkEndChild(new TiXmlElement(""));
    document.LinkEndChild(new TiXmlText("top-level text"));
    TiXmlText* topCdata = new TiXmlText("top-level cdata");
    topCdata->SetCDATA(true);
    document.LinkEndChild(topCdata);
    TiXmlComment* comment = new TiXmlComment();
    comment->SetValue(std::string("comment\0cut", 11));
    document.LinkEndChild(comment);
    expectSameBytes(document, "built through the API");
}

// A byte that must be escaped, or a plain byte close to one, at every place of names and
// values of every length up to 26.
TEST_F(DocumentPrinterTest, EscapesEveryByteWhereverItStandsInANameOrValue) {
    const unsigned char bytes[] = {'&', '<', '>', '"', '\'', 0x01, 0x1F, 0x20, '!', '#', '%',
                                   '(', ';', '=', '?', 0x7F, 0x80, 0xFF};
    TiXmlDocument document;
    TiXmlElement* root = new TiXmlElement("Settings");
    document.LinkEndChild(root);
    for (std::size_t size = 1; size <= 26; ++size) {
        for (std::size_t at = 0; at < size; ++at) {
            TiXmlElement* element = new TiXmlElement("E");
            root->LinkEndChild(element);
            for (const unsigned char byte : bytes) {
                std::string text(size, 'a');
                for (std::size_t i = 0; i < size; ++i) text[i] = char('0' + i % 10);
                text[at] = static_cast<char>(byte);
                // The value as it stands; the name is the same text behind one letter, so
                // that the two are different attributes.
                element->SetAttribute("n" + text, text);
            }
        }
    }
    expectSameBytes(document, "every byte at every place");
    // Through the smallest buffer as well, where attributes cross its end.
    Pieces small;
    ASSERT_TRUE(printDocument(document, small, 64));
    EXPECT_EQ(small.text, tinyXml(document));
}

TEST_F(DocumentPrinterTest, PrintsEveryFixtureAsTinyXmlDoes) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const char* folder : {"", "regress"})
        for (const auto& entry : fs::directory_iterator(tervox::test::dataFile(folder)))
            if (entry.is_regular_file()) files.push_back(entry.path());
    files.push_back(fs::path(tervox::test::dataFile("")) / ".." / ".." / "examples" / "sample" /
                    "Settings.xml");
    ASSERT_GT(files.size(), 20u);
    for (const fs::path& file : files) {
        TiXmlDocument document;
        loadDocument(document, file.string());  // a partly parsed document is printed too
        expectSameBytes(document, file.string());
    }
}

TEST_F(DocumentPrinterTest, PrintsGeneratedSettingsFilesAsTinyXmlDoes) {
    for (int size : {tervox::bench::TYPICAL, 1, 10, 100, 1000, 2500}) {
        TiXmlDocument document;
        tervox::bench::buildSettingsDocument(tervox::bench::shapeFor(size), document);
        expectSameBytes(document, "generated, size " + std::to_string(size));
    }
}

// Long lists, whatever they hold between their elements (texts, comments, CDATA, an
// element with a single text), at every depth of the settings file's lists and below: the
// bytes must be TinyXML's.
TEST_F(DocumentPrinterTest, PrintsLongListsAsTinyXmlDoes) {
    for (int listDepth = 0; listDepth <= 4; ++listDepth) {
        TiXmlDocument document;
        TiXmlNode* list = document.LinkEndChild(new TiXmlElement("Settings"));
        for (int level = 0; level < listDepth; ++level)
            list = list->LinkEndChild(new TiXmlElement("Level" + std::to_string(level)));
        for (int i = 0; i < 3000; ++i) {
            TiXmlElement* record = new TiXmlElement("Record");
            record->SetAttribute("id", i);
            record->SetAttribute("name", i % 7 ? "plain" : "needs & <escaping> \"here\"");
            if (i % 5 == 0) record->LinkEndChild(new TiXmlElement("Child"))->ToElement()->SetAttribute("x", "1");
            if (i % 11 == 0) record->LinkEndChild(new TiXmlText("a text"));
            list->LinkEndChild(record);
            if (i % 13 == 0) list->LinkEndChild(new TiXmlText("text between records"));
            if (i % 17 == 0) list->LinkEndChild(new TiXmlComment(" a comment "));
            if (i % 19 == 0) {
                TiXmlText* cdata = new TiXmlText("cdata <kept>");
                cdata->SetCDATA(true);
                list->LinkEndChild(cdata);
            }
        }
        list->LinkEndChild(new TiXmlText("a text last"));
        expectSameBytes(document, "a list at depth " + std::to_string(listDepth));
    }
}

// A text and a value far longer than the buffer, with bytes to escape all along them, go
// through it in full pieces, with the bytes TinyXML prints (a value with a double quote
// between single quotes).
TEST_F(DocumentPrinterTest, TextsLongerThanTheBufferGoThroughItInFullPieces) {
    std::string longText;
    for (int i = 0; i < 20000; ++i) longText += i % 7 ? "plain" : "& <\"'>\x01";
    TiXmlDocument document;
    TiXmlElement* root = new TiXmlElement("Settings");
    document.LinkEndChild(root);
    root->SetAttribute("quoted", longText);
    root->SetAttribute("plain", std::string(50000, 'p'));
    root->LinkEndChild(new TiXmlElement("Note"))->LinkEndChild(new TiXmlText(longText));
    const std::string expected = tinyXml(document);
    for (std::size_t buffer : {std::size_t(64), std::size_t(1000), tervox::internal::PRINT_BUFFER_SIZE}) {
        Pieces pieces;
        ASSERT_TRUE(printDocument(document, pieces, buffer));
        EXPECT_EQ(tervox::test::sameText(pieces.text, expected), "equal") << buffer;
        for (std::size_t i = 0; i + 1 < pieces.sizes.size(); ++i) ASSERT_EQ(pieces.sizes[i], buffer) << i;
    }
}

TEST_F(DocumentPrinterTest, HandsOnPiecesOfItsBufferAndStopsWhenRefused) {
    TiXmlDocument document;
    tervox::bench::buildSettingsDocument(tervox::bench::shapeFor(10), document);
    const std::string expected = tinyXml(document);

    Pieces pieces;
    ASSERT_TRUE(printDocument(document, pieces, 100));
    EXPECT_EQ(pieces.text, expected);
    ASSERT_GT(pieces.sizes.size(), 2u);
    for (std::size_t i = 0; i + 1 < pieces.sizes.size(); ++i) EXPECT_EQ(pieces.sizes[i], 100u);

    Pieces refusing(2);
    EXPECT_FALSE(printDocument(document, refusing, 100));
    EXPECT_EQ(refusing.text, expected.substr(0, 200));
}

}  // namespace
