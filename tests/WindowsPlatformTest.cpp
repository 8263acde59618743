// The Windows platform layer against the system itself: which module names the library,
// how the environment matches names, how folders are made and files replaced.
#include "platform/Platform.h"
#include "platform/FaultInjection.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cerrno>
#include <clocale>
#include <string>
#include <vector>

#include "TestUtil.h"

namespace platform = tervox::internal::platform;
using tervox::test::fileExists;
using tervox::test::listFolder;
using tervox::test::readFile;
using tervox::test::ScopedEnv;

namespace {

// Fixture for the tests that work on folders or the environment. They build their paths under
// `root`, which already holds "all", "home" and "user", so exact listings of `root` name these
// three beside the test's own file. Tests that need no folder use plain TEST under another suite
// name, because GoogleTest does not let one suite mix TEST and TEST_F.
class WindowsPlatformTest : public tervox::test::TempDirTest {};

// The system's own answer, used as the reference. A null module means the running program. The
// returned length leaves out the terminator, and a failed call returns 0, which gives an empty
// string.
std::string moduleFileName(HMODULE module) {
    char path[MAX_PATH + 1];
    const DWORD length = ::GetModuleFileNameA(module, path, sizeof path);
    return std::string(path, length);
}

// The DLL names itself, not the program that loaded it; linked in statically, the
// library is part of the program and names that.
TEST(WindowsPlatform, ModulePathIsTheModuleThatHoldsTheLibrary) {
    // Loading the DLL puts a second copy of the library into the process, beside the one linked
    // into this program, so the two can give different answers.
    const HMODULE dll = ::LoadLibraryA(tervox::test::SHARED_LIBRARY_FILE);
    ASSERT_NE(dll, nullptr) << ::GetLastError();
    using Function = const char* (*)();
    // GetProcAddress takes the exported name, here the mangled form of
    // `tervox::internal::PathUtil::getCurrentDllPath()`. Renaming the function, moving it to
    // another namespace or giving it parameters changes that string, and the lookup then returns
    // null.
    const auto dllPath = reinterpret_cast<Function>(reinterpret_cast<void*>(
        ::GetProcAddress(dll, "_ZN6tervox8internal8PathUtil17getCurrentDllPathEv")));
    ASSERT_NE(dllPath, nullptr);
    EXPECT_EQ(std::string(dllPath()), moduleFileName(dll));
    EXPECT_NE(std::string(dllPath()), moduleFileName(nullptr));
    EXPECT_TRUE(tervox::test::isAbsolutePath(dllPath())) << dllPath();

    // This direct call runs the copy linked into the program, so the expected name is the
    // program's, even while the DLL is loaded.
    char buffer[platform::MODULE_PATH_CAPACITY] = "unchanged";
    ASSERT_TRUE(platform::getModuleFileName(buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), moduleFileName(nullptr));

    // Too small for any full program path: even "C:\a.exe" has 8 characters and needs a ninth byte
    // for the terminator. A refusal must leave the caller's buffer untouched.
    char small[8] = "keep";
    EXPECT_FALSE(platform::getModuleFileName(small, sizeof small)) << "a cut path is refused";
    EXPECT_STREQ(small, "keep");
    ::FreeLibrary(dll);
}

TEST_F(WindowsPlatformTest, EnvironmentNamesIgnoreCase) {
    ScopedEnv variable("TERVOX_PROBE", "C:\\Probe");
    std::string value = "unchanged";
    for (const char* name : {"TERVOX_PROBE", "tervox_probe", "Tervox_Probe"}) {
        EXPECT_TRUE(platform::getEnvironment(name, value)) << name;
        EXPECT_EQ(value, "C:\\Probe") << name;
    }
    // Removing the lower-case spelling must also remove the variable set in upper case, since both
    // name one variable. The lookups that fail, for an unset, an empty and a null name, must all
    // leave `value` as it was.
    ScopedEnv unset("tervox_probe", std::nullopt);
    value = "unchanged";
    EXPECT_FALSE(platform::getEnvironment("TERVOX_PROBE", value));
    EXPECT_FALSE(platform::getEnvironment("", value));
    EXPECT_FALSE(platform::getEnvironment(nullptr, value));
    EXPECT_EQ(value, "unchanged");

    const std::string longValue(5000, 'x');  // far beyond a first guess of a buffer
    ScopedEnv big("TERVOX_PROBE", longValue);
    ASSERT_TRUE(platform::getEnvironment("tervox_probe", value));
    // Comparing the whole string also catches a length that is off by one. Windows counts the
    // terminator when it reports the size needed, but not when it reports the characters copied.
    EXPECT_EQ(value, longValue);
}

TEST_F(WindowsPlatformTest, FoldersAreMadeFromRelativeAndMixedPaths) {
    EXPECT_TRUE(platform::createFolders(root + "/mixed\\slashes/and\\more").ok());
    EXPECT_TRUE(fileExists(root + "\\mixed\\slashes\\and\\more"));

    // The current directory belongs to the whole process, so it is saved here and put back before
    // the result is checked. An assertion that returned early in between would leave later tests
    // running inside `root`.
    char previous[MAX_PATH + 1];
    ASSERT_NE(::GetCurrentDirectoryA(sizeof previous, previous), 0u);
    ASSERT_TRUE(::SetCurrentDirectoryA(root.c_str()));
    const bool relative = platform::createFolders("relative\\a\\b").ok();
    ::SetCurrentDirectoryA(previous);
    EXPECT_TRUE(relative);
    EXPECT_TRUE(fileExists(root + "\\relative\\a\\b"));

    EXPECT_TRUE(platform::createFolders(root).ok()) << "an existing folder";
    tervox::test::writeFile(root + "\\file", "x");
    EXPECT_FALSE(platform::createFolders(root + "\\file\\below").ok());
    EXPECT_FALSE(platform::createFolders("").ok());
}

// The cut is at the last separator of either kind, so "a/b\Settings.xml" gives "a/b". A root keeps
// its separator, because "C:" alone means the current folder of that drive and not "C:\". A bare
// file name gives ".".
TEST(WindowsPlatform, ParentFolderKnowsDrivesAndBothSeparators) {
    const struct {
        const char* path;
        const char* parent;
    } rows[] = {
        {"C:\\Users\\x\\Tervox\\Settings.xml", "C:\\Users\\x\\Tervox"},
        {"C:\\Settings.xml", "C:\\"},
        {"C:Settings.xml", "C:"},
        {"\\Settings.xml", "\\"},
        {"a/b\\Settings.xml", "a/b"},
        {"a\\b/Settings.xml", "a\\b"},
        {"Settings.xml", "."},
    };
    for (const auto& row : rows) EXPECT_EQ(platform::parentFolder(row.path), row.parent) << row.path;
}

TEST_F(WindowsPlatformTest, ReplaceWritesNewAndExistingFilesAndLeavesNoTemporaryFile) {
    const std::string path = root + "\\new\\folder\\Settings.xml";
    ASSERT_TRUE(platform::replaceFile(path, "first\n").ok());
    EXPECT_EQ(readFile(path), "first\n") << "no line-end translation";
    // The explicit length keeps the embedded zero: six letters, the zero, "\r" and "\n" make 9
    // bytes. Without it the string would end after "second".
    ASSERT_TRUE(platform::replaceFile(path, std::string("second\0\r\n", 9)).ok());
    EXPECT_EQ(readFile(path), std::string("second\0\r\n", 9));
    ASSERT_TRUE(platform::replaceFile(path, "").ok());
    EXPECT_EQ(readFile(path), "");
    EXPECT_EQ(listFolder(root + "\\new\\folder"), std::vector<std::string>{"Settings.xml"});

    EXPECT_FALSE(platform::replaceFile(root + "\\new", "x").ok()) << "a folder is never replaced";
    EXPECT_EQ(listFolder(root + "\\new"), std::vector<std::string>{"folder"});
    EXPECT_FALSE(platform::replaceFile("", "x").ok());
}

// A file that another program holds open without sharing cannot be replaced: the old
// file stays whole and the temporary file is removed.
TEST_F(WindowsPlatformTest, FailedReplaceKeepsTheOldFile) {
    const std::string path = root + "\\Settings.xml";
    tervox::test::writeFile(path, "old");
    // Share mode 0 refuses every other open of the file, for reading and deleting too. The handle
    // must therefore be closed before `readFile` looks at the content.
    const HANDLE held = ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const bool replaced = platform::replaceFile(path, "new").ok();
    ::CloseHandle(held);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(listFolder(root), (std::vector<std::string>{"Settings.xml", "all", "home", "user"}));
    EXPECT_TRUE(platform::replaceFile(path, "new").ok()) << "once the file is free again";
    EXPECT_EQ(readFile(path), "new");
}

// A file marked read-only is not replaced, and the reason says so.
TEST_F(WindowsPlatformTest, ReadOnlyFilesAreNotReplaced) {
    const std::string path = root + "\\Settings.xml";
    tervox::test::writeFile(path, "old");
    ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    const platform::Status status = platform::replaceFile(path, "new");
    EXPECT_EQ(status.code(), platform::StatusCode::READ_ONLY) << status.describe();
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(listFolder(root), (std::vector<std::string>{"Settings.xml", "all", "home", "user"}));
    // The attribute is cleared so that the same call can now succeed, which shows that it alone
    // caused the refusal.
    ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(platform::replaceFile(path, "new").ok());
}

// Records the calls of a replacement and fails the one numbered `failAt` (none: -1);
// writes are cut short, so that a file takes several.
struct Injector {
    // The hook is a plain function without a context pointer, so its state has to be static. It
    // outlives a test: clear `calls` and set `failAt` before each `setHook`.
    static std::vector<platform::fault::Call> calls;
    static long failAt;
    // The index is taken before the call is recorded, so counting starts at 0 and the failed call
    // is in the list too. A nonzero result is the error to report, and 0 lets the call go on, with
    // `size` as the hook left it.
    static int hook(platform::fault::Call call, std::size_t& size) {
        const long index = static_cast<long>(calls.size());
        calls.push_back(call);
        if (call == platform::fault::Call::WRITE && size > 16) size = 16;
        return index == failAt ? EIO : 0;
    }
};
std::vector<platform::fault::Call> Injector::calls;
long Injector::failAt = -1;

// Every call of the replacement of an old file, and of the writing of a new one in a
// missing folder, failed in turn: the result is false, the old file (or nothing) is
// there, no temporary file is left, and the next replacement succeeds.
TEST_F(WindowsPlatformTest, EveryFailedCallOfAReplacementLeavesTheOldState) {
    // At 16 bytes a write, 100 bytes take seven writes, six full ones and one of 4, so failures
    // also fall in the middle of the content.
    const std::string bytes(100, 'n');
    for (const bool existing : {true, false}) {
        // The number of calls is not known beforehand. Each round fails the next one, until
        // `failAt` reaches the number of calls recorded and the replacement runs through
        // undisturbed.
        for (long failAt = 0;; ++failAt) {
            // Each round has a folder of its own, such as "case-1-0", so nothing left by one round
            // can affect the listing of another.
            const std::string folder = root + "\\case-" + std::to_string(existing) + "-" +
                                       std::to_string(failAt);
            const std::string path = folder + "\\Settings.xml";
            if (existing) putFile(path, "old");
            Injector::calls.clear();
            Injector::failAt = failAt;
            platform::fault::setHook(&Injector::hook);
            const bool replaced = platform::replaceFile(path, bytes).ok();
            // The hook goes before the checks, since the replacement that follows a failure must
            // run without an injected error.
            platform::fault::setHook(nullptr);
            if (failAt >= static_cast<long>(Injector::calls.size())) {  // no call was failed
                EXPECT_TRUE(replaced) << failAt;
                // Guards against a hook that is never called: the loop would then end in its first
                // round, with a success that proves nothing.
                EXPECT_GT(failAt, 4) << "open, writes, flush, close, rename";
                break;
            }
            EXPECT_FALSE(replaced) << existing << " " << failAt;
            if (existing) EXPECT_EQ(readFile(path), "old") << failAt;
            else EXPECT_FALSE(fileExists(path)) << failAt;
            EXPECT_EQ(listFolder(folder),
                      existing ? std::vector<std::string>{"Settings.xml"} : std::vector<std::string>{})
                << existing << " " << failAt;
            EXPECT_TRUE(platform::replaceFile(path, bytes).ok()) << failAt;
            EXPECT_EQ(readFile(path), bytes) << failAt;
        }
    }
}

TEST_F(WindowsPlatformTest, FileKindsAndReading) {
    tervox::test::writeFile(root + "\\file", std::string("a\r\nb\0c", 6));
    EXPECT_EQ(platform::fileKind(root + "\\file"), platform::FileKind::REGULAR);
    EXPECT_EQ(platform::fileKind(root + "\\user"), platform::FileKind::OTHER);
    EXPECT_EQ(platform::fileKind(root + "\\missing"), platform::FileKind::MISSING);
    EXPECT_EQ(platform::fileKind("NUL"), platform::FileKind::OTHER) << "a device";

    std::string bytes;
    ASSERT_TRUE(platform::readFile(root + "\\file", 100, bytes).ok());
    EXPECT_EQ(bytes, std::string("a\r\nb\0c", 6)) << "read as stored";
    // The file has 6 bytes, so a limit of 5 is one too small, and the answer is an error rather
    // than the first 5 bytes.
    EXPECT_EQ(platform::readFile(root + "\\file", 5, bytes).code(), platform::StatusCode::TOO_LARGE);
    EXPECT_EQ(platform::readFile(root + "\\user", 100, bytes).code(), platform::StatusCode::NOT_REGULAR);
    EXPECT_EQ(platform::readFile("NUL", 100, bytes).code(), platform::StatusCode::NOT_REGULAR);
    EXPECT_EQ(platform::readFile(root + "\\missing", 100, bytes).code(), platform::StatusCode::NOT_FOUND);
}

TEST_F(WindowsPlatformTest, RenameNeverReplaces) {
    tervox::test::writeFile(root + "\\from", "from");
    tervox::test::writeFile(root + "\\taken", "taken");
    EXPECT_EQ(platform::renameNoReplace(root + "\\from", root + "\\taken").code(),
              platform::StatusCode::EXISTS);
    EXPECT_EQ(readFile(root + "\\taken"), "taken");
    EXPECT_EQ(platform::renameNoReplace(root + "\\missing", root + "\\elsewhere").code(),
              platform::StatusCode::NOT_FOUND);
    EXPECT_TRUE(platform::renameNoReplace(root + "\\from", root + "\\free").ok());
    EXPECT_EQ(readFile(root + "\\free"), "from");
    EXPECT_FALSE(fileExists(root + "\\from"));

    Injector::calls.clear();
    // Fails the first hooked call of the rename. The hook's EIO must come back as `IO`, with the
    // source file still in place.
    Injector::failAt = 0;
    platform::fault::setHook(&Injector::hook);
    const platform::Status renamed = platform::renameNoReplace(root + "\\free", root + "\\other");
    platform::fault::setHook(nullptr);
    EXPECT_EQ(renamed.code(), platform::StatusCode::IO) << "an injected failure";
    EXPECT_EQ(readFile(root + "\\free"), "from");
}

bool printLines(std::FILE* stream, const void*) {
    return std::fputs("one\ntwo\n", stream) >= 0;
}

// A stream in text mode would turn each "\n" into "\r\n" on Windows, giving 10 bytes in place of
// these 8.
TEST(WindowsPlatform, PrintedBytesAreKeptAsWritten) {
    std::string bytes;
    ASSERT_TRUE(platform::printToMemory(printLines, nullptr, bytes));
    EXPECT_EQ(bytes, "one\ntwo\n");
}

TEST(WindowsPlatform, NumbersIgnoreACommaLocale) {
    tervox::test::ScopedCommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma";
    const struct {
        const char* text;
        bool ok;
        double value;
    } rows[] = {{"1.5", true, 1.5}, {"1,5", true, 1.0}, {"-.25e1", true, -2.5}, {",5", false, 0}};
    for (const auto& row : rows) {
        double value = 0;
        EXPECT_EQ(platform::scanDouble(row.text, value), row.ok) << row.text;
        EXPECT_EQ(value, row.value) << row.text;
    }
    EXPECT_EQ(platform::formatFixed(-2.5), "-2.500000");
}

}  // namespace
