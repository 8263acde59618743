// A process killed while it saves in a tight loop: whenever it dies, the file is one
// whole save, the old one or the new one.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include <sys/stat.h>

#include "SaverFixture.h"

namespace {

class SettingsCrashTest : public tervox::test::SaverFixture {
protected:
    // Which file the path names now; every save puts a new one in place.
    ino_t inode() const {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }
};

TEST_F(SettingsCrashTest, KilledSavesLeaveOneWholeFile) {
    makeFile('O', "AB");
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delayMicroseconds(0, 20000);
    std::set<char> seen;
    std::set<std::string> strays;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int kills = 0;
    for (; kills < 50 && std::chrono::steady_clock::now() < deadline; ++kills) {
        const ino_t before = inode();
        const pid_t saver = startSaver("AB", static_cast<unsigned long>(kills), 0);
        ASSERT_GT(saver, 0);
        // Once the child has saved (the file is a new one), a kill falls at a random
        // moment of its later saves rather than while it starts.
        const auto started = std::chrono::steady_clock::now();
        while (inode() == before && std::chrono::steady_clock::now() - started < std::chrono::seconds(5))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(saver, SIGKILL);
        const int status = waitFor(saver);
        ASSERT_EQ(status, 128 + SIGKILL) << "kill " << kills << ": the saver stopped on its own";
        const char letter = letterInFile();
        ASSERT_NE(letter, 0) << "kill " << kills << ": the file is not one whole save";
        seen.insert(letter);
        // A kill between the creation of the temporary file and the rename leaves it.
        for (const std::string& name : strayNames()) {
            EXPECT_TRUE(name.rfind("Settings.xml.tmp-", 0) == 0 ||
                        name.rfind("Settings.xml.old-", 0) == 0)
                << name;
            strays.insert(name);
            ::unlink((root + "/" + name).c_str());
        }
    }
    EXPECT_GE(kills, 20);
    EXPECT_TRUE(seen.count('A') && seen.count('B')) << "the saver saved between the kills";
    RecordProperty("kills", kills);
    RecordProperty("leftovers", static_cast<int>(strays.size()));
}

}  // namespace
