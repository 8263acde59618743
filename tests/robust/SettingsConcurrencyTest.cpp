// Two processes saving one file at the same time: readers only ever see whole saves, and
// the last save wins.
#include <gtest/gtest.h>

#include "SaverFixture.h"

namespace {

class SettingsConcurrencyTest : public tervox::test::SaverFixture {};

TEST_F(SettingsConcurrencyTest, TwoProcessesSavingOneFileNeverTearIt) {
    makeFile('O', "ABCD");
    const unsigned long rounds = 150;
    const pid_t first = startSaver("AB", 0, rounds);   // ends on B
    const pid_t second = startSaver("CD", 1, rounds);  // ends on C
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);

    // Read while they write, until both have finished.
    int reads = 0;
    int firstStatus = -1;
    int secondStatus = -1;
    while (firstStatus < 0 || secondStatus < 0) {
        ASSERT_NE(letterInFile(), 0) << "read " << reads << ": the file is not one whole save";
        ++reads;
        int status = 0;
        if (firstStatus < 0 && ::waitpid(first, &status, WNOHANG) == first)
            firstStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (secondStatus < 0 && ::waitpid(second, &status, WNOHANG) == second)
            secondStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    EXPECT_EQ(firstStatus, 0) << "every save of the first process succeeded";
    EXPECT_EQ(secondStatus, 0) << "every save of the second process succeeded";
    const char last = letterInFile();
    EXPECT_TRUE(last == 'B' || last == 'C') << "the file holds a last save, not " << last;
    EXPECT_TRUE(strayNames().empty()) << strayNames().front();
    RecordProperty("reads", reads);
}

}  // namespace
