// The read-only commands write nothing anywhere, also where a host's walk would copy.
#include "ToolTest.h"

namespace tervox {
namespace test {

using ReadOnly = ToolTest;

// Checks the commands that only report: that they leave the disk alone, and that keys describes
// the same keys that show prints. The first test names no file, so the tool looks in the user and
// all-users locations by itself, and a snapshot of everything under root is compared after each
// command. The second takes the output of keys as the reference and holds the lines of show and
// the reply to a misspelt key against it.
TEST_F(ReadOnly, CommandsThatReadLeaveEveryFolderAsItWas) {
    const std::vector<std::vector<std::string>> commands = {
        {"where"}, {"where", "--json"}, {"show"}, {"show", "--json"}, {"get", "user.ipd"}, {"get", "display.display[id=9]"},
        {"get", "--show-origin", "user"}, {"keys"}, {"describe", "user.ipd"}, {"describe", "tracker.device"},
        {"check"}, {"check", "--json"},
    };
    struct Layout {
        const char* name;
        const char* userFixture;      // null: no file
        const char* allUsersFixture;  // null: no file
    };
    // A file only at the all-users location, a broken user file before it, and no file.
    const std::vector<Layout> layouts = {
        {"all users only", nullptr, "full.xml"},
        {"broken user file", "parse-error.xml", "full.xml"},
        {"no file", nullptr, nullptr},
    };
    for (const Layout& layout : layouts) {
        // Both folders go before each layout, or a file of the layout before would still be found
        // where this one means to have none.
        removeTree(userDir + "/Tervox");
        removeTree(allUsersDir + "/Tervox");
        if (layout.userFixture) place(layout.userFixture, userFile());
        if (layout.allUsersFixture) place(layout.allUsersFixture, allUsersFile());
        // Taken after the fixtures are in place and once for all commands, so a leftover of one
        // command also fails the ones after it.
        const auto before = snapshot(root);
        for (const std::vector<std::string>& args : commands) {
            const ToolResult result = runTool(args);
            // Code 2 is what a misspelt key gives in the test below, so it would mean that the
            // command line itself was not understood. Other codes may occur, as a broken or absent
            // file can make a command fail.
            EXPECT_NE(result.code, 2) << layout.name << ": " << args[0] << result.err;
            EXPECT_EQ(snapshot(root), before) << layout.name << ": " << args[0];
        }
    }
}

TEST_F(ReadOnly, KeysListsEveryKeyWithItsTypeUnitAndValues) {
    const ToolResult result = runTool({"keys"});
    ASSERT_EQ(result.code, 0);
    // The line breaks and padding belong to the expected texts: a leading break ties a key to the
    // start of its line, and a closing one ties a value to the end.
    for (const char* expected : {"KEY ", "\ncalibration.stylus.exposure ", " int     ", " 1 to 480\n",
                                 "\nuser.ipd                         ", " float   m        any number\n",
                                 "\ndisplay.display[N].angle ", " vector  degrees  2 numbers\n",
                                 "\ncontrolpanel.size.x ", " int     pixels   any whole number\n",
                                 "\ncalibration.rate.milli_seconds ", " int     ms ",
                                 "\ntracker.device[N].target[N].rotation ", " matrix  ",
                                 "\ndisplay.edid[N].string ", "(read-only)\n"})
        EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;
    // Every key show prints is one of the patterns keys lists.
    const std::string file = place("full.xml", root + "/full.xml");
    for (const std::string& line : lines(onFile(file, {"show"}).out)) {
        if (line.empty() || line[0] == '#') continue;
        std::string pattern;
        // Turns a shown key into its pattern by writing [N] for each index: tracker.device[0].name
        // becomes tracker.device[N].name. At a bracket, i jumps to the closing one and the loop
        // then steps past it.
        for (std::size_t i = 0; i < line.find(' '); ++i) {
            if (line[i] == '[') {
                pattern += "[N]";
                i = line.find(']', i);
            } else {
                pattern += line[i];
            }
        }
        // The break before and the space after make it match a whole key, so user.ipd would not be
        // satisfied by a longer key that starts the same way.
        EXPECT_NE(result.out.find("\n" + pattern + " "), std::string::npos) << pattern;
    }
    const ToolResult user = runTool({"keys", "--json", "user.audio"});
    ASSERT_EQ(user.code, 0);
    EXPECT_EQ(user.out.find("user.ipd"), std::string::npos);
    EXPECT_NE(user.out.find("\"key\": \"user.audio.listening\""), std::string::npos) << user.out;
    // A record's index stands for any record; a key it does not have gets the one meant.
    const ToolResult targets = runTool({"keys", "tracker.device[0].target[2]"});
    ASSERT_EQ(targets.code, 0) << targets.err;
    EXPECT_NE(targets.out.find("\ntracker.device[N].target[N].type "), std::string::npos) << targets.out;
    EXPECT_EQ(targets.out.find("tracker.device[N].plugin"), std::string::npos) << targets.out;
    const ToolResult misspelt = runTool({"keys", "display.display[0].ofset"});
    EXPECT_EQ(misspelt.code, 2);
    EXPECT_NE(misspelt.err.find("unknown key display.display[0].ofset (did you mean display.display[0].offset?)"),
              std::string::npos) << misspelt.err;
}

}  // namespace test
}  // namespace tervox
