/*
 * Exercises loadDocument and saveDocument on real files under the fixture's root folder. TinyXML
 * serves as the yardstick: what is saved must match its own printer byte for byte, and what is
 * loaded must print like a document it read itself. Refusals are checked twice, by the cause
 * reported in SettingsError and by what is left behind, which is a document without nodes after a
 * failed load and no file after a failed save.
 */
#include "file/DocumentFile.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "TestUtil.h"

using tervox::internal::loadDocument;
using tervox::internal::SettingsError;
using tervox::internal::saveDocument;
using tervox::test::fileExists;
using tervox::test::listFolder;
using tervox::test::readFile;

namespace {

class DocumentFileTest : public tervox::test::TempDirTest {
protected:
    // Builds the document from text in memory, so that the save tests do not depend on
    // loadDocument.
    TiXmlDocument parsed(const std::string& text) { return tervox::test::parsedDocument(text); }
};

TEST_F(DocumentFileTest, WritesExactlyWhatTinyXmlPrints) {
    // A byte-order mark, CDATA, mixed content and entities: where TiXmlPrinter differs.
    const std::string text =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
        "<Settings a=\"&lt;&amp;&quot;\">text<![CDATA[ <raw> ]]><Child>x</Child>tail<!-- c --></Settings>";
    putFile(root + "/in.xml", text);
    TiXmlDocument document;
    ASSERT_TRUE(loadDocument(document, root + "/in.xml"));
    ASSERT_TRUE(saveDocument(document, root + "/ours.xml"));
    // TinyXML's own printer on a binary stream: the same bytes on every platform, where
    // SaveFile with a name opens a text stream (CR LF line ends on Windows).
    std::FILE* theirs = std::fopen((root + "/theirs.xml").c_str(), "wb");
    ASSERT_NE(theirs, nullptr);
    ASSERT_TRUE(document.SaveFile(theirs));
    // Closing flushes the stream's buffer; read back earlier, the file could still be short.
    std::fclose(theirs);
    EXPECT_EQ(readFile(root + "/ours.xml"), readFile(root + "/theirs.xml"));
    // With start position 0, rfind can match only at the very beginning, so 0 means the text
    // starts with the mark and npos that it does not. The comparison above would also pass if both
    // writers dropped it.
    EXPECT_EQ(readFile(root + "/ours.xml").rfind("\xEF\xBB\xBF", 0), 0u);
}

TEST_F(DocumentFileTest, MissingFoldersAreCreated) {
    TiXmlDocument document = parsed("<Settings />");
    ASSERT_TRUE(saveDocument(document, root + "/a/b/c/Settings.xml"));
    EXPECT_EQ(readFile(root + "/a/b/c/Settings.xml"), "<Settings />\n");
}

TEST_F(DocumentFileTest, LoadRefusesWhatIsNotASettingsFileAndSaysWhy) {
    putFile(root + "/empty", "");
    putFile(root + "/blank", " \n\t\n");
    putFile(root + "/garbage", "\x01\x02 garbage");
    // The length is given because a plain literal would end at its first NUL: 1 NUL and 12
    // characters make 13 bytes.
    putFile(root + "/leading-nul", std::string("\0<Settings />", 13));
    // A 2-byte mark and four 2-byte characters, 10 bytes in all.
    putFile(root + "/utf16le", std::string("\xFF\xFE<\0S\0/\0>\0", 10));
    // No mark here, and the first two bytes, NUL and '<', are the same as in leading-nul. The
    // expected causes differ, so the bytes after them have to decide.
    putFile(root + "/utf16be", std::string("\0<\0S\0/\0>", 8));
    putFile(root + "/foreign-root", "<?xml version=\"1.0\" ?>\n<Config a=\"1\" />\n");
    putFile(root + "/two-roots", "<Settings version=\"1\" />\n<Settings version=\"2\" />\n");
    putFile(root + "/big", "");
    // Growing the file fills it with NULs, 68,157,440 bytes here. The size must be the cause
    // reported, not the content.
    std::filesystem::resize_file(root + "/big", 65 * 1024 * 1024);
    const struct {
        std::string name;
        SettingsError::Cause cause;
    } rows[] = {
        {"/empty", SettingsError::CAUSE_EMPTY},
        {"/blank", SettingsError::CAUSE_EMPTY},
        {"/garbage", SettingsError::CAUSE_MALFORMED},
        {"/leading-nul", SettingsError::CAUSE_MALFORMED},
        {"/utf16le", SettingsError::CAUSE_UTF16},
        {"/utf16be", SettingsError::CAUSE_UTF16},
        {"/foreign-root", SettingsError::CAUSE_NOT_SETTINGS},
        {"/two-roots", SettingsError::CAUSE_MALFORMED},
        {"/big", SettingsError::CAUSE_TOO_LARGE},
        {"/missing", SettingsError::CAUSE_MISSING},
        {"", SettingsError::CAUSE_NOT_A_FILE},  // the folder itself
    };
    // A fresh document and error for each row, so that no result can be left over from the row
    // before.
    for (const auto& row : rows) {
        TiXmlDocument document;
        SettingsError error;
        EXPECT_FALSE(loadDocument(document, root + row.name, &error)) << row.name;
        EXPECT_EQ(error.getCause(), row.cause) << row.name << ": " << error.getMessage();
        EXPECT_EQ(error.getPath(), root + row.name) << row.name;
        EXPECT_STRNE(error.getText(), "") << row.name;
        EXPECT_TRUE(document.Error()) << row.name;
        // A refused load must not leave a partly built tree, even where parsing could have begun,
        // as with two-roots.
        EXPECT_EQ(document.FirstChild(), nullptr) << row.name;
    }
    TiXmlDocument empty;
    SettingsError error;
    EXPECT_FALSE(loadDocument(empty, "", &error));
    EXPECT_EQ(error.getCause(), SettingsError::CAUSE_MISSING);
    putFile(root + "/good.xml", "<Settings />");
    // Reuses the document and error of the failed load on purpose: a later success has to work on
    // both and reset the error.
    EXPECT_TRUE(loadDocument(empty, root + "/good.xml", &error));
    EXPECT_FALSE(error.isError()) << "a success clears the error";
}

// A file whose root element is not "Settings" would get a second root on its next save.
TEST_F(DocumentFileTest, NeverWritesADocumentWithTwoRootElements) {
    for (const char* text : {"<Settings /><Other />", "<Other />", "<Other /><Settings />"}) {
        TiXmlDocument document = parsed(text);
        SettingsError error;
        EXPECT_FALSE(saveDocument(document, root + "/Settings.xml", &error)) << text;
        EXPECT_EQ(error.getCause(), SettingsError::CAUSE_NOT_SETTINGS) << text;
        // All three texts aim at the same path, so a file written for one of them would also fail
        // the check for those after it.
        EXPECT_FALSE(fileExists(root + "/Settings.xml")) << text;
    }
    TiXmlDocument rootless = parsed("<!-- no element yet -->");
    EXPECT_TRUE(saveDocument(rootless, root + "/Settings.xml")) << "saving adds the root later";
}

TEST_F(DocumentFileTest, LoadRefusesAFileWhoseDocumentWouldTakeTooMuchMemory) {
    // Tiny elements well inside the size limit, each costing the heap a node.
    std::string text = "<Settings>";
    // 1,200,000 elements of 4 bytes come to about 4.8 MB of text.
    for (std::size_t i = 0; i < 1200 * 1000; ++i) text += "<a/>";
    putFile(root + "/tiny-elements.xml", text + "</Settings>");
    TiXmlDocument document;
    SettingsError error;
    EXPECT_FALSE(loadDocument(document, root + "/tiny-elements.xml", &error));
    EXPECT_EQ(error.getCause(), SettingsError::CAUSE_TOO_MANY_ELEMENTS) << error.getMessage();
    EXPECT_NE(std::string(error.getText()).find("too many elements"), std::string::npos);
    EXPECT_EQ(document.FirstChild(), nullptr);
}

TEST_F(DocumentFileTest, LoadNormalisesLineEndsAsTinyXmlDoes) {
    putFile(root + "/crlf.xml", "<Settings>\r\n<A>one\rtwo\r\nthree</A>\r\n</Settings>\0ignored");
    TiXmlDocument document;
    ASSERT_TRUE(loadDocument(document, root + "/crlf.xml"));
    TiXmlDocument reference;
    ASSERT_TRUE(reference.LoadFile(root + "/crlf.xml"));
    TiXmlPrinter ours, theirs;
    // Both trees go through the same printer, so a difference can only come from loading.
    document.Accept(&ours);
    reference.Accept(&theirs);
    EXPECT_EQ(ours.Str(), theirs.Str());
    // The lone CR and the CR LF each become a line end, which then condenses to a single space.
    EXPECT_STREQ(document.FirstChildElement()->FirstChildElement("A")->GetText(), "one two three") << "white space condensed";
}

}  // namespace
