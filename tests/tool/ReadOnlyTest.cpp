// The read-only commands write nothing anywhere, also where a host's walk would copy.
#include "ToolTest.h"

namespace tervox {
namespace test {

using ReadOnly = ToolTest;

TEST_F(ReadOnly, CommandsThatReadLeaveEveryFolderAsItWas) {
    const std::vector<std::vector<std::string>> commands = {
        {"where"}, {"show"}, {"show", "--json"}, {"get", "user.ipd"}, {"get", "nothing"}, {"keys"},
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
        removeTree(userDir + "/Tervox");
        removeTree(allUsersDir + "/Tervox");
        if (layout.userFixture) place(layout.userFixture, userFile());
        if (layout.allUsersFixture) place(layout.allUsersFixture, allUsersFile());
        const auto before = snapshot(root);
        for (const std::vector<std::string>& args : commands) {
            const ToolResult result = runTool(args);
            EXPECT_NE(result.code, 2) << layout.name << ": " << args[0] << result.err;
            EXPECT_EQ(snapshot(root), before) << layout.name << ": " << args[0];
        }
    }
}

TEST_F(ReadOnly, KeysListsEveryKeyWithItsTypeAndValues) {
    const ToolResult result = runTool({"keys"});
    ASSERT_EQ(result.code, 0);
    for (const char* expected : {"KEY ", "calibration.stylus.exposure       int     1 to 480\n",
                                 "calibration.stylus.algorithm      choice  KALMAN, HEURISTIC\n",
                                 "user.hand                         choice  left, right\n",
                                 "user.ipd                          float   any number\n",
                                 "tracker.tracking_server_hidden    bool    true, false\n"})
        EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;
    for (const std::string& line : lines(result.out)) EXPECT_LE(line.size(), 80u) << line;
    // Every key that set changes is one that show prints.
    const std::string file = place("full.xml", root + "/full.xml");
    const std::string shown = onFile(file, {"show"}).out;
    for (const std::string& line : lines(result.out)) {
        if (line.empty() || line.rfind("KEY", 0) == 0 || line.find("  ") == std::string::npos) continue;
        const std::string key = line.substr(0, line.find(' '));
        if (key.find('.') == std::string::npos && key != "version" && key != "log_dir" && key != "calibration_file")
            continue;
        EXPECT_NE(shown.find("\n" + key + " "), std::string::npos) << key;
    }
}

}  // namespace test
}  // namespace tervox
