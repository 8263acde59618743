// A fixture for the tests that run saver child processes on one settings file: starting
// and reaping the children, and telling whether the file holds one whole save.
#ifndef TERVOX_TESTS_ROBUST_SAVERFIXTURE_H
#define TERVOX_TESTS_ROBUST_SAVERFIXTURE_H

#include <tervox/Settings.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "SaverDocument.h"
#include "TestUtil.h"

extern char** environ;

namespace tervox {
namespace test {

class SaverFixture : public TempDirTest {
protected:
    // The file the children save, first written with the version `initialLetter`, and the
    // whole file that a save of each letter of `letters` gives.
    void makeFile(char initialLetter, const std::string& letters) {
        path = root + "/Settings.xml";
        const std::string templateText =
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
            "<Settings version=\"\" log_dir=\"/logs\" calibration_file=\"/cal\">\n"
            "    <Foreign note=\"kept as it was\" />\n"
            "</Settings>\n";
        const std::string reference = root + "/reference.xml";
        for (char letter : letters + initialLetter) {
            putFile(reference, templateText);
            internal::Settings settings(reference.c_str());
            ASSERT_TRUE(settings.load());
            ASSERT_TRUE(settings.setVersion(std::string(SAVER_VERSION_LENGTH, letter).c_str()));
            ASSERT_TRUE(settings.save());
            wholeFiles[readFile(reference)] = letter;
        }
        ::unlink(reference.c_str());
        putFile(path, wholeFilesByLetter(initialLetter));
    }

    std::string wholeFilesByLetter(char letter) const {
        for (const auto& entry : wholeFiles)
            if (entry.second == letter) return entry.first;
        return std::string();
    }

    // The letter of the whole save the file holds, or 0 when it holds anything else (a
    // mix, a part, nothing); the file must also load.
    char letterInFile() const {
        const auto found = wholeFiles.find(readFile(path));
        if (found == wholeFiles.end()) return 0;
        if (!internal::Settings::isLoadableFile(path.c_str())) return 0;
        return found->second;
    }

    // Starts a saver child on the file (see Saver.cpp for the arguments).
    pid_t startSaver(const std::string& letters, unsigned long first, unsigned long rounds) {
        const std::string firstText = std::to_string(first);
        const std::string roundsText = std::to_string(rounds);
        std::vector<char*> argv = {const_cast<char*>(TERVOX_SAVER), const_cast<char*>(path.c_str()),
                                   const_cast<char*>(letters.c_str()),
                                   const_cast<char*>(firstText.c_str()),
                                   const_cast<char*>(roundsText.c_str()), nullptr};
        pid_t pid = -1;
        EXPECT_EQ(::posix_spawn(&pid, TERVOX_SAVER, nullptr, nullptr, argv.data(), environ), 0);
        return pid;
    }

    // Waits for the child: its exit status, or 128 plus the signal that ended it.
    static int waitFor(pid_t pid) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0) {
        }
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }

    // Names in the folder of the file besides the file itself.
    std::vector<std::string> strayNames() const {
        std::vector<std::string> names;
        for (const std::string& name : listFolderBesideLocks(root))
            if (name != "Settings.xml" && name != "user" && name != "all" && name != "home")
                names.push_back(name);
        return names;
    }

    std::string path;
    std::map<std::string, char> wholeFiles;  // whole file -> its version letter
};

}  // namespace test
}  // namespace tervox

#endif
