// The changing commands: no silent damage (--force, --dry-run), what a host's walk did to
// the files said on stderr, records named by their key in every command, and set taking
// the values show and get print.
#include "ToolTest.h"

namespace tervox {
namespace test {

using Change = ToolTest;

namespace {

std::string joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
    return text;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// A change that removes records or resets more than the values it names is refused
// without --force, saying what it would remove, and writes nothing; with --force it is
// made. --dry-run prints any change as diff prints it and writes nothing.
TEST_F(Change, RemovingRecordsOrResettingASectionNeedsForce) {
    const std::string file = root + "/Settings.xml";
    struct Row {
        std::vector<std::string> args;
        const char* said;  // what the refusal says it would do
        const char* shown;  // a line of what it would remove
    };
    const std::vector<Row> rows = {
        {{"reset", "display.display"}, "the change empties the list display.display: it removes 2 records",
         "  - display.display[id=1]  (display.display[0])"},
        {{"reset", "tracker"}, "the change puts back every value of the tracker section and removes 2 records",
         "  - tracker.device[name=\"Room tracker\"]  (tracker.device[1])"},
        {{"reset", "user"}, "the change puts back every value of the user section", "  user.ipd: 0.063 -> 0.06"},
        {{"reset", "tracker.device[name=\"Display tracker\"]"}, "the change removes 2 records",
         "  - tracker.device[name=\"Display tracker\"].target[type=HEAD]  (tracker.device[0].target[0])"},
        {{"remove", "display.display[id=2]"}, "the change removes display.display[1] (id 2)",
         "  - display.display[id=2]  (display.display[1])"},
    };
    for (const Row& row : rows) {
        putFile(file, readFile(TERVOX_TOOL_SAMPLE));
        const std::string before = readFile(file);
        const ToolResult refused = onFile(file, row.args);
        EXPECT_EQ(refused.code, 1) << joined(row.args) << ": " << refused.err;
        EXPECT_TRUE(has(refused.err, row.said + std::string("; --force makes it"))) << joined(row.args) << "\n" << refused.err;
        EXPECT_TRUE(has(refused.err, std::string("\n") + row.shown + "\n")) << joined(row.args) << "\n" << refused.err;
        EXPECT_TRUE(has(refused.err, "nothing written")) << refused.err;
        EXPECT_EQ(readFile(file), before) << joined(row.args);

        std::vector<std::string> dry = row.args;
        dry.push_back("--dry-run");
        dry.push_back("--force");
        const ToolResult shown = onFile(file, dry);
        EXPECT_EQ(shown.code, 0) << joined(dry) << ": " << shown.err;
        EXPECT_EQ(shown.out.rfind("--- " + file + "\n+++ " + file + " (after the change)\n", 0), 0u) << shown.out;
        EXPECT_EQ(readFile(file), before) << joined(dry);

        std::vector<std::string> forced = row.args;
        forced.push_back("--force");
        const ToolResult made = onFile(file, forced);
        EXPECT_EQ(made.code, 0) << joined(forced) << ": " << made.err;
        EXPECT_NE(readFile(file), before) << joined(forced);
    }
}

// Values and groups without records to remove need nothing, and every changing command
// shows its change with --dry-run, as diff prints it, writing nothing.
TEST_F(Change, DryRunPrintsTheChangeAsDiffDoesAndWritesNothing) {
    const std::string file = root + "/Settings.xml";
    struct Row {
        std::vector<std::string> args;
        std::vector<std::string> lines;  // after the two header lines
    };
    const std::vector<Row> rows = {
        {{"set", "user.ipd", "0.064", "display.display[id=2].offset", "(0.65, 0, -0.1)"},
         {"display.display[id=2].offset: (0.6, 0, -0.1) -> (0.65, 0, -0.1)", "user.ipd: 0.063 -> 0.064"}},
        {{"reset", "user.buttonmap"}, {}},  // the defaults already
        {{"reset", "calibration.rate"}, {"calibration.rate.milli_seconds: 33 -> -2"}},
        {{"add", "display.display", "3"},
         {"+ display.display[id=3]  (display.display[2] in B)", "    id = 3", "    name = \"\"", "    angle = (0, 0)",
          "    offset = (0, 0, 0)", "    size.width = 0", "    size.height = 0"}},
        {{"import", "-"}, {"user.hand: right -> left"}},
    };
    for (const Row& row : rows) {
        putFile(file, readFile(TERVOX_TOOL_SAMPLE));
        const auto before = snapshot(root);
        std::vector<std::string> args = row.args;
        args.push_back("--dry-run");
        const ToolResult result = onFile(file, args, "{\"user\": {\"hand\": \"left\"}}");
        EXPECT_EQ(result.code, 0) << joined(args) << ": " << result.err;
        std::vector<std::string> expected;
        if (!row.lines.empty()) expected = {"--- " + file, "+++ " + file + " (after the change)"};
        expected.insert(expected.end(), row.lines.begin(), row.lines.end());
        EXPECT_EQ(lines(result.out), expected) << joined(args);
        if (row.lines.empty()) {
            EXPECT_TRUE(has(result.err, "nothing would change")) << result.err;
        }
        EXPECT_EQ(snapshot(root), before) << joined(args);
    }
    // init too: over an existing file, what it would put back.
    const ToolResult init = onFile(file, {"init", "--force", "--dry-run"});
    EXPECT_EQ(init.code, 0) << init.err;
    EXPECT_TRUE(has(init.out, "\nuser.ipd: 0.063 -> 0.06\n")) << init.out;
    EXPECT_TRUE(has(init.err, "would write the defaults to " + file)) << init.err;
    EXPECT_EQ(readFile(file), readFile(TERVOX_TOOL_SAMPLE));
}

// What a host's walk does to the files is said on stderr, a line each, with the paths
// and the reason: the copy of the all-users file to the user location, and a user file
// that does not load kept aside. A dry run says what a real one would do.
TEST_F(Change, WhatTheWalkDidToTheFilesIsSaid) {
    place("full.xml", allUsersFile());
    putFile(userFile(), "<Settings version=\"typo\" <oops");
    const ToolResult dry = runTool({"set", "--dry-run", "user.ipd", "0.064"});
    ASSERT_EQ(dry.code, 0) << dry.err;
    EXPECT_TRUE(has(dry.err, "would keep " + userFile() + " aside: it does not load (")) << dry.err;
    EXPECT_TRUE(has(dry.err, "would copy " + allUsersFile() + " to " + userFile() + " first")) << dry.err;
    EXPECT_EQ(readFile(userFile()), "<Settings version=\"typo\" <oops");

    const ToolResult set = runTool({"set", "user.ipd", "0.064"});
    ASSERT_EQ(set.code, 0) << set.err;
    const std::vector<std::string> said = lines(set.err);
    ASSERT_EQ(said.size(), 2u) << set.err;
    EXPECT_EQ(said[0].rfind("tervox-settings: " + userFile() + " does not load (", 0), 0u) << said[0];
    EXPECT_TRUE(has(said[0], "line 1")) << said[0];
    EXPECT_TRUE(has(said[0], "; kept it aside as " + userFile() + ".unreadable-")) << said[0];
    EXPECT_EQ(said[1], "tervox-settings: copied " + allUsersFile() + " to " + userFile() +
                           ", as a host does when the user location holds no settings file that loads; hosts now read "
                           "the copy, and later changes of " + allUsersFile() + " do not reach this user");
    // The next change reads the copy: nothing more to say.
    const ToolResult again = runTool({"set", "user.ipd", "0.065"});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.err, "");
}

// A record by its key is taken by every command, as diff and watch print it; an index
// still works.
TEST_F(Change, RecordsByTheirKeyInEveryCommand) {
    const std::string file = root + "/Settings.xml";
    putFile(file, readFile(TERVOX_TOOL_SAMPLE));
    const std::string device = "tracker.device[name=\"Display tracker\"]";
    struct Row {
        std::vector<std::string> args;
        const char* out;
    };
    const std::vector<Row> rows = {
        {{"get", "display.display[id=2].offset"}, "(0.6, 0, -0.1)\n"},
        {{"get", "display.display[1].offset"}, "(0.6, 0, -0.1)\n"},
        {{"get", device + ".position"}, "(0, 0.15, 0.05)\n"},
        {{"get", "tracker.device[name=Room tracker].target[type=secondary].name"}, "Pointer\n"},
        {{"set", "display.display[id=2].name", "Side screen"}, ""},
        {{"get", "display.display[1].name"}, "Side screen\n"},
        {{"get", "--show-origin", "display.display[id=2].name"}, ""},
        {{"describe", device + ".rotation"}, ""},
        {{"keys", device}, ""},
        {{"show", device + ".target[type=PRIMARY]"}, ""},
        {{"show", "--json", "display.display[id=2]"}, ""},
        {{"reset", device + ".target[type=HEAD].id"}, ""},
        {{"add", device + ".target", "SECONDARY"}, ""},
        {{"remove", "--force", device + ".target[type=SECONDARY]"}, ""},
    };
    for (const Row& row : rows) {
        const ToolResult result = onFile(file, row.args);
        EXPECT_EQ(result.code, 0) << joined(row.args) << ": " << result.err;
        if (*row.out) {
            EXPECT_EQ(result.out, row.out) << joined(row.args);
        }
    }
    EXPECT_TRUE(has(onFile(file, {"show", "--json", "display.display[id=2]"}).out, "\"Side screen\""));

    // What diff prints names the records so that get takes it.
    const std::string other = root + "/Other.xml";
    std::string text = readFile(file);
    text.replace(text.find("y=\"0.150000\""), 12, "y=\"0.250000\"");
    putFile(other, text);
    const ToolResult diff = runTool({"diff", file, other});
    ASSERT_EQ(diff.code, 1);
    const std::string changed = lines(diff.out).at(2);
    const std::string key = changed.substr(0, changed.find(": "));
    EXPECT_EQ(key, device + ".position");
    EXPECT_EQ(onFile(other, {"get", key}).out, "(0, 0.25, 0.05)\n");
}

// remove says which record went and that the later ones moved; add refuses a key already
// in use in every list whose records the library finds by their key.
TEST_F(Change, RemoveSaysWhatWentAndAddRefusesARepeatedKey) {
    const std::string file = root + "/Settings.xml";
    putFile(file, readFile(TERVOX_TOOL_SAMPLE));
    const ToolResult removed = onFile(file, {"remove", "--force", "display.display[id=1]"});
    ASSERT_EQ(removed.code, 0) << removed.err;
    EXPECT_EQ(removed.out, "Removed display.display[0] (id 1); the record after it moved up one place "
                           "(display.display[1] is now display.display[0]).\n");
    const ToolResult last = onFile(file, {"remove", "--force", "tracker.device[1]"});
    EXPECT_EQ(last.out, "Removed tracker.device[1] (name \"Room tracker\"), the last of its list.\n");

    struct Row {
        std::vector<std::string> args;
        const char* said;
    };
    const std::vector<Row> rows = {
        {{"add", "display.display", "2"}, "display.display: display.display[0] already has the id 2"},
        {{"add", "tracker.device", "Display tracker"}, "tracker.device: tracker.device[0] already has the name \"Display tracker\""},
        {{"add", "tracker.device", "\"Display tracker\""}, "already has the name \"Display tracker\""},
    };
    const std::string before = readFile(file);
    for (const Row& row : rows) {
        const ToolResult result = onFile(file, row.args);
        EXPECT_EQ(result.code, 1) << joined(row.args);
        EXPECT_TRUE(has(result.err, row.said)) << result.err;
        EXPECT_EQ(readFile(file), before);
    }
    // A device's targets are found by index only: a second target of a type is taken.
    EXPECT_EQ(onFile(file, {"add", "tracker.device[0].target", "HEAD"}).code, 0);
}

// set takes a value in the form show prints it and in the form get prints it: a text in
// quotes is read with its escapes, a bare text taken as it stands.
TEST_F(Change, SetTakesWhatShowAndGetPrint) {
    const std::string file = root + "/Settings.xml";
    putFile(file, readFile(TERVOX_TOOL_SAMPLE));
    struct Row {
        const char* given;
        const char* stored;  // as get prints it
    };
    const std::vector<Row> rows = {
        {"\"Desk speakers\"", "Desk speakers"},
        {"Desk speakers", "Desk speakers"},
        {"\"Desk \\\"big\\\" speakers\"", "Desk \"big\" speakers"},
        {"\"back\\\\slash\\ttab\"", "back\\slash\ttab"},
        {"\"K\\xc3\\xb6rper\"", "K\xc3\xb6rper"},
        {"\"\"", ""},
        {"say \"hi\"", "say \"hi\""},  // not one quoted form: as it stands
        {"\"half", "\"half"},
    };
    for (const Row& row : rows) {
        const ToolResult set = onFile(file, {"set", "user.audio.output_device", row.given});
        EXPECT_EQ(set.code, 0) << row.given << ": " << set.err;
        EXPECT_EQ(onFile(file, {"get", "user.audio.output_device"}).out, std::string(row.stored) + "\n") << row.given;
        // What show prints sets the same text again, changing nothing.
        const std::string shown = lines(onFile(file, {"show", "user.audio.output_device"}).out).back();
        const std::string value = shown.substr(shown.find(" = ") + 3);
        const std::string kept = readFile(file);
        EXPECT_EQ(onFile(file, {"set", "user.audio.output_device", value}).code, 0) << value;
        EXPECT_EQ(readFile(file), kept) << value;
    }
    // A choice is no text: its name as it stands.
    EXPECT_EQ(onFile(file, {"set", "user.hand", "\"left\""}).code, 1);
}

}  // namespace test
}  // namespace tervox
