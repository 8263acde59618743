// get: one bare value by its key.
#include <nlohmann/json.hpp>

#include "ToolTest.h"

namespace tervox {
namespace test {

using Get = ToolTest;

// The file is passed by name on every call, and each row's key must resolve to exactly one value.
// Nested settings are reached with dots, a repeated record by a zero-based index, so
// display.display[0] is the first display.
TEST_F(Get, PrintsTheBareValueOfEachKindOfKey) {
    const std::string file = place("full.xml", root + "/full.xml");
    struct Row {
        const char* key;
        const char* value;
    };
    // Values are listed as text because the comparison is on the printed form: booleans as true or
    // false, enumerations as their word, a position as one parenthesised triple, and strings
    // without quotes.
    const std::vector<Row> rows = {
        {"version", "2.4"},
        {"log_dir", "/var/log/tervox/"},
        {"calibration.auto_recalibrate", "true"},
        {"calibration.rate.milli_seconds", "16"},
        {"calibration.stylus.algorithm", "HEURISTIC"},
        {"calibration.glasses.threshold", "190"},
        {"controlpanel.size.y", "480"},
        {"controlpanel.location.mode", "point"},
        {"display.primary_id", "2"},
        {"display.display[0].name", "Desk panel"},
        {"display.display[0].size.height", "0.32"},
        {"display.edid[0].comment", "24-inch stereo panel"},
        {"tracker.tracking_server_hidden", "true"},
        {"tracker.default.head.name", "glasses"},
        {"tracker.device[0].plugin[0].debug_name", "camd32.dll"},
        {"tracker.device[0].target[0].position", "(0, 0, 0)"},
        {"user.ipd", "0.065"},
        {"user.scale", "1.5"},
        {"user.hand", "left"},
        {"user.stylus_led_enabled", "false"},
        {"user.buttonmap.first", "2"},
        {"user.audio.output_device", "USB headset"},
    };
    for (const Row& row : rows) {
        const ToolResult result = onFile(file, {"get", row.key});
        EXPECT_EQ(result.code, 0) << row.key << ": " << result.err;
        // Whole-output equality, so a label, quotes or a second line would fail the row as surely
        // as a wrong value.
        EXPECT_EQ(result.out, std::string(row.value) + "\n") << row.key;
    }
}

// A well-formed key whose record is absent gives exit code 3, distinct from the 2 that
// DefaultIsPrintedWhereTheFileHoldsNoValue expects for a key that cannot be used.
TEST_F(Get, ARecordTheFileLacksFails) {
    const std::string file = place("full.xml", root + "/full.xml");
    // Two keys run past the end of a list and two select on an attribute no record has. The same
    // sample answers display[0] and target[0] in the test above, so only the selector makes these
    // fail.
    for (const char* key : {"display.display[1].name", "tracker.device[0].target[3]", "display.display[id=9].name",
                            "tracker.device[name=\"None\"]"}) {
        const ToolResult result = onFile(file, {"get", key});
        EXPECT_EQ(result.code, 3) << key;
        // Standard output stays empty on failure, so a script that captures it never takes the
        // message for a value.
        EXPECT_TRUE(result.out.empty()) << key;
        EXPECT_NE(result.err.find(file), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(key), std::string::npos) << result.err;
    }
}

TEST_F(Get, AGroupPrintsEachValueAndOriginsSayWhereAValueComesFrom) {
    const std::string file = root + "/partial.xml";
    // Only ipd, hand and the first button are set here; scale and the other two buttons are left
    // out so that they must come from defaults.
    putFile(file, "<Settings version=\"2\"><User ipd=\"0.07\" hand=\"left\"><ButtonMap first=\"2\"/></User></Settings>");
    const ToolResult group = onFile(file, {"get", "user.buttonmap"});
    ASSERT_EQ(group.code, 0) << group.err;
    // The first button's 2 is from the file, the 1 and 2 below it are defaults. Names are padded
    // to the longest, user.buttonmap.second, so the equals signs line up.
    EXPECT_EQ(group.out, "user.buttonmap.first  = 2\nuser.buttonmap.second = 1\nuser.buttonmap.third  = 2\n");
    const ToolResult fromFile = onFile(file, {"get", "--show-origin", "user.ipd"});
    EXPECT_EQ(fromFile.out, "file:" + file + "\t0.07\n");
    const ToolResult fromDefault = onFile(file, {"get", "--show-origin", "user.scale"});
    EXPECT_EQ(fromDefault.out, "default\t1\n");
    const ToolResult json = onFile(file, {"get", "--json", "--show-origin", "user.ipd"});
    ASSERT_EQ(json.code, 0) << json.err;
    // Comparing parsed JSON ignores spacing and member order but still requires 0.07 to be a
    // number, not a string.
    EXPECT_EQ(nlohmann::json::parse(json.out),
              nlohmann::json({{"key", "user.ipd"}, {"value", 0.07}, {"origin", "file:" + file}}));
}

// --default VALUE: printed where the file does not hold the value, as git config --get
// --default does; what the file holds otherwise.
TEST_F(Get, DefaultIsPrintedWhereTheFileHoldsNoValue) {
    const std::string file = root + "/partial.xml";
    putFile(file, "<Settings version=\"2\"><User ipd=\"0.07\"/><Hardware><Displays primary_id=\"1\">"
                  "<Display id=\"4\" name=\"x\"/></Displays></Hardware></Settings>");
    struct Row {
        std::vector<std::string> args;
        const char* out;
    };
    const std::vector<Row> rows = {
        {{"get", "--default", "0.05", "user.ipd"}, "0.07\n"},                     // the file holds it
        {{"get", "--default", "2", "user.scale"}, "2\n"},                         // the attribute is missing
        {{"get", "--default", "left", "user.hand"}, "left\n"},
        {{"get", "--default", "Wall", "display.display[id=9].name"}, "Wall\n"},  // the record is missing
        {{"get", "--default", "Wall", "display.display[id=4].name"}, "x\n"},
        {{"get", "--default", "\"in quotes\"", "user.audio.output_device"}, "in quotes\n"},
        {{"get", "--show-origin", "--default", "1", "user.scale"}, "--default\t1\n"},
    };
    for (const Row& row : rows) {
        const ToolResult result = onFile(file, row.args);
        // The key is the last argument in every row, so args.back() names the failing case.
        EXPECT_EQ(result.code, 0) << row.args.back() << ": " << result.err;
        EXPECT_EQ(result.out, row.out) << row.args.back();
    }
    EXPECT_EQ(runTool({"get", "--default", "0.05", "user.ipd"}).out, "0.05\n");  // no file at any location
    // A default does not rescue a bad request: a group has no single value to replace, and the
    // misspelt key below is refused instead of printing 1.
    EXPECT_EQ(onFile(file, {"get", "--default", "1", "user"}).code, 2);           // a group
    EXPECT_EQ(onFile(file, {"get", "--default", "1", "user.ipdd"}).code, 2);
}

}  // namespace test
}  // namespace tervox
