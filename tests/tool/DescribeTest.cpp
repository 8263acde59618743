// describe: what a key is.
#include <nlohmann/json.hpp>

#include "ToolTest.h"

namespace tervox {
namespace test {

using Describe = ToolTest;

TEST_F(Describe, NamesTypeUnitDefaultRangesAndWhereTheFileHoldsIt) {
    const ToolResult result = runTool({"describe", "user.ipd"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out,
              "user.ipd\n"
              "    The user's interpupillary distance\n"
              "    type:        float\n"
              "    unit:        m\n"
              "    default:     0.06\n"
              "    allowed:     any number\n"
              "    plausible:   0.04 to 0.08 m\n"
              "    in the file: Settings/User, attribute ipd\n"
              "    if absent:   reads as the default, 0.06\n"
              "    saved by:    the user section\n");
    // What a file without the attribute reads as, where that is not the default; and the
    // records a value names.
    const ToolResult led = runTool({"describe", "user.stylus_led_enabled"});
    EXPECT_NE(led.out.find("    if absent:   reads as false where Settings/User lacks it (the default is true)\n"),
              std::string::npos) << led.out;
    const ToolResult primary = runTool({"describe", "display.primary_id"});
    EXPECT_NE(primary.out.find("    refers to:   the record whose display.display[N].id it is\n"), std::string::npos)
        << primary.out;
    EXPECT_EQ(nlohmann::json::parse(runTool({"describe", "--json", "user.stylus_motor_enabled"}).out)["missing"], "false");
    const std::string file = place("full.xml", root + "/full.xml");
    const ToolResult concrete = onFile(file, {"describe", "--json", "tracker.device[0].rotation"});
    ASSERT_EQ(concrete.code, 0) << concrete.err;
    const nlohmann::json json = nlohmann::json::parse(concrete.out);
    EXPECT_EQ(json["key"], "tracker.device[N].rotation");
    EXPECT_EQ(json["type"], "matrix");
    EXPECT_EQ(json["components"], 9);
    EXPECT_EQ(json["plausible"], nlohmann::json({-1.0, 1.0}));
    EXPECT_EQ(json["default"], "(1, 0, 0; 0, 1, 0; 0, 0, 1)");
    EXPECT_EQ(json["element"], "Settings/Hardware/Tracker/Devices/Device[N]/Rotation");

    const ToolResult sensor = runTool({"describe", "calibration.stylus.exposure"});
    EXPECT_NE(sensor.out.find("    allowed:     1 to 480\n"), std::string::npos) << sensor.out;
    // A text's default as show prints it: in quotes, escapes and all.
    const ToolResult text = runTool({"describe", "tracker.default.head.name"});
    EXPECT_NE(text.out.find("    default:     \"\"\n"), std::string::npos) << text.out;
    const ToolResult folder = runTool({"describe", "log_dir"});
    EXPECT_NE(folder.out.find("    default:     \"c:\\\\Tervox\\\\logs\\\\\"\n"), std::string::npos) << folder.out;
    const ToolResult list = runTool({"describe", "display.display"});
    EXPECT_NE(list.out.find("matched by their id"), std::string::npos) << list.out;
    const ToolResult group = runTool({"describe", "user.audio"});
    EXPECT_NE(group.out.find("user.audio: a group of 2 values\n"), std::string::npos) << group.out;
    const ToolResult unknown = runTool({"describe", "user.ipdd"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.err.find("did you mean user.ipd?"), std::string::npos) << unknown.err;
    // A value or list of a record the file lacks is what it would be in any record; the
    // record itself, with no values to list, is a failure but no usage error.
    const ToolResult absent = onFile(file, {"describe", "display.display[5].offset"});
    EXPECT_EQ(absent.code, 0) << absent.err;
    EXPECT_EQ(absent.out.rfind("display.display[5].offset\n    The display's offset", 0), 0u) << absent.out;
    EXPECT_EQ(onFile(file, {"describe", "tracker.device[7].target"}).code, 0);
    const ToolResult record = onFile(file, {"describe", "display.display[5]"});
    EXPECT_EQ(record.code, 3);
    EXPECT_NE(record.err.find("no display.display[5]"), std::string::npos) << record.err;
    EXPECT_EQ(onFile(file, {"describe", "display.display[5].ofset"}).code, 2);
}

}  // namespace test
}  // namespace tervox
