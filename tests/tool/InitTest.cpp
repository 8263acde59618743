// init: a new file with every section's defaults.
#include <nlohmann/json.hpp>

#include "ToolTest.h"

namespace tervox {
namespace test {

using Init = ToolTest;

// Runs init with and without an existing file and checks what it writes and when it refuses. With
// no file given, it writes to the user location, and the result must pass check and show the
// defaults. It stops with exit code 1 where it would overwrite a file or hide the all-users one,
// unless --force is given.
TEST_F(Init, WritesEverySectionsDefaultsAtTheUserLocation) {
    const ToolResult result = runTool({"init"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "Wrote the defaults to " + userFile() + ".\n");
    const std::string text = readFile(userFile());
    // rfind at position 0 tests that the text begins with the declaration and the root element.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Settings version=\"Unknown\"", 0), 0u) << text;
    for (const char* element : {"<Calibration ", "<ControlPanel>", "<Displays ", "<Tracker ", "<User "})
        EXPECT_NE(text.find(element), std::string::npos) << element << "\n" << text;
    const ToolResult check = runTool({"check"});
    EXPECT_EQ(check.code, 0) << check.out;
    const nlohmann::json json = nlohmann::json::parse(runTool({"show", "--json"}).out);
    EXPECT_EQ(json["user"]["ipd"], 0.06);
    EXPECT_EQ(json["calibration"]["glasses"]["exposure"], 25);
}

TEST_F(Init, RefusesToOverwriteWithoutForce) {
    const std::string file = place("full.xml", root + "/full.xml");
    const std::string before = readFile(file);
    const ToolResult refused = onFile(file, {"init"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, "tervox-settings: " + file + ": the file exists; --force overwrites it\n");
    // A refusal must leave the old bytes in place.
    EXPECT_EQ(readFile(file), before);

    const ToolResult forced = onFile(file, {"init", "--force"});
    EXPECT_EQ(forced.code, 0) << forced.err;
    // full.xml has left here, so right shows that the old values were replaced and not merged.
    EXPECT_EQ(onFile(file, {"get", "user.hand"}).out, "right\n");
}

TEST_F(Init, RefusesToHideTheFileAHostLoads) {
    place("full.xml", allUsersFile());
    const ToolResult refused = runTool({"init"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find(allUsersFile()), std::string::npos) << refused.err;
    // The refusal has to come before anything is created at the user location.
    EXPECT_FALSE(fileExists(userFile()));
    EXPECT_EQ(runTool({"init", "--force"}).code, 0);
    EXPECT_TRUE(fileExists(userFile()));
}

}  // namespace test
}  // namespace tervox
