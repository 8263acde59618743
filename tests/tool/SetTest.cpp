// set: one value through its section's setter and save().
#include "ToolTest.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace tervox {
namespace test {

using Set = ToolTest;

// The rows run in order on one file, so each save starts from what the earlier rows left. One run
// of the tool writes the value and a second run reads it back, which shows that it reached the
// file.
TEST_F(Set, ChangesTheValueAndKeepsTheOthers) {
    const std::string file = place("full.xml", root + "/full.xml");
    struct Row {
        const char* key;
        const char* value;
        const char* readBack;
    };
    // readBack differs from value where the tool has its own spelling: kalman becomes KALMAN,
    // Center becomes center, no and off become false, and nine bare numbers become a matrix with
    // its rows split by semicolons. The text with & and < has to survive being written to XML and
    // read again.
    const std::vector<Row> rows = {
        {"version", "3.0", "3.0"},
        {"calibration.auto_recalibrate", "false", "false"},
        {"calibration.rate.milli_seconds", "-1", "-1"},
        {"calibration.stylus.algorithm", "kalman", "KALMAN"},
        {"calibration.stylus.exposure", "480", "480"},
        {"calibration.glasses.illumination", "0", "0"},
        {"controlpanel.size.x", "800", "800"},
        {"controlpanel.location.mode", "Center", "center"},
        {"display.primary_id", "7", "7"},
        {"tracker.tracking_server_hidden", "no", "false"},
        {"user.ipd", "0.0625", "0.0625"},
        {"user.hand", "right", "right"},
        {"user.saw_tlc", "off", "false"},
        {"user.buttonmap.third", "0", "0"},
        {"display.display[0].offset", "(0.5, -0.25, 1)", "(0.5, -0.25, 1)"},
        {"display.display[0].name", "Wall", "Wall"},
        {"tracker.device[0].target[0].rotation", "0 1 0 -1 0 0 0 0 1", "(0, 1, 0; -1, 0, 0; 0, 0, 1)"},
        {"tracker.device[0].plugin[0].release_name", "new32.dll", "new32.dll"},
        {"tracker.default.head.name", "pen", "pen"},
        {"user.audio.output_device", "Speakers & <more>", "Speakers & <more>"},
        {"user.audio.listening", "speakers", "speakers"},
    };
    for (const Row& row : rows) {
        const ToolResult set = onFile(file, {"set", row.key, row.value});
        EXPECT_EQ(set.code, 0) << row.key << ": " << set.err;
        const ToolResult get = onFile(file, {"get", row.key});
        EXPECT_EQ(get.out, std::string(row.readBack) + "\n") << row.key;
    }
    // Values of other sections and lists survive every save.
    EXPECT_EQ(onFile(file, {"get", "display.display[0].id"}).out, "2\n");
    // plugin[0] of the same device was changed above, so this shows that a save leaves the
    // neighbouring record alone.
    EXPECT_EQ(onFile(file, {"get", "tracker.device[0].plugin[1].release_name"}).out, "cam64.dll\n");
    EXPECT_EQ(onFile(file, {"get", "display.edid[0].string"}).out, "TVX0101\n");
    EXPECT_EQ(onFile(file, {"get", "calibration.stylus.threshold"}).out, "180\n");
}

// One copy of the file serves all rows: a refused value must leave it as it was, so the text read
// at the start stays the right one to compare with after each run.
TEST_F(Set, RefusedValuesLeaveTheFileByteForByteUnchanged) {
    const std::string file = place("full.xml", root + "/full.xml");
    const std::string before = readFile(file);
    struct Row {
        const char* key;
        const char* value;
    };
    // Exposure takes 1 to 480, so 481 and 0 lie just outside. 99999999999 is more than a 32-bit
    // integer holds, and 0.0651234 has seven decimals where the file keeps six. 64 is a proper
    // number, but outside the plausible 0.04 to 0.08 m.
    const std::vector<Row> rows = {
        {"calibration.stylus.exposure", "481"},  {"calibration.stylus.exposure", "0"},
        {"calibration.glasses.illumination", "16"}, {"calibration.glasses.threshold", "2"},
        {"calibration.stylus.algorithm", "FAST"}, {"calibration.stylus.algorithm", ""},
        {"calibration.rate.milli_seconds", "16ms"}, {"controlpanel.size.x", "1.5"},
        {"display.primary_id", "99999999999"},    {"user.ipd", "abc"},
        {"user.ipd", "nan"},                      {"user.scale", "1e99"},
        {"user.hand", "middle"},                  {"user.saw_tlc", "maybe"},
        {"user.audio.listening", "loud"},         {"controlpanel.location.mode", "none"},
        {"user.ipd", "64"},                       {"user.ipd", "1e-9"},
        {"user.ipd", "0.0651234"},                {"user.audio.output_device", "a\x01"},
        {"display.edid[0].string", "TVX0999"},    {"tracker.device[0].plugin[0].platform", "Win64"},
        {"display.display[0].angle", "(0, 0, 0)"},
    };
    for (const Row& row : rows) {
        const ToolResult result = onFile(file, {"set", row.key, row.value});
        EXPECT_EQ(result.code, 1) << row.key << " " << row.value;
        EXPECT_TRUE(result.out.empty()) << row.key;
        EXPECT_EQ(lines(result.err).size(), 1u) << result.err;
        // rfind with position 0 can match at the start of the text alone, so this is a prefix
        // test: the message must begin with the tool, the file and the key.
        EXPECT_EQ(result.err.rfind("tervox-settings: " + file + ": " + row.key + ": ", 0), 0u) << result.err;
        EXPECT_EQ(readFile(file), before) << row.key << " " << row.value;
    }
    // The exact listing also catches a temporary or backup file left beside full.xml by a refused
    // set.
    EXPECT_EQ(listFolder(root), std::vector<std::string>({"all", "full.xml", "home", "user"}));
}

TEST_F(Set, ASensorRecordOutOfRangeInTheFileIsExplained) {
    const std::string file = place("sensor-range.xml", root + "/sensor.xml");
    const std::string before = readFile(file);
    // The tool does not object to 100. The file already holds an exposure of 1000 in the same
    // record, and the message has to name that neighbour, or the user would look for the error in
    // the value just typed.
    const ToolResult result = onFile(file, {"set", "calibration.stylus.threshold", "100"});
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("the exposure beside it, 1000, is outside 1 to 480"), std::string::npos) << result.err;
    EXPECT_EQ(readFile(file), before);
}

TEST_F(Set, SaysWhyWithTheUnitAndForceStoresAnImplausibleValue) {
    const std::string file = place("full.xml", root + "/full.xml");
    struct Row {
        const char* key;
        const char* value;
        const char* said;
    };
    // said is a fragment looked for anywhere in the message. In the last row the byte 0xE9 comes
    // after the three letters c, a and f, hence position 4, counted from 1; in UTF-8 it would need
    // further bytes after it.
    const std::vector<Row> rows = {
        {"user.ipd", "64", "user.ipd: 64 m is outside the plausible range 0.04 to 0.08 m (--force stores it all the same)"},
        {"user.ipd", "1e-9", "1e-09 cannot be stored: the file keeps six decimals, so it would read back as 0"},
        {"calibration.stylus.exposure", "481", "481 is outside 1 to 480"},
        {"display.display[0].angle", "(0, 400)", "400 degrees is outside the plausible range -180 to 180 degrees"},
        {"controlpanel.size.x", "100000", "100000 pixels is outside the plausible range 0 to 16384 pixels"},
        {"user.audio.output_device", "a\x01", "U+0001, which an XML 1.0 file cannot hold"},
        {"version", "caf\xE9", "version: the text is not UTF-8 (byte 0xE9 at 4), which the file's encoding cannot hold; nothing written"},
    };
    for (const Row& row : rows) {
        const ToolResult result = onFile(file, {"set", row.key, row.value});
        EXPECT_EQ(result.code, 1) << row.key;
        EXPECT_NE(result.err.find(row.said), std::string::npos) << result.err;
    }
    // The same 64 that the first row saw refused is stored with --force. get prints it in short
    // form, while the file holds six decimals, 64.000000.
    EXPECT_EQ(onFile(file, {"set", "--force", "user.ipd", "64"}).code, 0);
    EXPECT_EQ(onFile(file, {"get", "user.ipd"}).out, "64\n");
    EXPECT_NE(readFile(file).find("ipd=\"64.000000\""), std::string::npos);
}

TEST_F(Set, WithoutFileWritesWhereAHostWould) {
    place("full.xml", userFile());
    ASSERT_EQ(runTool({"set", "user.hand", "right"}).code, 0);
    EXPECT_NE(readFile(userFile()).find("hand=\"right\""), std::string::npos);
    // A file found at the all-users location is copied to the user location first.
    removeTree(userDir + "/Tervox");
    // Now the all-users location alone holds a file, so the tool has to make the user's copy
    // before it can change it.
    place("full.xml", allUsersFile());
    const std::string allUsers = readFile(allUsersFile());
    const ToolResult result = runTool({"set", "user.ipd", "0.07"});
    ASSERT_EQ(result.code, 0) << result.err;
    // The change must land in the copy; the shared file keeps its bytes.
    EXPECT_EQ(readFile(allUsersFile()), allUsers);
    EXPECT_NE(readFile(userFile()).find("ipd=\"0.070000\""), std::string::npos) << readFile(userFile());
}

TEST_F(Set, WithNoFileAnywhereFailsAndWritesNothing) {
    // The snapshot lists folders as well as files, so an empty settings folder created on the way
    // to the failure would also be noticed.
    const auto before = snapshot(root);
    const ToolResult result = runTool({"set", "user.hand", "left"});
    EXPECT_EQ(result.code, 4);
    EXPECT_NE(result.err.find("init"), std::string::npos) << result.err;
    EXPECT_EQ(snapshot(root), before);
}

// A file the user may not write is not replaced, and the tool says why.
TEST_F(Set, AReadOnlyFileIsLeftAndTheReasonPrinted) {
    const std::string file = place("full.xml", root + "/full.xml");
    const std::string before = readFile(file);
#if defined(_WIN32)
    // The attribute is cleared again at the end, because Windows refuses to delete a read-only
    // file.
    ASSERT_TRUE(::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
#else
    // Mode 0444 protects the file's contents, not its name: a rename over it needs write
    // permission on the folder, which is still there. The tool has to look at the file itself
    // before replacing it.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
#endif
    const ToolResult set = onFile(file, {"set", "version", "9"});
    EXPECT_EQ(set.code, 5) << set.err;
    EXPECT_NE(set.err.find("read-only"), std::string::npos) << set.err;
    EXPECT_EQ(set.err.find("copy"), std::string::npos) << set.err;  // the file's own reason
    EXPECT_EQ(readFile(file), before);
#if defined(_WIN32)
    ::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
}

}  // namespace test
}  // namespace tervox
