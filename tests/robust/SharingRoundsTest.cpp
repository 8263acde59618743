// Two hosts change one file at the same time, round after round, each keeping its
// Settings object (or loading afresh each round); a third program reads meanwhile. No
// update may be lost: every value only ever goes forward in the file, every last value
// and every record is there at the end, and no save fails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <tervox/ControlPanelSettings.h>
#include <tervox/Settings.h>
#include <tervox/TrackerSettings.h>
#include <tervox/UserSettings.h>

#include "TestUtil.h"

extern char** environ;

namespace {

using namespace tervox::internal;

constexpr int ROUNDS = 300;

// One host's change and how far it has come in the file.
struct Change {
    const char* what;  // Sharer.cpp's <change>
    const char* tag;
};

// The round of `change` that the file at `path` shows: the value it sets, or for devices
// the number of that host's devices; -1 when the file does not load.
int roundInFile(Settings& settings, const Change& change) {
    auto* user = static_cast<UserSettings*>(settings.getSettings(SettingsBase::TYPE_USER));
    const std::string what = change.what;
    if (what == "ipd") return static_cast<int>(std::lround(user->getIpd() * 1000.0f));
    if (what == "scale") return static_cast<int>(std::lround(user->getDefaultWorldScale()));
    if (what == "button") {
        int map[UserSettings::MAX_NUM_BUTTONS];
        user->getButtonMap(map);
        return map[0];
    }
    if (what == "panel")
        return static_cast<ControlPanelSettings*>(settings.getSettings(SettingsBase::TYPE_CONTROL_PANEL))
            ->getSize().x;
    auto* tracker = static_cast<TrackerSettings*>(settings.getSettings(SettingsBase::TYPE_TRACKER));
    const std::string prefix = std::string(change.tag) + "-";
    int count = 0;
    for (unsigned int i = 0; i < tracker->getNumDevices(); ++i) {
        TrackerSettings::TrackerDeviceInfo device;
        tracker->getDeviceByIndex(i, device);
        if (std::string(device.getName()).rfind(prefix, 0) == 0) ++count;
    }
    return count;
}

struct Host {
    pid_t pid = -1;
    int out = -1;  // its standard output: the number of failed saves
};

Host startHost(const std::string& path, const Change& change, const char* mode) {
    Host host;
    int pipe[2];
    if (::pipe(pipe) != 0) return host;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
    ::posix_spawn_file_actions_addclose(&actions, pipe[0]);
    const std::string rounds = std::to_string(ROUNDS);
    std::vector<std::string> words = {TERVOX_SHARER, path, change.what, change.tag, rounds, mode};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    if (::posix_spawn(&host.pid, TERVOX_SHARER, &actions, nullptr, argv.data(), environ) != 0) host.pid = -1;
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    host.out = pipe[0];
    return host;
}

// Whether the host is still running (it is not reaped: finish() does that).
bool isRunning(const Host& host) {
    siginfo_t info = {};
    return ::waitid(P_PID, static_cast<id_t>(host.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

// Its exit status (-1 when it did not exit) and the failed saves it printed.
int finish(Host& host, int& failedSaves) {
    std::string text;
    char buffer[64];
    ssize_t got;
    while ((got = ::read(host.out, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    ::close(host.out);
    int status = 0;
    while (::waitpid(host.pid, &status, 0) < 0) {
    }
    failedSaves = text.empty() ? -1 : std::atoi(text.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct RoundsCase {
    const char* name;
    Change first;
    Change second;
};

void PrintTo(const RoundsCase& row, std::ostream* out) { *out << row.name; }

class SharingRoundsTest : public tervox::test::TempDirTest,
                          public ::testing::WithParamInterface<std::tuple<RoundsCase, const char*>> {};

TEST_P(SharingRoundsTest, NoUpdateIsLost) {
    const RoundsCase& row = std::get<0>(GetParam());
    const char* mode = std::get<1>(GetParam());
    const std::string path = root + "/Settings.xml";
    {
        // Every value a host counts up starts below its first round (the IPD's default,
        // 0.06, would read as round 60).
        Settings initial(path.c_str());
        ASSERT_TRUE(initial.save());
        static_cast<UserSettings*>(initial.getSettings(SettingsBase::TYPE_USER))->setIpd(0.0f);
        for (int type = 0; type < 5; ++type)
            ASSERT_TRUE(initial.getSettings(static_cast<SettingsBase::Type>(type))->save());
    }
    Host hosts[2] = {startHost(path, row.first, mode), startHost(path, row.second, mode)};
    ASSERT_GT(hosts[0].pid, 0);
    ASSERT_GT(hosts[1].pid, 0);

    // Read while they write: each host's value only goes forward.
    const Change changes[2] = {row.first, row.second};
    int seen[2] = {0, 0};
    int backwards = 0;
    int reads = 0;
    for (bool running = true; running; ++reads) {
        running = isRunning(hosts[0]) || isRunning(hosts[1]);
        Settings now(path.c_str());
        ASSERT_TRUE(now.load()) << "read " << reads << ": " << now.getLastError().getMessage();
        for (int h = 0; h < 2; ++h) {
            const int round = roundInFile(now, changes[h]);
            if (round < seen[h]) ++backwards;
            else seen[h] = round;
        }
        ::usleep(2000);  // leave the hosts the machine
    }
    int failedSaves[2] = {0, 0};
    EXPECT_EQ(finish(hosts[0], failedSaves[0]), 0) << row.name << ", " << mode;
    EXPECT_EQ(finish(hosts[1], failedSaves[1]), 0) << row.name << ", " << mode;
    EXPECT_EQ(failedSaves[0] + failedSaves[1], 0) << row.name << ", " << mode << ": saves returned false";
    EXPECT_EQ(backwards, 0) << row.name << ", " << mode << ": a reader saw an update undone";

    Settings last(path.c_str());
    ASSERT_TRUE(last.load());
    EXPECT_EQ(roundInFile(last, row.first), ROUNDS) << row.name << ", " << mode << ": the first host's last update";
    EXPECT_EQ(roundInFile(last, row.second), ROUNDS) << row.name << ", " << mode << ": the second host's last update";
    RecordProperty("reads", reads);
}

const RoundsCase CASES[] = {
    {"different sections", {"ipd", ""}, {"panel", ""}},
    {"different values of one section", {"ipd", ""}, {"button", ""}},
    {"different attributes of one element", {"ipd", ""}, {"scale", ""}},
    {"records added to one list", {"device", "first"}, {"device", "second"}},
};

INSTANTIATE_TEST_SUITE_P(Hosts, SharingRoundsTest,
                         ::testing::Combine(::testing::ValuesIn(CASES), ::testing::Values("keep", "fresh")),
                         [](const ::testing::TestParamInfo<SharingRoundsTest::ParamType>& info) {
                             std::string name = std::string(std::get<0>(info.param).name) + " " +
                                                std::get<1>(info.param);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
