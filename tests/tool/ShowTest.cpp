// show: every value as the library reads it, human and JSON.
#include <nlohmann/json.hpp>

#include "ToolTest.h"

namespace tervox {
namespace test {

using Show = ToolTest;

TEST_F(Show, PrintsOneAlignedLinePerValueGroupedBySection) {
    const std::string file = place("full.xml", root + "/full.xml");
    const ToolResult result = onFile(file, {"show"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_TRUE(result.err.empty()) << result.err;
    const std::string& out = result.out;
    for (const char* expected : {
             "# " /* the file */, "# settings: root element Settings\n", "version          = \"2.4\"\n",
             "# calibration: Hardware/Calibration\n", "calibration.stylus.algorithm     = \"HEURISTIC\"\n",
             "calibration.glasses.illumination = 12\n", "controlpanel.location.mode = point\n",
             "display.primary_id           = 2\n", "display.display[0].name      = \"Desk panel\"\n",
             "display.display[0].offset    = (-0.25, 0, 0.1)\n", "display.edid[0].string       = \"TVX0101\"\n",
             "tracker.default.head.device_name",  "tracker.default.primary",
             "tracker.device[0].plugin.win64.release_name = \"cam64.dll\"\n",
             "tracker.device[0].rotation", "(1, 0, 0; 0, 0.707107, -0.707107; 0, 0.707107, 0.707107)\n",
             "tracker.device[0].target[0].type", "= HEAD\n",
             "user.ipd                  = 0.065\n", "user.hand                 = left\n",
             "user.audio.output_device  = \"USB headset\"\n", "user.audio.listening      = headphones\n"}) {
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
    }
    // A set slot lists its names, a slot not set says so.
    EXPECT_NE(out.find("tracker.default.primary"), std::string::npos);
    EXPECT_NE(out.find("= not set\n"), std::string::npos);
}

TEST_F(Show, JsonMirrorsTheFileNames) {
    const std::string file = place("full.xml", root + "/full.xml");
    const ToolResult result = onFile(file, {"show", "--json"});
    ASSERT_EQ(result.code, 0) << result.err;
    const nlohmann::json json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json["version"], "2.4");
    EXPECT_EQ(json["Hardware"]["Calibration"]["Rate"]["milli_seconds"], 16);
    EXPECT_EQ(json["Hardware"]["Calibration"]["Stylus"]["exposure"], 10);
    EXPECT_EQ(json["Hardware"]["Displays"]["primary_id"], 2);
    EXPECT_EQ(json["Hardware"]["Displays"]["Display"][0]["Size"]["width"], 0.52);
    EXPECT_EQ(json["Hardware"]["DisplayTervoxEdids"]["DisplayTervoxEdid"][0]["string"], "TVX0101");
    EXPECT_EQ(json["Hardware"]["Tracker"]["tracking_server_hidden"], true);
    EXPECT_EQ(json["Hardware"]["Tracker"]["Default"]["Target"].size(), 1u);
    EXPECT_EQ(json["Hardware"]["Tracker"]["Default"]["Target"][0]["type"], "HEAD");
    const nlohmann::json& device = json["Hardware"]["Tracker"]["Devices"]["Device"][0];
    EXPECT_EQ(device["name"], "camera");
    EXPECT_EQ(device["Rotation"]["m12"], -0.707107);
    EXPECT_EQ(device["Plugin"][1]["platform"], "Win64");
    EXPECT_EQ(device["Target"][0]["id"], 0);
    EXPECT_EQ(json["Software"]["ControlPanel"]["Location"]["mode"], "point");
    EXPECT_EQ(json["User"]["ipd"], 0.065);
    EXPECT_EQ(json["User"]["scale"], 1.5);
    EXPECT_EQ(json["User"]["stylus_led_enabled"], false);
    EXPECT_EQ(json["User"]["ButtonMap"]["first"], 2);
    EXPECT_EQ(json["User"]["Audio"]["listening"], "headphones");
}

TEST_F(Show, WithNoFileShowsTheDefaultsAndSaysSo) {
    const ToolResult result = runTool({"show", "--json"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.err.find("defaults"), std::string::npos) << result.err;
    const nlohmann::json json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json["version"], "Unknown");
    EXPECT_EQ(json["Hardware"]["Calibration"]["Rate"]["milli_seconds"], -2);
    EXPECT_EQ(json["Hardware"]["Calibration"]["Stylus"]["algorithm"], "KALMAN");
    EXPECT_EQ(json["User"]["ipd"], 0.06);
    EXPECT_EQ(json["User"]["stylus_led_enabled"], true);
    EXPECT_EQ(json["Software"]["ControlPanel"]["Location"]["mode"], "center");
}

TEST_F(Show, ShowsTheFileAHostLoads) {
    place("parse-error.xml", userFile());
    place("full.xml", allUsersFile());
    const ToolResult result = runTool({"get", "version"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "2.4\n");
}

TEST_F(Show, AnExplicitFileThatDoesNotLoadIsAnError) {
    const std::string broken = place("parse-error.xml", root + "/broken.xml");
    for (const std::string& file : {broken, root + "/missing.xml"}) {
        const ToolResult result = onFile(file, {"show"});
        EXPECT_EQ(result.code, 1) << file;
        EXPECT_TRUE(result.out.empty()) << file;
        EXPECT_EQ(lines(result.err).size(), 1u) << result.err;
        EXPECT_EQ(result.err.rfind("tervox-settings: " + file + ": ", 0), 0u) << result.err;
    }
}

TEST_F(Show, FitsEightyColumnsForTheSample) {
    const ToolResult result = onFile(std::string(TERVOX_TOOL_DATA_DIR) + "/../../../examples/sample/Settings.xml", {"show"});
    ASSERT_EQ(result.code, 0) << result.err;
    for (const std::string& line : lines(result.out))
        if (line.rfind("# ", 0) != 0) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace test
}  // namespace tervox
