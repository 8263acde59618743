// What the sharing tests have in common: a settings file in a temporary folder and the
// other program (SharingChild.cpp) that works on it.
#ifndef TERVOX_TESTS_SHARING_SHARINGTEST_H
#define TERVOX_TESTS_SHARING_SHARINGTEST_H

#include <memory>
#include <string>

#include "ChildProcess.h"
#include "TestUtil.h"
#include "platform/Platform.h"

namespace tervox {
namespace test {

class SharingTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        path = root + SEP + "Settings.xml";
        writeFile(path, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                        "<Settings version=\"1\">\n    <User ipd=\"0.060000\" />\n</Settings>\n");
    }

    // The other program, on the settings file.
    std::unique_ptr<ChildProcess> startChild(const std::string& mode, const std::string& argument) {
        return std::unique_ptr<ChildProcess>(new ChildProcess(TERVOX_SHARING_CHILD, {mode, path, argument}));
    }

    // Waits (up to a minute) until `file` exists; false when it never did.
    static bool waitForFile(const std::string& file) {
        for (int i = 0; i < 6000; ++i) {
            if (fileExists(file)) return true;
            internal::platform::sleepMilliseconds(10);
        }
        return false;
    }

    std::string path;
};

}  // namespace test
}  // namespace tervox

#endif
