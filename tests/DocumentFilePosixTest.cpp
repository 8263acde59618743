// The saving and loading of a document where it meets POSIX file kinds and limits:
// permissions, symbolic links, FIFOs and a write that runs out of room.
#include "file/DocumentFile.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cerrno>
#include <csignal>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestUtil.h"
#include "platform/FaultInjection.h"

using tervox::internal::loadDocument;
using tervox::internal::saveDocument;
using tervox::internal::SettingsError;
namespace fault = tervox::internal::platform::fault;
using tervox::test::fileExists;
using tervox::test::listFolder;
using tervox::test::readFile;

namespace {

// Expected listings of root name "all", "home" and "user" beside the test's own file, so the base
// fixture puts those there first. One name more would be a temporary file left behind.
class DocumentFilePosixTest : public tervox::test::TempDirTest {
protected:
    TiXmlDocument parsed(const std::string& text) { return tervox::test::parsedDocument(text); }
    // Since stat follows a symbolic link, the answer is the mode of its target. The mask 07777
    // drops the file type: 0100640 for a regular file becomes 0640.
    mode_t modeOf(const std::string& path) {
        struct stat st;
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    }
};

TEST_F(DocumentFilePosixTest, NewFilesGetPlainPermissionsAndOldOnesKeepTheirs) {
    TiXmlDocument document = parsed("<Settings />");
    // The umask belongs to the whole process, so it is put back after the save. Taking 027 from
    // 0666 leaves 0640; a temporary file left at the 0600 of mkstemp would fail the check.
    const mode_t old = ::umask(027);
    ASSERT_TRUE(saveDocument(document, root + "/new.xml"));
    ::umask(old);
    EXPECT_EQ(modeOf(root + "/new.xml"), 0640u);

    ::chmod((root + "/new.xml").c_str(), 0604);
    // From 0666 a umask would have to be as odd as 062 to give 0604, so finding that mode again
    // shows it was carried over from the old file.
    ASSERT_TRUE(saveDocument(document, root + "/new.xml"));
    EXPECT_EQ(modeOf(root + "/new.xml"), 0604u);
}

// A file the caller may not write is not replaced, although its folder is writable.
TEST_F(DocumentFilePosixTest, ReadOnlyFilesAreNotReplaced) {
    TiXmlDocument document = parsed("<Settings v=\"new\" />");
    // None of these modes has the owner's write bit 0200. The execute bits of 0555 must not pass
    // for a right to write.
    for (mode_t mode : {0444, 0400, 0555}) {
        const std::string path = root + "/read-only.xml";
        putFile(path, "<Settings v=\"old\" />");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        SettingsError error;
        EXPECT_FALSE(saveDocument(document, path, &error)) << std::oct << mode;
        EXPECT_EQ(error.getCause(), SettingsError::CAUSE_READ_ONLY) << error.getMessage();
        EXPECT_EQ(readFile(path), "<Settings v=\"old\" />") << std::oct << mode;
        EXPECT_EQ(modeOf(path), mode);
        EXPECT_EQ(listFolder(root), (std::vector<std::string>{"all", "home", "read-only.xml", "user"}));
        ::chmod(path.c_str(), 0644);
        ::unlink(path.c_str());
    }
}

// A save by root (a technician's sudo) of a file a user owns keeps it the user's; where
// the owner cannot be kept, the file is not replaced.
TEST_F(DocumentFilePosixTest, ASaveKeepsTheOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user takes root";
    const uid_t user = 65534;  // nobody
    const gid_t group = 65534;
    const std::string path = root + "/theirs.xml";
    putFile(path, "<Settings v=\"old\" />");
    ASSERT_EQ(::chown(path.c_str(), user, group), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    TiXmlDocument document = parsed("<Settings v=\"new\" />");
    // What root creates belongs to root, so user and group 65534 are found afterwards only if the
    // save keeps the old file's owner.
    ASSERT_TRUE(saveDocument(document, path));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, user);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(readFile(path), "<Settings v=\"new\" />\n");

    // The hook's result is the errno to fail with, and 0 lets a call go ahead. Here only the
    // change of owner fails, with EPERM, whichever user runs the save.
    fault::setHook([](fault::Call call, std::size_t&) { return call == fault::Call::FCHOWN ? EPERM : 0; });
    SettingsError error;
    TiXmlDocument later = parsed("<Settings v=\"later\" />");
    EXPECT_FALSE(saveDocument(later, path, &error));
    fault::setHook(nullptr);
    EXPECT_EQ(error.getCause(), SettingsError::CAUSE_OWNER) << error.getMessage();
    EXPECT_EQ(readFile(path), "<Settings v=\"new\" />\n") << "the old file stays";
    EXPECT_EQ(listFolder(root), (std::vector<std::string>{"all", "home", "theirs.xml", "user"}));
}

TEST_F(DocumentFilePosixTest, SymbolicLinksToFilesStayLinks) {
    TiXmlDocument document = parsed("<Settings v=\"new\" />");
    putFile(root + "/real/target.xml", "<Settings v=\"old\" />");
    ASSERT_EQ(::symlink((root + "/real/target.xml").c_str(), (root + "/link.xml").c_str()), 0);
    ASSERT_TRUE(saveDocument(document, root + "/link.xml"));
    struct stat st;
    // Renaming a new file over the link's own path would turn the link into a regular file. lstat
    // looks at the link itself, where stat would report the target.
    ASSERT_EQ(::lstat((root + "/link.xml").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readFile(root + "/real/target.xml"), "<Settings v=\"new\" />\n");
    EXPECT_EQ(listFolder(root + "/real"), std::vector<std::string>{"target.xml"});
}

TEST_F(DocumentFilePosixTest, NeverWritesThroughAnythingButARegularFile) {
    TiXmlDocument document = parsed("<Settings />");
    tervox::test::makeFolders(root + "/folder");
    ASSERT_EQ(::symlink((root + "/folder").c_str(), (root + "/to-folder").c_str()), 0);
    ASSERT_EQ(::symlink((root + "/nowhere").c_str(), (root + "/dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo((root + "/fifo").c_str(), 0600), 0);
    // Opening a FIFO for writing can wait for a reader without end, so a save that opened it
    // plainly would hang here instead of failing.
    for (const char* name : {"/folder", "/to-folder", "/dangling", "/fifo"})
        EXPECT_FALSE(saveDocument(document, root + name)) << name;
    // An open with O_CREAT follows a dangling link and creates its target, which this rules out.
    EXPECT_FALSE(fileExists(root + "/nowhere"));
    EXPECT_FALSE(saveDocument(document, ""));
}

// A write that runs out of room (a full disk, here the file-size limit) reports false and
// leaves the old file whole; no temporary file is left behind.
TEST_F(DocumentFilePosixTest, FailedWriteKeepsTheOldFile) {
    const std::string path = root + "/Settings.xml";
    putFile(path, "<Settings old=\"1\" />\n");
    // The 2000 items come to about 40 KB, ten times the limit of 4096 bytes set below, so the
    // write fails partway through.
    std::string big = "<Settings>";
    for (int i = 0; i < 2000; ++i) big += "<Item value=\"" + std::to_string(i) + "\" />";
    big += "</Settings>";
    TiXmlDocument document = parsed(big);

    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Only the soft limit goes down. With the hard limit unchanged, an ordinary process may raise
    // the soft one again.
    small.rlim_cur = 4096;
    // Passing the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // write fails with EFBIG and the save can report it.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    tervox::internal::SettingsError error;
    // The result is kept and checked later, so that the limit and the signal handler are back in
    // place before the checks below write their output or read files.
    const bool written = saveDocument(document, path, &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_EQ(error.getCause(), tervox::internal::SettingsError::CAUSE_TOO_LARGE) << error.getMessage();
    EXPECT_EQ(readFile(path), "<Settings old=\"1\" />\n");
    EXPECT_EQ(listFolder(root), (std::vector<std::string>{"Settings.xml", "all", "home", "user"}));
    EXPECT_TRUE(saveDocument(document, path)) << "the next save succeeds";
}

// A plain open of a FIFO for reading waits for a writer, and there is none here: a regression
// would show as a test that hangs.
TEST_F(DocumentFilePosixTest, LoadNeverBlocksOnAFifo) {
    ASSERT_EQ(::mkfifo((root + "/fifo").c_str(), 0600), 0);
    TiXmlDocument document;
    tervox::internal::SettingsError error;
    EXPECT_FALSE(loadDocument(document, root + "/fifo", &error));
    EXPECT_EQ(error.getCause(), tervox::internal::SettingsError::CAUSE_NOT_A_FILE);
    // The document carries the error too, so a caller that looks only at TinyXML's own flag also
    // sees the failure.
    EXPECT_TRUE(document.Error());
}

}  // namespace
