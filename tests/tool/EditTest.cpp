// edit: a copy in the user's editor (here a script that edits it as a person would),
// checked when the editor ends, refused and kept for another try, or merged into the file
// as it is then.
#include "ToolTest.h"

#include <sys/stat.h>

namespace tervox {
namespace test {

class Edit : public ToolTest {
protected:
    // An editor that replaces each `from` with its `to` in the file it is given, between
    // the shell commands `first` and `last`.
    void editor(const std::vector<std::pair<std::string, std::string>>& edits, const std::string& first = "",
                const std::string& last = "") {
        std::string script = "#!/bin/sh\n" + first + "\n";
        for (const auto& edit : edits) script += "sed -i 's|" + edit.first + "|" + edit.second + "|' \"$1\"\n";
        script += last + "\n";
        const std::string path = root + "/editor.sh";
        putFile(path, script);
        ::chmod(path.c_str(), 0755);
        visual_.emplace("VISUAL", path);
    }

    std::string file() const { return root + "/Settings.xml"; }

    void SetUp() override {
        ToolTest::SetUp();
        putFile(file(), readFile(TERVOX_TOOL_SAMPLE));
        tmp_.emplace("TMPDIR", root);
    }

    std::optional<ScopedEnv> visual_, tmp_;
};

TEST_F(Edit, WhatTheEditChangedIsMergedIntoTheFile) {
    editor({{"ipd=\"0.063000\"", "ipd=\"0.061000\""},
            {"<Display id=\"2\" name=\"Side monitor\">", "<Display id=\"2\" name=\"Side screen\">"},
            {"<Target name=\"Pointer\" id=\"2\"", "<Target name=\"Pointer\" id=\"7\""}});
    const ToolResult result = onFile(file(), {"edit"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "Saved " + file() + ".\n");
    EXPECT_EQ(onFile(file(), {"get", "user.ipd"}).out, "0.061\n");
    EXPECT_EQ(onFile(file(), {"get", "display.display[id=2].name"}).out, "Side screen\n");
    EXPECT_EQ(onFile(file(), {"get", "tracker.device[1].target[0].id"}).out, "7\n");
    for (const std::string& name : listFolder(root)) EXPECT_EQ(name.find("tervox-settings-"), std::string::npos) << name;
}

// A tool started by a program that ignores SIGCHLD (it is inherited) still sees its
// editor end, instead of waiting for it for ever. Perl stands for that program; timeout
// ends a run that hangs.
TEST_F(Edit, TheEditorsEndIsSeenWhereSIGCHLDIsIgnored) {
    editor({{"ipd=\"0.063000\"", "ipd=\"0.061000\""}});
    const ToolResult result = runProcess(
        {"timeout", "20", "perl", "-e", "$SIG{CHLD} = 'IGNORE'; exec @ARGV or exit 126", TERVOX_TOOL_PATH, "--file", file(), "edit"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(onFile(file(), {"get", "user.ipd"}).out, "0.061\n");
}

// Ctrl-C typed in the editor (vi takes it) reaches the whole foreground process group:
// the tool waits on and checks the edit when the editor ends. The editor script sends
// SIGINT to its group, which setsid keeps apart from the tests'.
TEST_F(Edit, ACtrlCInTheEditorLeavesTheToolWaitingForIt) {
    editor({{"ipd=\"0.063000\"", "ipd=\"0.061000\""}}, "trap '' INT QUIT\nkill -INT 0\nkill -QUIT 0");
    const ToolResult result = runProcess({"timeout", "20", "setsid", "-w", TERVOX_TOOL_PATH, "--file", file(), "edit"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(onFile(file(), {"get", "user.ipd"}).out, "0.061\n");
}

// Another program's save while the editor runs stays: only what the edit changed is
// merged in, under the file's lock.
TEST_F(Edit, AChangeMadeWhileTheEditorRunsStays) {
    const std::string other = TERVOX_TOOL_PATH + std::string(" --file '") + file() + "' set user.hand left";
    editor({{"ipd=\"0.063000\"", "ipd=\"0.061000\""}}, other);
    const ToolResult result = onFile(file(), {"edit"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(onFile(file(), {"get", "user.ipd"}).out, "0.061\n");
    EXPECT_EQ(onFile(file(), {"get", "user.hand"}).out, "left\n");
}

TEST_F(Edit, RecordsAddedAndRemovedInTheEditAreAddedAndRemoved) {
    const std::string wall = "<Display id=\"9\" name=\"Wall\"><Angle x=\"0\" y=\"0\" /><Offset x=\"0\" y=\"1\" z=\"-2\" />"
                             "<Size width=\"1.2\" height=\"0.7\" /></Display></Displays>";
    const std::string device = "<Device name=\"Wall tracker\"><Position x=\"1\" y=\"2\" z=\"3\" />"
                               "<Plugin platform=\"Win64\" release_name=\"wall64.dll\" />"
                               "<Target name=\"Wand\" id=\"4\" type=\"PRIMARY\" /></Device></Devices>";
    editor({{"</Displays>", wall}, {"<Display id=\"1\" name=\"Stereo desk display\">", "<Screen>"},
            {"primary_id=\"1\"", "primary_id=\"2\""}, {"</Devices>", device}},
           "",
           "sed -i '/<Screen>/,/<\\/Display>/d' \"$1\"");
    const ToolResult result = onFile(file(), {"edit"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(onFile(file(), {"get", "display.display[0].id"}).out, "2\n");
    EXPECT_EQ(onFile(file(), {"get", "display.display[id=9].offset"}).out, "(0, 1, -2)\n");
    EXPECT_EQ(onFile(file(), {"get", "display.display[id=9].size.width"}).out, "1.2\n");
    const std::string wallTracker = "tracker.device[name=\"Wall tracker\"]";
    EXPECT_EQ(onFile(file(), {"get", wallTracker + ".position"}).out, "(1, 2, 3)\n");
    EXPECT_EQ(onFile(file(), {"get", wallTracker + ".plugin[1].release_name"}).out, "wall64.dll\n");
    EXPECT_EQ(onFile(file(), {"get", wallTracker + ".plugin[0].platform"}).out, "none\n");
    EXPECT_EQ(onFile(file(), {"get", wallTracker + ".target[type=PRIMARY].name"}).out, "Wand\n");
    EXPECT_EQ(onFile(file(), {"get", wallTracker + ".target[0].id"}).out, "4\n");
}

// An edit that does not check is refused with the reason, the file left as it was, and
// the edit kept: edit --resume opens it again.
TEST_F(Edit, ARefusedEditIsKeptForAnotherTry) {
    struct Row {
        std::vector<std::pair<std::string, std::string>> edits;
        const char* said;
    };
    const std::vector<Row> rows = {
        {{{"<User ", "<User <"}}, "the edit does not load: "},
        {{{"ipd=\"0.063000\"", "ipd=\"64\""}}, "user.ipd: warning: 64 m is outside the plausible range"},
        {{{"hand=\"right\"", "hand=\"rigth\""}}, "user.hand: \"rigth\" is not one of left, right"},
        {{{"<ButtonMap ", "<ButonMap "}, {"</User>", "</User>"}}, "unknown element <ButonMap>"},
        {{{"exposure=\"8\"", "exposure=\"800\""}}, "800 is outside 1 to 480"},
    };
    const std::string before = readFile(file());
    for (const Row& row : rows) {
        editor(row.edits);
        const ToolResult result = onFile(file(), {"edit"});
        EXPECT_EQ(result.code, 1) << row.said;
        EXPECT_NE(result.err.find(row.said), std::string::npos) << result.err;
        EXPECT_EQ(readFile(file()), before) << row.said;
        const std::size_t kept = result.err.find("the edit is kept in ");
        ASSERT_NE(kept, std::string::npos) << result.err;
        const std::string edit = result.err.substr(kept + 20, result.err.find(':', kept + 20) - kept - 20);
        EXPECT_TRUE(fileExists(edit)) << edit;
        EXPECT_NE(result.err.find("edit --resume " + edit + " opens it again"), std::string::npos) << result.err;
    }
    // The kept edit of a value outside the plausible range, taken with --force.
    ToolResult refused;
    editor({{"ipd=\"0.063000\"", "ipd=\"0.09\""}});
    refused = onFile(file(), {"edit"});
    ASSERT_EQ(refused.code, 1) << refused.err;
    const std::size_t kept = refused.err.find("the edit is kept in ");
    const std::string edit = refused.err.substr(kept + 20, refused.err.find(':', kept + 20) - kept - 20);
    editor({});
    const ToolResult resumed = onFile(file(), {"edit", "--resume", edit, "--force"});
    ASSERT_EQ(resumed.code, 0) << resumed.err;
    EXPECT_EQ(onFile(file(), {"get", "user.ipd"}).out, "0.09\n");
    EXPECT_FALSE(fileExists(edit));
    EXPECT_EQ(onFile(file(), {"edit", "--resume", root + "/nothing.xml"}).code, 2);
}

TEST_F(Edit, NoChangeWritesNothingAndADryRunShowsTheChange) {
    editor({});
    const std::string before = readFile(file());
    const ToolResult same = onFile(file(), {"edit"});
    EXPECT_EQ(same.code, 0) << same.err;
    EXPECT_NE(same.err.find("the edit changes nothing; nothing written"), std::string::npos) << same.err;
    editor({{"ipd=\"0.063000\"", "ipd=\"0.061000\""}});
    const ToolResult dry = onFile(file(), {"edit", "--dry-run"});
    EXPECT_EQ(dry.code, 0) << dry.err;
    EXPECT_NE(dry.out.find("\nuser.ipd: 0.063 -> 0.061\n"), std::string::npos) << dry.out;
    EXPECT_EQ(readFile(file()), before);
    EXPECT_NE(dry.err.find("the edit is kept in "), std::string::npos) << dry.err;
    // An editor that fails leaves the file.
    editor({}, "exit 3");
    const ToolResult failed = onFile(file(), {"edit"});
    EXPECT_EQ(failed.code, 1);
    EXPECT_NE(failed.err.find("did not end well: it ended with exit status 3"), std::string::npos) << failed.err;
    EXPECT_EQ(readFile(file()), before);
}

}  // namespace test
}  // namespace tervox
