// where: the locations in walk order and the one a host loads.
#include <nlohmann/json.hpp>

#include "ToolTest.h"

namespace tervox {
namespace test {

using Where = ToolTest;

TEST_F(Where, MarksTheUserFileThatAHostLoads) {
    place("full.xml", userFile());
    place("full.xml", allUsersFile());
    const ToolResult result = runTool({"where"});
    ASSERT_EQ(result.code, 0) << result.err;
    const std::vector<std::string> out = lines(result.out);
    ASSERT_GE(out.size(), 6u) << result.out;
    EXPECT_EQ(out[1], "  explicit   not set");
    EXPECT_EQ(out[2], "* user       loads       " + userFile());
    EXPECT_EQ(out[3], "  all_users  loads       " + allUsersFile());
    EXPECT_EQ(out[4], "  fallback   loads       " + allUsersFile());
    EXPECT_EQ(out[5], "A host loads " + userFile() + " (user).");
}

TEST_F(Where, ShowsWhyAFileDoesNotLoadAndWhichOneLoadsInstead) {
    place("parse-error.xml", userFile());
    place("full.xml", allUsersFile());
    const ToolResult result = runTool({"where"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.out.find("  user       unreadable  " + userFile() + "\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("line 4, column 5: '<' is not allowed here"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("in the start tag of <User> begun at line 3"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("* all_users  loads       " + allUsersFile()), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("copies it to the user location first"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("later changes of this file do not reach this user"), std::string::npos) << result.out;
}

TEST_F(Where, WithNoFileAnywhereSaysSo) {
    const ToolResult result = runTool({"where"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.out.find("  user       missing     " + userFile()), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("No location holds a settings file that loads"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find('*'), std::string::npos) << result.out;
}

TEST_F(Where, JsonForScripts) {
    place("parse-error.xml", userFile());
    place("full.xml", allUsersFile());
    const ToolResult result = runTool({"where", "--json"});
    ASSERT_EQ(result.code, 0) << result.err;
    const nlohmann::json out = nlohmann::json::parse(result.out);
    ASSERT_EQ(out["locations"].size(), 4u) << result.out;
    EXPECT_EQ(out["locations"][0], nlohmann::json({{"location", "explicit"}, {"state", "not set"}, {"path", nullptr}}));
    EXPECT_EQ(out["locations"][1]["location"], "user");
    EXPECT_EQ(out["locations"][1]["state"], "unreadable");
    EXPECT_EQ(out["locations"][1]["path"], userFile());
    EXPECT_EQ(out["locations"][2]["state"], "loads");
    EXPECT_EQ(out["loads"], allUsersFile());
    EXPECT_EQ(out["loads_location"], "all_users");
}

TEST_F(Where, AnExplicitFileComesFirst) {
    const std::string file = place("full.xml", root + "/mine.xml");
    place("full.xml", userFile());
    const ToolResult result = onFile(file, {"where"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.out.find("* explicit   loads       " + file), std::string::npos) << result.out;
}

}  // namespace test
}  // namespace tervox
