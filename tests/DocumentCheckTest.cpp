// Tests of the strict load: a file loads whole or is refused with the place of its fault,
// what stored files rely on keeps loading, and a save never writes a file that the load
// refuses.
#include "file/DocumentFile.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include <tervox/Settings.h>

#include "TestUtil.h"

namespace tervox {
namespace internal {
namespace {

using test::readFile;

// Fixture whose tests share one path under the temporary folder and go through the disk: a text is
// written there, loaded or saved over, and the result, the error and at times the file's bytes are
// compared.
class DocumentCheckTest : public test::TempDirTest {
protected:
    std::string file() const { return root + "/Settings.xml"; }

    // Loads `text` from the file; `error` says why it did not load.
    bool load(const std::string& text, TiXmlDocument& document, SettingsError& error) {
        // Overwrites whatever the previous row left at the path, so the rows of a table need no
        // clean-up between them. Both `document` and `error` should be fresh ones, or a check
        // could pass on what an earlier load left.
        putFile(file(), text);
        return loadDocument(document, file(), &error);
    }

    // Counts the node itself if it is an element, then everything below it. A document is not an
    // element, so calling this on one gives just the number of elements in it; comments,
    // instructions and CDATA add nothing.
    static std::size_t elementsOf(const TiXmlNode& node) {
        std::size_t count = node.ToElement() ? 1 : 0;
        for (const TiXmlNode* child = node.FirstChild(); child; child = child->NextSibling())
            count += elementsOf(*child);
        return count;
    }
};

const char* const HEAD = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";

// Each typo of a hand edit is refused with its line and column and what would mend it;
// what an XML reader reads whole loads whole.
TEST_F(DocumentCheckTest, HandEditTyposAreRefusedWithTheirPlaceOrLoadWhole) {
    // Columns count from 1. In `<Settings version="R&D" />` the '&' stands at column 21 but the
    // fault is expected at 23, where the closing quote comes instead of a ';'. For `&copy;` it is
    // column 20, the '&' itself, as there the whole reference is at fault.
    const struct {
        std::string text;
        const char* message;  // the start of the reason; null: the file loads, every element in it
        // Left out in the refused rows, where it is not looked at. The default initializer in a
        // struct filled with braces needs C++14.
        std::size_t elements = 0;
    } rows[] = {
        {"<Settings>\n    <Displays>\n        <Display id=\"1\">\n    </Displays>\n</Settings>\n",
         "line 4, column 5: </Display> expected to close <Display> opened at line 3, not </Displays>"},
        {"<Settings>\n    <User ipd=\"0.065\" hand=\"left>\n    </User>\n</Settings>\n",
         "line 3, column 5: '<' is not allowed here: a closing quote or '>' may be missing before it"},
        {"<Settings>\n    <User ipd=\"0.065\" hand=\"left\" ipd=\"0.07\" />\n</Settings>\n",
         "line 2, column 35: the attribute \"ipd\" appears a second time in one start tag (in the start tag of <User> begun at line 2)"},
        {"<Settings>\n    <User ipd=0.065 />\n</Settings>\n",
         "line 2, column 15: a value in quotes expected after '=', not '0'"},
        {"<Settings>\n    <User ipd=\"0.065\"hand=\"left\" />\n</Settings>\n",
         "line 2, column 22: a space expected between two attributes"},
        {"<Settings version=\"R&D\" />\n", "line 1, column 23: '&' starts a reference that ';' does not close"},
        {"<Settings version=\"&copy;\" />\n", "line 1, column 20: &copy; names no character"},
        {"<Settings>\n    <User ipd=\"0.065\" />\n", "line 3, column 1: the file ends before </Settings> closes <Settings> opened at line 1"},
        {"<Settings>\n    <User ipd=\"0.0", "line 2, column 5: the file ends inside the markup that begins here"},
        {"<Settings>\n    <!-- a comment -- with two dashes -->\n</Settings>\n",
         "line 2, column 22: \"--\" may not stand inside a comment"},
        {"paste\n<Settings />\n", "line 1, column 1: 'p' is not allowed before the root element"},
        {"<Settings />\n<Settings />\n", "line 2, column 1: a second root element <Settings> after the end of <Settings>"},
        {"<Settings />\ntrailing\n", "line 2, column 1: 't' after the end of the root element <Settings>"},
        {"<Settings>\n    <User ipd=\"0.065\" >\n    </user>\n</Settings>\n",
         "line 3, column 5: </User> expected to close <User> opened at line 2, not </user>"},
        {"<?xml version='1.0\" encoding=\"utf-8\" ?>\n<Settings />\n", "line 1, column 19: the XML declaration is malformed"},
        {"<?xml version=\"\" ?>\n<Settings />\n", "line 1, column 1: the XML declaration's version \"\" is none of XML's"},
        {"<Settings/>\n<?xml version=\"1.0\" ?>\n", "line 2, column 1: an XML declaration may stand only at the very start"},
        {"<Settings>\n    <User\x01 />\n</Settings>\n", "line 2, column 10: the control character U+0001 is not allowed here"},
        // What TinyXML reads other than it is.
        {"<!DOCTYPE Settings [ <!ENTITY v \"1\"> ]>\n<Settings version=\"&v;\" />\n",
         "line 1, column 20: the document type of <Settings> has an internal subset"},
        {"<!DOCTYPE Settings SYSTEM \"settings.dtd\">\n<Settings />\n",
         "line 1, column 27: the document type names an external definition"},
        {"<Settings>\n    <?tool a > b?>\n</Settings>\n", "line 2, column 5: the processing instruction <?tool?> holds '>'"},
        {"<?xml-stylesheet href=\"a.xsl\"?>\n<Settings />\n",
         "line 1, column 1: the processing instruction <?xml-stylesheet?> cannot be read"},
        {"<Settings>\n    <:User />\n</Settings>\n", "line 2, column 5: the element name \":User\" starts with ':'"},
        {"<Settings>\n    <User :ipd=\"1\" />\n</Settings>\n",
         "line 2, column 5: the attribute name \":ipd\" of <User> starts with ':', which cannot be read"},
        // Loads whole.
        {"<Settings version=\"a &gt; b\" log_dir='\"quoted\"'>\n    <User/><!-- c --><?tool b?>\n"
         "    <Note><![CDATA[ <raw> ]]></Note>\n</Settings>\n", nullptr, 3},
        {"<!DOCTYPE Settings>\n<Settings />\n", nullptr, 1},
        {"<?xml version=\"1.0\" standalone=\"yes\" ?>\n<!DOCTYPE Settings SYSTEM \"settings.dtd\">\n<Settings />\n", nullptr, 1},
        {"<Settings>\n    <User\n        ipd = \"0.065\"\n        hand='left' />\n</Settings   >\n", nullptr, 2},
    };
    for (const auto& row : rows) {
        TiXmlDocument document;
        SettingsError error;
        // Kept in a variable because the row decides below whether true or false is right.
        const bool loaded = load(row.text, document, error);
        if (!row.message) {
            EXPECT_TRUE(loaded) << row.text << error.getMessage();
            // A successful return alone would not show that content was dropped on the way. The
            // row with `<User/>` and `<Note>` expects 3: those two and the root.
            EXPECT_EQ(elementsOf(document), row.elements) << row.text;
            // The checks below are for refusals, and `row.message` is null here, which `rfind`
            // must not be given.
            continue;
        }
        EXPECT_FALSE(loaded) << row.text;
        EXPECT_EQ(error.getCause(), SettingsError::CAUSE_MALFORMED) << row.text;
        // `rfind` with position 0 can match only at the very start, so this is a test for a
        // prefix: the reason may go on after the expected words, but its place and opening must be
        // exact.
        EXPECT_EQ(std::string(error.getText()).rfind(row.message, 0), 0u) << row.text << "\n" << error.getText();
        // A refused load must leave no partial tree, even where the fault comes late, as in the
        // first row, whose first three lines are well-formed so far.
        EXPECT_EQ(document.FirstChild(), nullptr) << row.text;
    }
}

// The forms stored files take keep loading, with their values as they were.
TEST_F(DocumentCheckTest, WhatStoredFilesHoldKeepsLoading) {
    const struct {
        std::string text;
        // Compared byte for byte. The same `&#233;` is expected as the single byte E9 under
        // ISO-8859-1 but as the two bytes C3 A9 without a declaration, while raw bytes come
        // through untouched in both. One literal is split as "a\x01" "b\x1F" because a hex escape
        // would otherwise take the 'b' as a further digit.
        const char* version;  // the root's "version" as read
    } rows[] = {
        {std::string(HEAD) + "<Settings version=\"caf\xC3\xA9\" />\n", "caf\xC3\xA9"},
        {"\xEF\xBB\xBF" + std::string(HEAD) + "<Settings version=\"bom\" />\n", "bom"},
        {"\xEF\xBB\xBF<Settings version=\"bom, no declaration\" />\n", "bom, no declaration"},
        {"<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<Settings\r\n version=\"crlf\" />\r\n", "crlf"},
        // 8-bit text, read byte by byte whatever the declaration says.
        {std::string(HEAD) + "<Settings version=\"caf\xE9\" />\n", "caf\xE9"},
        {"<Settings version=\"caf\xE9\" />\n", "caf\xE9"},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\" ?>\n<Settings version=\"\x80 caf\xE9\" />\n", "\x80 caf\xE9"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<Settings version=\"caf\xC3\xA9 &#233;\" />\n", "caf\xC3\xA9 \xE9"},
        // Control characters, as older saves wrote them.
        {std::string(HEAD) + "<Settings version=\"a&#x01;b&#x1F;\" log_dir=\"&#2;\" />\n", "a\x01" "b\x1F"},
        {std::string(HEAD) + "<Settings version=\"\xE9\xC3\xC3 &#x01;\" />\n", "\xE9\xC3\xC3 \x01"},
        // Without a declaration, the text is UTF-8: references decode to UTF-8.
        {"<Settings version=\"caf&#233; &#x2013; &#x1F600;\" />\n", "caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x98\x80"},
    };
    for (const auto& row : rows) {
        TiXmlDocument document;
        SettingsError error;
        // An assertion, unlike the expectations in the other tables: the lines below read the
        // tree, so a row that fails to load ends the test.
        ASSERT_TRUE(load(row.text, document, error)) << row.text << "\n" << error.getMessage();
        // Looked up by name, which passes over the declaration that comes first in many of the
        // rows.
        const TiXmlElement* root = document.FirstChildElement("Settings");
        ASSERT_NE(root, nullptr) << row.text;
        EXPECT_STREQ(root->Attribute("version"), row.version) << row.text;
    }
}

// Where the character cannot be held, the file is refused rather than read changed.
TEST_F(DocumentCheckTest, ReferencesThatCannotBeReadAsTheyAreAreRefused) {
    // U+2013 does not fit in one byte, so it cannot stand in 8-bit text. The second row has no
    // declaration; its lone byte E9, which is not valid UTF-8, is what makes the file 8-bit and
    // the reference on the next line unreadable. NUL and the surrogate U+D800 are refused even in
    // a file declared as UTF-8.
    const struct {
        std::string text;
        const char* message;
    } rows[] = {
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<Settings version=\"&#x2013;\" />\n",
         "line 2, column 1: a character reference above U+00FF in a file of 8-bit text"},
        {"<Settings version=\"caf\xE9\">\n    <Note>&#x2013;</Note>\n</Settings>\n",
         "line 2, column 11: a character reference above U+00FF in a file of 8-bit text"},
        {std::string(HEAD) + "<Settings version=\"&#0;\" />\n", "line 2, column 20: the character reference names a character"},
        {std::string(HEAD) + "<Settings version=\"&#xD800;\" />\n", "line 2, column 20: the character reference names a character"},
    };
    for (const auto& row : rows) {
        TiXmlDocument document;
        SettingsError error;
        EXPECT_FALSE(load(row.text, document, error)) << row.text;
        EXPECT_EQ(std::string(error.getText()).rfind(row.message, 0), 0u) << row.text << "\n" << error.getText();
    }
}

// Nothing in a file without an element can be lost; one without anything is refused,
// so that the walk goes on to the next location.
TEST_F(DocumentCheckTest, AFileWithoutAnElementLoadsAndAnEmptyOneDoesNot) {
    // Each item is spelled out as a `std::string` because the loop deduces its list type from the
    // items, which must all have the same type.
    for (const std::string& text : {std::string(HEAD), std::string("<!-- to do -->\n"), HEAD + std::string("<?tool x?>\n")}) {
        TiXmlDocument document;
        SettingsError error;
        EXPECT_TRUE(load(text, document, error)) << text << error.getMessage();
        // Success therefore does not promise a root: a caller has to check for null before using
        // it.
        EXPECT_EQ(document.RootElement(), nullptr);
    }
    for (const std::string& text : {std::string(), std::string(" \r\n\t\n")}) {
        TiXmlDocument document;
        SettingsError error;
        EXPECT_FALSE(load(text, document, error));
        // Blanks and line breaks alone count as empty, with a cause of their own rather than the
        // one for malformed text.
        EXPECT_EQ(error.getCause(), SettingsError::CAUSE_EMPTY);
    }
}

// The root is level 1, so the deepest `<a>` is at level `depth` + 1. All is on one line, which
// lets the column tell the level: the k-th `<a>` starts at column 11 + 3 * (k - 1). For k = 256,
// the first one at level 257, that is 776.
std::string nested(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += "<a>";
    for (std::size_t i = 0; i < depth; ++i) text += "</a>";
    return "<Settings>" + text + "</Settings>";
}

// The names are numbered because a repeated one would be refused as a duplicate before the count
// mattered. `<a` starts at column 11, right after `<Settings>`.
std::string withAttributes(std::size_t count) {
    std::string text = "<Settings><a";
    for (std::size_t i = 0; i < count; ++i) text += " n" + std::to_string(i) + "=\"\"";
    return text + "/></Settings>";
}

// Elements of 64 attributes each, `count` different attribute names in all.
std::string withNames(std::size_t count) {
    // `count` must be at least 1, since the final "/>" closes an element that only the loop opens.
    std::string text = "<Settings>";
    for (std::size_t i = 0; i < count; ++i) text += (i % 64 ? " n" : (i ? "/>\n<a n" : "<a n")) + std::to_string(i) + "=\"\"";
    return text + "/></Settings>";
}

TEST_F(DocumentCheckTest, LimitsAreCountedFromTheElementsAsTheyAreRead) {
    // The rows stand on both sides of a limit. The far larger ones expect the same place as those
    // just over it, so the refusal has to come at the first element that goes too far.
    const struct {
        std::string text;
        const char* message;  // null: loads
    } rows[] = {
        {nested(MAX_ELEMENT_DEPTH - 1), nullptr},
        {nested(MAX_ELEMENT_DEPTH), "line 1, column 776: <a> is nested deeper than 256 levels"},
        {nested(100000), "line 1, column 776: <a> is nested deeper than 256 levels"},
        {withAttributes(MAX_ATTRIBUTES_PER_ELEMENT), nullptr},
        {withAttributes(MAX_ATTRIBUTES_PER_ELEMENT + 1), "line 1, column 11: <a> has more than 64 attributes"},
        {withAttributes(4096), "line 1, column 11: <a> has more than 64 attributes"},
        {withNames(MAX_DISTINCT_NAMES - 100), nullptr},
        {withNames(MAX_DISTINCT_NAMES + 100), "line 1024, column 1: more than 65536 different element and attribute names"},
    };
    for (const auto& row : rows) {
        TiXmlDocument document;
        SettingsError error;
        const bool loaded = load(row.text, document, error);
        // Only the start of the text is printed: the deepest row is about 700 KB long.
        EXPECT_EQ(loaded, row.message == nullptr) << row.text.substr(0, 40) << error.getMessage();
        if (!row.message) continue;
        // Depth, attributes and names share this one cause; only the text tells them apart.
        EXPECT_EQ(error.getCause(), SettingsError::CAUSE_TOO_MANY_ELEMENTS);
        EXPECT_EQ(std::string(error.getText()).rfind(row.message, 0), 0u) << error.getText();
    }
}

// A document whose file no load would read is not written: the file stays as it was.
TEST_F(DocumentCheckTest, ASaveThatWouldBreakALoadLimitWritesNothing) {
    putFile(file(), "<Settings version=\"old\" />\n");
    // Read back from the disk, to be compared after each refused save.
    const std::string before = readFile(file());
    // Builds a document with a `<Settings>` root and lets `fill` add to it. The root is linked
    // first, so the document owns it and whatever is hung below it. Returning by value is sound
    // because copying a TinyXML document clones its nodes.
    const auto document = [](const std::function<void(TiXmlElement&)>& fill) {
        TiXmlDocument made;
        TiXmlElement* root = new TiXmlElement("Settings");
        made.LinkEndChild(root);
        fill(*root);
        return made;
    };
    const struct {
        const char* what;
        TiXmlDocument document;
        const char* message;
    } rows[] = {
        {"a value over the size", document([](TiXmlElement& root) {
             root.SetAttribute("version", std::string(MAX_FILE_SIZE + 1, 'v'));
         }), "not written: the file would be larger than 64 MiB"},
        {"a value that its escaping takes over the size", document([](TiXmlElement& root) {
             // An apostrophe is written as `&apos;`, six bytes for one. A fifth of the limit,
             // about 12.8 MiB in memory, thus becomes about 76.8 MiB in the file, so measuring the
             // value alone would miss it.
             root.SetAttribute("version", std::string(MAX_FILE_SIZE / 5, '\''));
         }), "not written: the file would be larger than 64 MiB"},
        {"too many attributes", document([](TiXmlElement& root) {
             // `<=` gives one more than the limit. The names must differ, as setting an existing
             // attribute replaces its value.
             for (std::size_t i = 0; i <= MAX_ATTRIBUTES_PER_ELEMENT; ++i) root.SetAttribute("n" + std::to_string(i), "");
         }), "not written: <Settings> would have more than 64 attributes"},
        {"too many different names", document([](TiXmlElement& root) {
             for (std::size_t i = 0; i <= MAX_DISTINCT_NAMES; ++i) {
                 // Starts a new element after 64 attributes, so that the limit on names is reached
                 // and not the one on attributes. It also runs for i = 0, which gives `LastChild`
                 // below something to return.
                 if (i % 64 == 0) root.LinkEndChild(new TiXmlElement("a"));
                 root.LastChild()->ToElement()->SetAttribute("n" + std::to_string(i), "");
             }
         }), "not written: more than 65536 different element and attribute names"},
        {"nested too deep", document([](TiXmlElement& root) {
             TiXmlElement* at = &root;
             // `LinkEndChild` returns the linked node, so each step goes one level down. From the
             // root at level 1, 256 steps end at level 257.
             for (std::size_t i = 0; i < MAX_ELEMENT_DEPTH; ++i) at = at->LinkEndChild(new TiXmlElement("a"))->ToElement();
         }), "not written: elements would be nested deeper than 256 levels"},
    };
    for (const auto& row : rows) {
        SettingsError error;
        EXPECT_FALSE(saveDocument(row.document, file(), &error)) << row.what;
        EXPECT_EQ(error.getCause(), SettingsError::CAUSE_TOO_LARGE) << row.what;
        // The whole text is compared, not a prefix: a refused save has no line or column to name.
        EXPECT_STREQ(error.getText(), row.message) << row.what;
        EXPECT_EQ(readFile(file()), before) << row.what;
        // Nothing named after the file with a further suffix may be left beside it. The dot at the
        // end of the prefix keeps `Settings.xml` itself from matching.
        for (const std::string& name : test::listFolder(root))
            EXPECT_NE(name.rfind("Settings.xml.", 0), 0u) << row.what << ": " << name;
    }
    // Just within the size: written, and it loads.
    TiXmlDocument largest = document([](TiXmlElement& root) {
        // Escaped, this takes about 600 bytes less than the limit, which leaves room for the tags
        // and whatever else is written around the value.
        root.SetAttribute("version", std::string(MAX_FILE_SIZE / 6 - 100, '\''));
    });
    ASSERT_TRUE(saveDocument(largest, file()));
    TiXmlDocument again;
    // The counterpart of the refusals above: what the save lets through at the edge of the size,
    // the load must accept as well.
    EXPECT_TRUE(loadDocument(again, file()));
}

// Spaces that character references put at the ends of a text are not dropped only by the
// next load: the first save already writes what a second one writes.
TEST_F(DocumentCheckTest, TextsAreReadAsTheirSavedCopyReadsBack) {
    // References to a space are treated like typed spaces: dropped at the ends and merged inside,
    // so " a  b  " becomes "a b". References to a tab or a line break keep their characters, as
    // `<Keep>` shows.
    putFile(file(), "<Settings>\n<Note>&#32;a&#32;&#32;b &#x20;</Note><Keep>&#9;x&#10;</Keep></Settings>");
    Settings settings(file().c_str());
    ASSERT_TRUE(settings.load()) << settings.getLastError().getMessage();
    EXPECT_STREQ(settings.getDocument()->RootElement()->FirstChildElement("Note")->GetText(), "a b");
    EXPECT_STREQ(settings.getDocument()->RootElement()->FirstChildElement("Keep")->GetText(), "\tx\n");
    ASSERT_TRUE(settings.save());
    // Must be read before the second save, which writes to the same path.
    const std::string once = readFile(file());
    // A new object, so that the second save starts from what the file holds and not from the tree
    // the first one still has in memory.
    Settings again(file().c_str());
    ASSERT_TRUE(again.load());
    ASSERT_TRUE(again.save());
    EXPECT_EQ(readFile(file()), once);
}

}  // namespace
}  // namespace internal
}  // namespace tervox
