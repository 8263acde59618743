// Many runs of `tervox-settings set` at once, each of another key of one file, as a
// technician's script might start them: every one of them exits 0 and every value is in
// the file at the end.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <tervox/Settings.h>

#include "TestUtil.h"

extern char** environ;

namespace {

struct KeyValue {
    const char* key;
    const char* value;  // as set takes it and get prints it
};

const KeyValue KEYS[] = {
    {"version", "v2"},
    {"log_dir", "/var/log/t"},
    {"calibration_file", "/var/lib/t"},
    {"calibration.auto_recalibrate", "true"},
    {"calibration.client_pinging", "true"},
    {"calibration.rate.milli_seconds", "33"},
    {"calibration.stylus.algorithm", "HEURISTIC"},
    {"calibration.stylus.exposure", "8"},
    {"calibration.stylus.illumination", "2"},
    {"calibration.stylus.threshold", "190"},
    {"calibration.glasses.exposure", "26"},
    {"calibration.glasses.illumination", "14"},
    {"calibration.glasses.threshold", "199"},
    {"controlpanel.size.x", "800"},
    {"controlpanel.size.y", "600"},
    {"controlpanel.location.mode", "point"},
    {"controlpanel.location.x", "10"},
    {"controlpanel.location.y", "20"},
    {"display.primary_id", "2"},
    {"tracker.tracking_server_hidden", "true"},
    {"user.ipd", "0.063"},
    {"user.scale", "2"},
    {"user.hand", "left"},
    {"user.saw_tlc", "true"},
    {"user.stylus_led_enabled", "false"},
    {"user.stylus_motor_enabled", "false"},
    {"user.buttonmap.first", "2"},  // each differs from its default, within the plausible 0 to 2
    {"user.buttonmap.second", "0"},
    {"user.buttonmap.third", "1"},
    {"user.audio.output_device", "Desk speakers"},
    {"user.audio.listening", "speakers"},
    {"display.display[0].name", "Desk"},  // a field of a record, in place
};

pid_t startTool(const std::vector<std::string>& args, int out) {
    std::vector<std::string> words = {TERVOX_TOOL_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (out >= 0) ::posix_spawn_file_actions_adddup2(&actions, out, 1);
    pid_t pid = -1;
    if (::posix_spawn(&pid, TERVOX_TOOL_PATH, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    ::posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int exitStatus(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ConcurrentSetTest : public tervox::test::TempDirTest {};

TEST_F(ConcurrentSetTest, EverySetOfADifferentKeyLands) {
    ASSERT_EQ(sizeof KEYS / sizeof KEYS[0], 32u);
    const std::string path = root + "/Settings.xml";
    ASSERT_EQ(exitStatus(startTool({"--file", path, "init"}, -1)), 0);
    ASSERT_EQ(exitStatus(startTool({"--file", path, "add", "display.display", "1"}, -1)), 0);
    std::vector<pid_t> runs;
    for (const KeyValue& row : KEYS) runs.push_back(startTool({"--file", path, "set", row.key, row.value}, -1));
    int failed = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        ASSERT_GT(runs[i], 0);
        const int status = exitStatus(runs[i]);
        EXPECT_EQ(status, 0) << "set " << KEYS[i].key;
        if (status != 0) ++failed;
    }
    EXPECT_EQ(failed, 0);

    for (const KeyValue& row : KEYS) {
        const std::string out = root + "/got";
        std::FILE* file = std::fopen(out.c_str(), "w");
        ASSERT_NE(file, nullptr);
        const pid_t get = startTool({"--file", path, "get", row.key}, ::fileno(file));
        std::fclose(file);
        EXPECT_EQ(exitStatus(get), 0) << row.key;
        EXPECT_EQ(tervox::test::readFile(out), std::string(row.value) + "\n") << row.key;
    }
}

// Another program puts new versions of the file in place over and over (of two sizes,
// each renamed over it, as a save does) while `set` runs: each run reads one version
// whole, so every one of them goes through.
TEST_F(ConcurrentSetTest, ASetGoesThroughWhileTheFileIsReplacedOverAndOver) {
    const std::string path = root + "/Settings.xml";
    ASSERT_EQ(exitStatus(startTool({"--file", path, "init"}, -1)), 0);
    const std::string shorter = tervox::test::readFile(path);
    const std::string longer = shorter + "<!-- a version of another size -->\n";
    std::atomic<bool> stop{false};
    std::thread other([&] {
        const std::string next = path + ".other";
        for (unsigned round = 0; !stop; ++round) {
            putFile(next, round % 2 ? longer : shorter);
            ::rename(next.c_str(), path.c_str());
        }
    });
    int failed = 0;
    for (int round = 0; round < 30; ++round) {  // runs at once, as a script may start them
        std::vector<pid_t> runs;
        for (int run = 0; run < 8; ++run)
            runs.push_back(startTool({"--file", path, "set", "user.hand", run % 2 ? "left" : "right"}, -1));
        for (const pid_t run : runs)
            if (run <= 0 || exitStatus(run) != 0) ++failed;
    }
    stop = true;
    other.join();
    EXPECT_EQ(failed, 0);
}

}  // namespace
