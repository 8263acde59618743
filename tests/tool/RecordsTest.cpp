// reset, add and remove: defaults put back, records created and deleted in place.
#include "ToolTest.h"

namespace tervox {
namespace test {

using Records = ToolTest;

// Changes settings through the single-key commands and checks that the rest of the file stays as
// it was. The first test takes its keys from show, so a key added to the fixture is covered
// without a new line here, and puts the file back after each one. The others run several commands
// on one file, so each step builds on the state the last one left, above all the record indexes.
// The fixed values and indexes they expect come from full.xml.
TEST_F(Records, EveryKeyThatShowPrintsIsTakenByGetSetResetAndDescribe) {
    const std::string file = place("full.xml", root + "/full.xml");
    const std::string pristine = readFile(file);
    for (const std::string& line : lines(onFile(file, {"show"}).out)) {
        const std::size_t sign = line.find(" = ");
        // Skips blank lines, comment lines and lines without a value; the rest start with a key
        // that ends at the first space.
        if (line.empty() || line[0] == '#' || sign == std::string::npos) continue;
        const std::string key = line.substr(0, line.find(' '));
        std::string shown = line.substr(sign + 3);
        const ToolResult get = onFile(file, {"get", key});
        ASSERT_EQ(get.code, 0) << key << get.err;
        // Setting the value show printed, in the form it printed it, changes nothing.
        const ToolResult same = onFile(file, {"set", key, get.out.substr(0, get.out.size() - 1)});
        EXPECT_EQ(same.code, 0) << key << ": " << same.err;
        EXPECT_EQ(readFile(file), pristine) << key;
        EXPECT_EQ(onFile(file, {"describe", key}).code, 0) << key;
        const ToolResult reset = onFile(file, {"reset", key});
        if (key.rfind("display.edid", 0) == 0) {
            EXPECT_EQ(reset.code, 1) << key;  // the library never writes the identities
            EXPECT_NE(reset.err.find("read-only"), std::string::npos) << reset.err;
        } else if (key.rfind("tracker.default.head.", 0) == 0) {
            // Alone, the other name of the slot would be dropped by the save.
            EXPECT_EQ(reset.code, 1) << key;
            EXPECT_NE(reset.err.find("would read back as \"\" once saved"), std::string::npos) << reset.err;
            // Resetting the group clears both names in one save, so no half-filled slot is left
            // that would read back differently.
            EXPECT_EQ(onFile(file, {"reset", "tracker.default.head"}).code, 0);
        } else {
            EXPECT_EQ(reset.code, 0) << key << ": " << reset.err;
        }
        // The reset has changed the file for most keys. Without this, the next key would no longer
        // be compared with the pristine text.
        putFile(file, pristine);
    }
}

TEST_F(Records, ResetPutsTheDefaultBackForAKeyAGroupAndASection) {
    const std::string file = place("full.xml", root + "/full.xml");
    ASSERT_EQ(onFile(file, {"reset", "user.ipd"}).code, 0);
    EXPECT_EQ(onFile(file, {"get", "user.ipd"}).out, "0.06\n");
    ASSERT_EQ(onFile(file, {"reset", "user.buttonmap"}).code, 0);
    EXPECT_EQ(onFile(file, {"get", "user.buttonmap.first"}).out, "0\n");
    EXPECT_EQ(onFile(file, {"get", "user.hand"}).out, "left\n");  // outside the group: kept
    // Whole sections are reset with --force here, while the single key and the group above go
    // without it.
    ASSERT_EQ(onFile(file, {"reset", "--force", "calibration"}).code, 0);
    EXPECT_EQ(onFile(file, {"get", "calibration.stylus.algorithm"}).out, "KALMAN\n");
    EXPECT_EQ(onFile(file, {"get", "calibration.rate.milli_seconds"}).out, "-2\n");
    ASSERT_EQ(onFile(file, {"reset", "--force", "tracker"}).code, 0);
    // The reset removes the devices altogether and does not just empty their fields, so the key
    // has no record to refer to. Code 3 is also what remove gives below for a missing record.
    EXPECT_EQ(onFile(file, {"get", "tracker.device[0].name"}).code, 3);
    EXPECT_EQ(onFile(file, {"get", "tracker.default.head.name"}).out, "\n");
    EXPECT_EQ(onFile(file, {"get", "display.display[0].name"}).out, "Desk panel\n");  // another section
}

TEST_F(Records, AddAndRemoveKeepTheOtherRecordsInPlace) {
    const std::string file = place("full.xml", root + "/full.xml");
    const ToolResult added = onFile(file, {"add", "display.display", "7"});
    ASSERT_EQ(added.code, 0) << added.err;
    // full.xml has one display at index 0, so the new one is appended at 1. The commands that
    // follow rely on that index.
    EXPECT_EQ(added.out, "Added display.display[1].\n");
    ASSERT_EQ(onFile(file, {"set", "display.display[1].name", "Wall", "display.display[1].size.width", "2.5"}).code, 0);
    const ToolResult twice = onFile(file, {"add", "display.display", "7"});
    EXPECT_EQ(twice.code, 1);
    EXPECT_NE(twice.err.find("display.display[1] already has the id 7"), std::string::npos) << twice.err;
    // The type is given in lower case and stored as PRIMARY. The device already has a target, so
    // the new one gets index 1.
    ASSERT_EQ(onFile(file, {"add", "tracker.device[0].target", "primary"}).code, 0);
    EXPECT_EQ(onFile(file, {"get", "tracker.device[0].target[1].type"}).out, "PRIMARY\n");
    // Not every list can grow: adding a plug-in is refused, and so is adding to the display
    // identities, which are read-only.
    EXPECT_EQ(onFile(file, {"add", "tracker.device[0].plugin"}).code, 1);
    EXPECT_EQ(onFile(file, {"add", "display.edid", "TVX9999"}).code, 1);

    ASSERT_EQ(onFile(file, {"remove", "--force", "display.display[0]"}).code, 0);
    // Removing the first display moves the next one down, so the record with id 7 and width 2.5,
    // until now at index 1, answers at index 0. An index noted before a remove may therefore mean
    // another record afterwards.
    EXPECT_EQ(onFile(file, {"get", "display.display[0].id"}).out, "7\n");
    EXPECT_EQ(onFile(file, {"get", "display.display[0].size.width"}).out, "2.5\n");
    const ToolResult missing = onFile(file, {"remove", "--force", "display.display[3]"});
    EXPECT_EQ(missing.code, 3);
    EXPECT_NE(missing.err.find("no display.display[3] (there is one display, [0])"), std::string::npos) << missing.err;
    EXPECT_EQ(onFile(file, {"get", "tracker.device[0].plugin[1].release_name"}).out, "cam64.dll\n");
}

TEST_F(Records, AChangeTheFileCannotHoldIsRefused) {
    const std::string file = place("full.xml", root + "/full.xml");
    const std::string before = readFile(file);
    // A default target is written only with both its names.
    const ToolResult alone = onFile(file, {"set", "tracker.default.primary.name", "pen"});
    EXPECT_EQ(alone.code, 1);
    EXPECT_NE(alone.err.find("tracker.default.primary.name: \"pen\" would read back as \"\" once saved"),
              std::string::npos) << alone.err;
    EXPECT_EQ(readFile(file), before);
    // Both names go in one command, so the check sees the finished pair. Set one after the other,
    // the first would be refused as above.
    ASSERT_EQ(onFile(file, {"set", "tracker.default.primary.name", "pen", "tracker.default.primary.device_name", "cam"})
                  .code, 0);
    EXPECT_EQ(onFile(file, {"get", "tracker.default.primary.device_name"}).out, "cam\n");
}

}  // namespace test
}  // namespace tervox
