#include "document/DocumentFile.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <csignal>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestUtil.h"

using tervox::internal::loadDocument;
using tervox::internal::saveDocument;
using tervox::test::fileExists;
using tervox::test::listFolder;
using tervox::test::readFile;

namespace {

class DocumentFileTest : public tervox::test::TempDirTest {
protected:
    TiXmlDocument parsed(const std::string& text) {
        TiXmlDocument document;
        document.Parse(text.c_str());
        EXPECT_FALSE(document.Error()) << document.ErrorDesc();
        return document;
    }
    mode_t modeOf(const std::string& path) {
        struct stat st;
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    }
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
    ASSERT_TRUE(document.SaveFile(root + "/theirs.xml"));
    EXPECT_EQ(readFile(root + "/ours.xml"), readFile(root + "/theirs.xml"));
    EXPECT_EQ(readFile(root + "/ours.xml").rfind("\xEF\xBB\xBF", 0), 0u);
}

TEST_F(DocumentFileTest, NewFilesGetPlainPermissionsAndOldOnesKeepTheirs) {
    TiXmlDocument document = parsed("<Settings />");
    const mode_t old = ::umask(027);
    ASSERT_TRUE(saveDocument(document, root + "/new.xml"));
    ::umask(old);
    EXPECT_EQ(modeOf(root + "/new.xml"), 0640u);

    ::chmod((root + "/new.xml").c_str(), 0604);
    ASSERT_TRUE(saveDocument(document, root + "/new.xml"));
    EXPECT_EQ(modeOf(root + "/new.xml"), 0604u);
}

TEST_F(DocumentFileTest, MissingFoldersAreCreated) {
    TiXmlDocument document = parsed("<Settings />");
    ASSERT_TRUE(saveDocument(document, root + "/a/b/c/Settings.xml"));
    EXPECT_EQ(readFile(root + "/a/b/c/Settings.xml"), "<Settings />\n");
}

TEST_F(DocumentFileTest, SymbolicLinksToFilesStayLinks) {
    TiXmlDocument document = parsed("<Settings v=\"new\" />");
    putFile(root + "/real/target.xml", "<Settings v=\"old\" />");
    ASSERT_EQ(::symlink((root + "/real/target.xml").c_str(), (root + "/link.xml").c_str()), 0);
    ASSERT_TRUE(saveDocument(document, root + "/link.xml"));
    struct stat st;
    ASSERT_EQ(::lstat((root + "/link.xml").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readFile(root + "/real/target.xml"), "<Settings v=\"new\" />\n");
    EXPECT_EQ(listFolder(root + "/real"), std::vector<std::string>{"target.xml"});
}

TEST_F(DocumentFileTest, NeverWritesThroughAnythingButARegularFile) {
    TiXmlDocument document = parsed("<Settings />");
    tervox::test::makeFolders(root + "/folder");
    ASSERT_EQ(::symlink((root + "/folder").c_str(), (root + "/to-folder").c_str()), 0);
    ASSERT_EQ(::symlink((root + "/nowhere").c_str(), (root + "/dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo((root + "/fifo").c_str(), 0600), 0);
    for (const char* name : {"/folder", "/to-folder", "/dangling", "/fifo"})
        EXPECT_FALSE(saveDocument(document, root + name)) << name;
    EXPECT_FALSE(fileExists(root + "/nowhere"));
    EXPECT_FALSE(saveDocument(document, ""));
}

// A write that runs out of room (a full disk, here the file-size limit) reports false and
// leaves the old file whole; no temporary file is left behind.
TEST_F(DocumentFileTest, FailedWriteKeepsTheOldFile) {
    const std::string path = root + "/Settings.xml";
    putFile(path, "<Settings old=\"1\" />\n");
    std::string big = "<Settings>";
    for (int i = 0; i < 2000; ++i) big += "<Item value=\"" + std::to_string(i) + "\" />";
    big += "</Settings>";
    TiXmlDocument document = parsed(big);

    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = saveDocument(document, path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(path), "<Settings old=\"1\" />\n");
    EXPECT_EQ(listFolder(root), (std::vector<std::string>{"Settings.xml", "all", "home", "user"}));
    EXPECT_TRUE(saveDocument(document, path)) << "the next save succeeds";
}

TEST_F(DocumentFileTest, LoadRefusesWhatIsNotASettingsFile) {
    ASSERT_EQ(::mkfifo((root + "/fifo").c_str(), 0600), 0);  // must not block
    putFile(root + "/empty", "");
    putFile(root + "/garbage", "\x01\x02 garbage");
    putFile(root + "/nul", std::string("\0<Settings />", 13));
    putFile(root + "/big", "");
    ASSERT_EQ(::truncate((root + "/big").c_str(), 65 * 1024 * 1024), 0);
    for (const char* name : {"/fifo", "/empty", "/garbage", "/nul", "/big", "/missing", ""}) {
        TiXmlDocument document;
        std::string reason;
        EXPECT_FALSE(loadDocument(document, root + name, &reason)) << name;
        EXPECT_FALSE(reason.empty()) << name;
        EXPECT_TRUE(document.Error()) << name;
        EXPECT_EQ(document.FirstChild(), nullptr) << name;
    }
    TiXmlDocument folder;
    EXPECT_FALSE(loadDocument(folder, root));
}

TEST_F(DocumentFileTest, LoadNormalisesLineEndsAsTinyXmlDoes) {
    putFile(root + "/crlf.xml", "<Settings>\r\n<A>one\rtwo\r\nthree</A>\r\n</Settings>\0ignored");
    TiXmlDocument document;
    ASSERT_TRUE(loadDocument(document, root + "/crlf.xml"));
    TiXmlDocument reference;
    ASSERT_TRUE(reference.LoadFile(root + "/crlf.xml"));
    TiXmlPrinter ours, theirs;
    document.Accept(&ours);
    reference.Accept(&theirs);
    EXPECT_EQ(ours.Str(), theirs.Str());
    EXPECT_STREQ(document.FirstChildElement()->FirstChildElement("A")->GetText(), "one two three") << "white space condensed";
}

}  // namespace
