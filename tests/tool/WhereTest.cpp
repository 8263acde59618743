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
    // The checks below index up to out[5], so a shorter listing has to stop the test here.
    ASSERT_GE(out.size(), 6u) << result.out;
    EXPECT_EQ(out[1], "  explicit   not set");
    EXPECT_EQ(out[2], "* user       loads       " + userFile());
    // "loads" says that the file can be read, the star that a host takes it. Hence three lines say
    // "loads" and one has the star. The fallback line shows the same path as all_users.
    EXPECT_EQ(out[3], "  all_users  loads       " + allUsersFile());
    EXPECT_EQ(out[4], "  fallback   loads       " + allUsersFile());
    EXPECT_EQ(out[5], "A host loads " + userFile() + " (user).");
}

// A user file that loads hides the all-users file; where says so, and whether it still
// holds the same settings (a copy a host's walk made).
TEST_F(Where, SaysWhenTheUserFileHidesTheAllUsersFile) {
    place("full.xml", allUsersFile());
    place("full.xml", userFile());
    const ToolResult copy = runTool({"where"});
    ASSERT_EQ(copy.code, 0) << copy.err;
    std::string out = copy.out;
    // The message is wrapped over several lines; turning the breaks into blanks lets the sentence
    // match wherever they fall.
    for (char& c : out) c = c == '\n' ? ' ' : c;
    EXPECT_NE(out.find("It hides the all-users file " + allUsersFile() + ": a host never reads that while the user "
                       "file loads, so changes made there do not reach this user. The user file holds the same "
                       "settings as the all-users file: it is a copy of it."),
              std::string::npos) << copy.out;
    EXPECT_EQ(nlohmann::json::parse(runTool({"where", "--json"}).out)["same_as_all_users"], true);
    // Changes the user file alone, from 0.065 to 0.07, which is the 1 value counted below.
    ASSERT_EQ(runTool({"set", "user.ipd", "0.07"}).code, 0);
    const ToolResult changed = runTool({"where"});
    out = changed.out;
    for (char& c : out) c = c == '\n' ? ' ' : c;
    EXPECT_NE(out.find("The user file differs from it in 1 value or record (tervox-settings diff " + allUsersFile()),
              std::string::npos) << changed.out;
    const nlohmann::json json = nlohmann::json::parse(runTool({"where", "--json"}).out);
    EXPECT_EQ(json["hides_all_users"], true);
    // Hiding follows from the user file loading in front of an all-users file, sameness from their
    // contents, so the two answers part after the change.
    EXPECT_EQ(json["same_as_all_users"], false);
    // Without an all-users file, nothing is hidden.
    removeTree(allUsersDir + "/Tervox");
    EXPECT_EQ(runTool({"where"}).out.find("hides"), std::string::npos);
}

TEST_F(Where, ShowsWhyAFileDoesNotLoadAndWhichOneLoadsInstead) {
    place("parse-error.xml", userFile());
    place("full.xml", allUsersFile());
    const ToolResult result = runTool({"where"});
    ASSERT_EQ(result.code, 0) << result.err;
    // The line opens with two blanks instead of a star, and the reason is given with line and
    // column. A broken file is a finding of where, not a failure, so the exit code stays 0.
    EXPECT_NE(result.out.find("  user       unreadable  " + userFile() + "\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("line 4, column 5: '<' is not allowed here"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("in the start tag of <User> begun at line 3"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("* all_users  loads       " + allUsersFile()), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("copies it to the user location first"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("later changes of this file do not reach this user"), std::string::npos) << result.out;
}

TEST_F(Where, WithNoFileAnywhereSaysSo) {
    const ToolResult result = runTool({"where"});
    // where reports and changes nothing, so finding no file is a success here, while set ends with
    // 4 in the same situation.
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.out.find("  user       missing     " + userFile()), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("No location holds a settings file that loads"), std::string::npos) << result.out;
    // No location is chosen, so the star must not appear anywhere in the output.
    EXPECT_EQ(result.out.find('*'), std::string::npos) << result.out;
}

TEST_F(Where, JsonForScripts) {
    place("parse-error.xml", userFile());
    place("full.xml", allUsersFile());
    const ToolResult result = runTool({"where", "--json"});
    ASSERT_EQ(result.code, 0) << result.err;
    const nlohmann::json out = nlohmann::json::parse(result.out);
    ASSERT_EQ(out["locations"].size(), 4u) << result.out;
    // Braced pairs that begin with a string make a JSON object, not an array of arrays. The whole
    // object is compared, so an extra member would fail, and the path of an unset location has to
    // be null, not an empty text.
    EXPECT_EQ(out["locations"][0], nlohmann::json({{"location", "explicit"}, {"state", "not set"}, {"path", nullptr}}));
    EXPECT_EQ(out["locations"][1]["location"], "user");
    EXPECT_EQ(out["locations"][1]["state"], "unreadable");
    EXPECT_EQ(out["locations"][1]["path"], userFile());
    EXPECT_EQ(out["locations"][2]["state"], "loads");
    // loads gives the path and loads_location the name of its place; both pass over the unreadable
    // user file.
    EXPECT_EQ(out["loads"], allUsersFile());
    EXPECT_EQ(out["loads_location"], "all_users");
}

TEST_F(Where, AnExplicitFileComesFirst) {
    const std::string file = place("full.xml", root + "/mine.xml");
    place("full.xml", userFile());
    // Both files load, so the star shows that order decides: the file given with --file comes
    // before the user's.
    const ToolResult result = onFile(file, {"where"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.out.find("* explicit   loads       " + file), std::string::npos) << result.out;
}

}  // namespace test
}  // namespace tervox
