// Helpers shared by the tests: a scoped environment variable, a temporary folder that
// the location variables point into, and small file helpers. The few system calls they
// need have a POSIX and a Windows form, in `os` below.
#ifndef TERVOX_TESTS_TESTUTIL_H
#define TERVOX_TESTS_TESTUTIL_H

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>

#include <direct.h>
#include <process.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tervox {
namespace test {

// The folder separator of the paths the library composes, every character that
// separates folders in a path, and the file name of the shared library.
#if defined(_WIN32)
constexpr bool ON_WINDOWS = true;
inline const std::string SEP = "\\";
inline const char* const SEPARATORS = "/\\";
inline const char* const SHARED_LIBRARY_FILE = "libtervox-settings.dll";
#else
constexpr bool ON_WINDOWS = false;
inline const std::string SEP = "/";
inline const char* const SEPARATORS = "/";
inline const char* const SHARED_LIBRARY_FILE = "libtervox-settings.so";
#endif

// Sets TinyXML's white-space condensing for the lifetime of the object.
class ScopedCondense {
public:
    explicit ScopedCondense(bool condense) : old_(TiXmlBase::IsWhiteSpaceCondensed()) {
        TiXmlBase::SetCondenseWhiteSpace(condense);
    }
    ~ScopedCondense() { TiXmlBase::SetCondenseWhiteSpace(old_); }
    ScopedCondense(const ScopedCondense&) = delete;
    ScopedCondense& operator=(const ScopedCondense&) = delete;

private:
    bool old_;
};

// Whether `path` is absolute: "/..." here, "C:\..." or "\\server\..." on Windows.
inline bool isAbsolutePath(const std::string& path) {
    if (ON_WINDOWS)
        return (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
               path.rfind("\\\\", 0) == 0;
    return !path.empty() && path[0] == '/';
}

namespace os {

#if defined(_WIN32)
inline void setEnv(const std::string& name, const std::string& value) {
    ::_putenv_s(name.c_str(), value.c_str());
}
inline void unsetEnv(const std::string& name) { ::_putenv_s(name.c_str(), ""); }
inline bool exists(const std::string& path) {
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
inline bool isFolder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}
inline void makeFolder(const std::string& path) { ::_mkdir(path.c_str()); }
inline void removeFolder(const std::string& path) { ::RemoveDirectoryA(path.c_str()); }
inline void removeFile(const std::string& path) {
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileA(path.c_str());
}
inline std::vector<std::string> names(const std::string& path) {
    std::vector<std::string> found;
    WIN32_FIND_DATAA entry;
    const HANDLE search = ::FindFirstFileA((path + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return found;
    do found.push_back(entry.cFileName);
    while (::FindNextFileA(search, &entry));
    ::FindClose(search);
    return found;
}
// A new folder below the system's temporary folder.
inline std::string makeTemporaryFolder() {
    char base[MAX_PATH + 1];
    const DWORD length = ::GetTempPathA(sizeof base, base);
    if (length == 0 || length >= sizeof base) return std::string();
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string path = std::string(base) + "tervox-test-" +
                                 std::to_string(::_getpid()) + "-" + std::to_string(counter++);
        if (::_mkdir(path.c_str()) == 0) return path;
    }
    return std::string();
}
#else
inline void setEnv(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
}
inline void unsetEnv(const std::string& name) { ::unsetenv(name.c_str()); }
inline bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}
inline bool isFolder(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
inline void makeFolder(const std::string& path) { ::mkdir(path.c_str(), 0777); }
inline void removeFolder(const std::string& path) { ::rmdir(path.c_str()); }
inline void removeFile(const std::string& path) { ::unlink(path.c_str()); }
inline std::vector<std::string> names(const std::string& path) {
    std::vector<std::string> found;
    if (DIR* dir = ::opendir(path.c_str())) {
        while (dirent* entry = ::readdir(dir)) found.push_back(entry->d_name);
        ::closedir(dir);
    }
    return found;
}
inline std::string makeTemporaryFolder() {
    char pattern[] = "/tmp/tervox-test-XXXXXX";
    return ::mkdtemp(pattern) ? std::string(pattern) : std::string();
}
#endif

}  // namespace os

// Sets (or, with nullopt, unsets) an environment variable for the lifetime of the
// object, and restores its earlier value afterwards.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = std::string(old);
        if (value) os::setEnv(name_, *value);
        else os::unsetEnv(name_);
    }
    ~ScopedEnv() {
        if (old_) os::setEnv(name_, *old_);
        else os::unsetEnv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline bool fileExists(const std::string& path) { return os::exists(path); }

// Creates `path` and its missing parents; errors (a part that exists) are ignored.
inline void makeFolders(const std::string& path) {
    for (std::size_t end = path.find_first_of(SEPARATORS, 1); end != std::string::npos;
         end = path.find_first_of(SEPARATORS, end + 1))
        os::makeFolder(path.substr(0, end));
    if (!path.empty()) os::makeFolder(path);
}

// Names in a folder (not recursive), sorted, without "." and "..".
inline std::vector<std::string> listFolder(const std::string& path) {
    std::vector<std::string> names;
    for (std::string& name : os::names(path))
        if (name != "." && name != "..") names.push_back(std::move(name));
    std::sort(names.begin(), names.end());
    return names;
}

// listFolder without the write locks ("<file>.lock") that saves make beside a settings
// file and leave there.
inline std::vector<std::string> listFolderBesideLocks(const std::string& path) {
    std::vector<std::string> names = listFolder(path);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& name) {
                                   return name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0;
                               }),
                names.end());
    return names;
}

inline void removeTree(const std::string& path) {
    if (!os::exists(path)) return;
    if (os::isFolder(path)) {
        for (const std::string& name : listFolder(path)) removeTree(path + SEP + name);
        os::removeFolder(path);
    } else {
        os::removeFile(path);
    }
}

// A fixture that makes a temporary folder with "user", "all" and "home" below it, points
// UserProfile, AllUsersProfile and TERVOX_HOME at them (and the platform's own profile
// variables at nothing), and removes everything afterwards. Where the environment ignores
// the case of names (Windows), those are the same variables and stay set.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = os::makeTemporaryFolder();
        ASSERT_FALSE(root.empty());
        userDir = root + SEP + "user";
        allUsersDir = root + SEP + "all";
        homeDir = root + SEP + "home";
        makeFolders(userDir);
        makeFolders(allUsersDir);
        makeFolders(homeDir);
        env_.emplace_back(new ScopedEnv("UserProfile", userDir));
        env_.emplace_back(new ScopedEnv("AllUsersProfile", allUsersDir));
        env_.emplace_back(new ScopedEnv("TERVOX_HOME", homeDir));
#if !defined(_WIN32)
        for (const char* name : {"USERPROFILE", "ALLUSERSPROFILE", "userprofile", "allusersprofile"})
            env_.emplace_back(new ScopedEnv(name, std::nullopt));
#endif
        env_.emplace_back(new ScopedEnv("XDG_CONFIG_HOME", root + SEP + "xdg-home"));
        env_.emplace_back(new ScopedEnv("XDG_CONFIG_DIRS", root + SEP + "xdg-dirs"));
        env_.emplace_back(new ScopedEnv("HOME", root + SEP + "home-folder"));
    }
    void TearDown() override {
        env_.clear();
        removeTree(root);
    }

    // <folder>/Tervox/Settings.xml
    static std::string settingsPath(const std::string& folder) {
        return folder + SEP + "Tervox" + SEP + "Settings.xml";
    }
    std::string userFile() const { return settingsPath(userDir); }
    std::string allUsersFile() const { return settingsPath(allUsersDir); }

    // Writes `bytes` at `path`, creating its folder.
    static void putFile(const std::string& path, const std::string& bytes) {
        makeFolders(path.substr(0, path.find_last_of(SEPARATORS)));
        writeFile(path, bytes);
    }

    std::string root, userDir, allUsersDir, homeDir;

private:
    std::vector<std::unique_ptr<ScopedEnv>> env_;
};

// A document parsed from `text`; a parse error fails the calling test.
inline TiXmlDocument parsedDocument(const std::string& text) {
    TiXmlDocument document;
    document.Parse(text.c_str());
    EXPECT_FALSE(document.Error()) << document.ErrorDesc();
    return document;
}

// The path of a fixture file under tests/data.
inline std::string dataFile(const std::string& name) {
    return std::string(TERVOX_TEST_DATA_DIR) + "/" + name;
}

// Documents named after files in a temporary folder, so that save() writes there.
// "equal", or where two long texts first differ with a little of each from there: what
// gtest's comparison of two strings says, without its diff, which takes a minute over
// texts of a few megabytes.
inline std::string sameText(const std::string& a, const std::string& b) {
    if (a == b) return "equal";
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    return "first differ at byte " + std::to_string(at) + ": \"" + a.substr(at, 60) + "\" vs \"" +
           b.substr(at, 60) + "\"";
}

class SectionFileTest : public TempDirTest {
protected:
    // A document named `root/<name>`, loaded from a copy of the fixture file `name`.
    TiXmlDocument& loadFixture(const std::string& name) {
        const std::string path = root + "/" + name;
        writeFile(path, readFile(dataFile(name)));
        document.reset(new TiXmlDocument(path.c_str()));
        EXPECT_TRUE(document->LoadFile()) << name;
        return *document;
    }

    // A document named `root/Settings.xml` holding only the root element.
    TiXmlDocument& rootOnly() {
        document.reset(new TiXmlDocument((root + "/Settings.xml").c_str()));
        document->LinkEndChild(new TiXmlElement("Settings"));
        return *document;
    }

    std::string written() const { return readFile(document->Value()); }

    std::unique_ptr<TiXmlDocument> document;
};

// Switches the C locale of the process to one that writes decimals with a comma (German);
// restores "C" afterwards. `active()` is false when the system has no such locale (on
// Linux, scripts/install-deps test generates it: the C library reads its list of locales
// once per process, so a test cannot make one for itself).
class ScopedCommaLocale {
public:
    ScopedCommaLocale() {
#if defined(_WIN32)
        const char* const names[] = {"de-DE", "German_Germany.1252", "German"};
#else
        const char* const names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE"};
#endif
        for (const char* name : names) {
            if (std::setlocale(LC_ALL, name)) {
                active_ = true;
                break;
            }
        }
    }

    // Whether a missing locale is a failure rather than a reason to skip: in continuous
    // integration (CI set) on Linux, where the project's install step provides it.
    static bool required() {
#if defined(_WIN32)
        return false;
#else
        const char* ci = std::getenv("CI");
        return ci && *ci && std::string(ci) != "false" && std::string(ci) != "0";
#endif
    }
    ~ScopedCommaLocale() { std::setlocale(LC_ALL, "C"); }
    bool active() const { return active_; }
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

private:
    bool active_ = false;
};

}  // namespace test
}  // namespace tervox

#endif
