// Helpers shared by the tests: a scoped environment variable, a temporary folder that
// the location variables point into, and small file helpers.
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

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tervox {
namespace test {

// Sets (or, with nullopt, unsets) an environment variable for the lifetime of the
// object, and restores its earlier value afterwards.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = std::string(old);
        if (value) ::setenv(name_.c_str(), value->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
        else ::unsetenv(name_.c_str());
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

inline bool fileExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

inline void makeFolders(const std::string& path) {
    std::string partial;
    std::stringstream parts(path);
    std::string part;
    if (!path.empty() && path[0] == '/') partial = "/";
    while (std::getline(parts, part, '/')) {
        if (part.empty()) continue;
        partial += part;
        ::mkdir(partial.c_str(), 0777);
        partial += "/";
    }
}

// Names in a folder (not recursive), sorted, without "." and "..".
inline std::vector<std::string> listFolder(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(path.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline void removeTree(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        for (const std::string& name : listFolder(path)) removeTree(path + "/" + name);
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

// A fixture that makes a temporary folder with "user", "all" and "home" below it, points
// UserProfile, AllUsersProfile and TERVOX_HOME at them (and the platform's own profile
// variables at nothing), and removes everything afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tervox-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        userDir = root + "/user";
        allUsersDir = root + "/all";
        homeDir = root + "/home";
        makeFolders(userDir);
        makeFolders(allUsersDir);
        makeFolders(homeDir);
        env_.emplace_back(new ScopedEnv("UserProfile", userDir));
        env_.emplace_back(new ScopedEnv("AllUsersProfile", allUsersDir));
        env_.emplace_back(new ScopedEnv("TERVOX_HOME", homeDir));
        for (const char* name : {"USERPROFILE", "ALLUSERSPROFILE", "userprofile", "allusersprofile"})
            env_.emplace_back(new ScopedEnv(name, std::nullopt));
        env_.emplace_back(new ScopedEnv("XDG_CONFIG_HOME", root + "/xdg-home"));
        env_.emplace_back(new ScopedEnv("XDG_CONFIG_DIRS", root + "/xdg-dirs"));
        env_.emplace_back(new ScopedEnv("HOME", root + "/home-folder"));
    }
    void TearDown() override {
        env_.clear();
        removeTree(root);
    }

    // <folder>/Tervox/Settings.xml
    static std::string settingsPath(const std::string& folder) { return folder + "/Tervox/Settings.xml"; }
    std::string userFile() const { return settingsPath(userDir); }
    std::string allUsersFile() const { return settingsPath(allUsersDir); }

    // Writes `bytes` at `path`, creating its folder.
    static void putFile(const std::string& path, const std::string& bytes) {
        makeFolders(path.substr(0, path.rfind('/')));
        writeFile(path, bytes);
    }

    std::string root, userDir, allUsersDir, homeDir;

private:
    std::vector<std::unique_ptr<ScopedEnv>> env_;
};

// The path of a fixture file under tests/data.
inline std::string dataFile(const std::string& name) {
    return std::string(TERVOX_TEST_DATA_DIR) + "/" + name;
}

// Documents named after files in a temporary folder, so that save() writes there.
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

// Switches the C locale of the process to one that writes decimals with a comma (German),
// generating it with localedef when it is missing; restores "C" afterwards. `active()` is
// false when no such locale could be had.
class ScopedCommaLocale {
public:
    ScopedCommaLocale() {
        for (int attempt = 0; attempt < 2 && !active_; ++attempt) {
            for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
                if (std::setlocale(LC_ALL, name)) {
                    active_ = true;
                    break;
                }
            }
            if (!active_ && attempt == 0)
                (void)std::system("localedef -i de_DE -f UTF-8 de_DE.UTF-8 >/dev/null 2>&1");
        }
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
