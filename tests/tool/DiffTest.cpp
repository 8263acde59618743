// diff: what differs between the settings of two files, records matched by their key,
// and the exit codes of diff(1).
#include <nlohmann/json.hpp>

#include "ToolTest.h"

namespace tervox {
namespace test {

using Diff = ToolTest;

namespace {

using Edits = std::vector<std::pair<std::string, std::string>>;

// The sample file with each text of `edits` replaced; every text must be there.
std::string sampleWith(const Edits& edits) {
    std::string text = readFile(TERVOX_TOOL_SAMPLE);
    // The edits run in order, and a later one searches the text that the earlier ones left, so one
    // edit can take a block out and the next can put it back elsewhere. Just the first occurrence
    // of a text is replaced.
    for (const auto& edit : edits) {
        const std::size_t at = text.find(edit.first);
        // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that
        // returns a value. The run goes on after a miss, so the test on the next line is needed:
        // replace() at npos would throw.
        EXPECT_NE(at, std::string::npos) << edit.first;
        if (at != std::string::npos) text.replace(at, edit.first.size(), edit.second);
    }
    return text;
}

// Must match the sample byte for byte, with its indentation, six decimals and line ends, since
// sampleWith looks it up as plain text. Reformatting the sample breaks the cases that use it.
const std::string SIDE_MONITOR =
    "            <Display id=\"2\" name=\"Side monitor\">\n"
    "                <Angle x=\"0.000000\" y=\"0.000000\" />\n"
    "                <Offset x=\"0.600000\" y=\"0.000000\" z=\"-0.100000\" />\n"
    "                <Size width=\"0.598000\" height=\"0.336000\" />\n"
    "            </Display>\n";
// Just the opening line of the display with id 1: putting a block before this line makes that
// block the record in front of it.
const std::string DESK_DISPLAY_START = "            <Display id=\"1\" name=\"Stereo desk display\">\n";
// The id 9 must stay unused in the sample; with an id that a display there already has, diff would
// match the two records and report changed values instead of an added one.
const std::string WALL =
    "            <Display id=\"9\" name=\"Wall\">\n"
    "                <Angle x=\"0\" y=\"0\" />\n"
    "                <Offset x=\"0\" y=\"1\" z=\"-2\" />\n"
    "                <Size width=\"1.2\" height=\"0.7\" />\n"
    "            </Display>\n";
// What diff prints for WALL, in this order: one indented line per value, texts in quotes, and x,
// y, z gathered into one tuple.
const std::vector<std::string> WALL_FIELDS = {
    "    id = 9", "    name = \"Wall\"", "    angle = (0, 0)", "    offset = (0, 1, -2)",
    "    size.width = 1.2", "    size.height = 0.7"};

// `lines` is taken by value, so the caller's vector stays as it was and a braced list can be
// passed. Inside this function the name hides the lines() helper used elsewhere in the tests.
std::vector<std::string> plus(std::vector<std::string> lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

}  // namespace

// Each case changes the sample into B and gives the lines diff prints after its two
// header lines.
TEST_F(Diff, ReportsEachDifferenceKeyByKey) {
    // `lines` leaves out the two header lines, which hold paths known only at run time. Empty
    // `lines` means that diff prints nothing, headers included.
    struct Case {
        const char* name;
        Edits edits;
        int code;
        std::vector<std::string> lines;
    };
    // The swap shows why the order of edits matters: the first takes out display 2, the second
    // puts it back ahead of display 1, so the ids 1, 2 become 2, 1. The case without `scale` still
    // expects exit code 0, because an absent attribute reads as the 1 that the sample spells out.
    const std::vector<Case> cases = {
        {"the same file", {}, 0, {}},
        {"a value the file lacks, read as the same value", {{" scale=\"1.000000\"", ""}}, 0, {}},
        {"a changed value", {{"ipd=\"0.063000\"", "ipd=\"0.064\""}}, 1, {"user.ipd: 0.063 -> 0.064"}},
        {"a changed text", {{"output_device=\"Desk speakers\"", "output_device=\"Headset\""}}, 1,
         {"user.audio.output_device: \"Desk speakers\" -> \"Headset\""}},
        {"a record removed", {{SIDE_MONITOR, ""}}, 1,
         {"- display.display[id=2]  (display.display[1] in A)", "    id = 2", "    name = \"Side monitor\"",
          "    angle = (0, 0)", "    offset = (0.6, 0, -0.1)", "    size.width = 0.598", "    size.height = 0.336"}},
        {"a record added at the end", {{SIDE_MONITOR, SIDE_MONITOR + WALL}}, 1,
         plus({"+ display.display[id=9]  (display.display[2] in B)"}, WALL_FIELDS)},
        // Every later display moves one place, yet each is matched by its id.
        {"a record added in front", {{DESK_DISPLAY_START, WALL + DESK_DISPLAY_START}}, 1,
         plus({"+ display.display[id=9]  (display.display[0] in B)"}, WALL_FIELDS)},
        {"two records swapped", {{SIDE_MONITOR, ""}, {DESK_DISPLAY_START, SIDE_MONITOR + DESK_DISPLAY_START}}, 1,
         {"display.display: the records come in another order: display.display[id=1], display.display[id=2] -> "
          "display.display[id=2], display.display[id=1]"}},
        {"a value of a record in a record",
         {{"<Target name=\"Stylus\" id=\"1\" type=\"PRIMARY\">", "<Target name=\"Stylus\" id=\"7\" type=\"PRIMARY\">"}},
         1, {"tracker.device[name=\"Display tracker\"].target[type=PRIMARY].id: 1 -> 7"}},
    };
    // A is written once and B anew for each case, so no edit carries over from one case to the
    // next.
    const std::string a = root + "/A";
    putFile(a, readFile(TERVOX_TOOL_SAMPLE));
    for (const Case& row : cases) {
        const std::string b = root + "/B";
        putFile(b, sampleWith(row.edits));
        const ToolResult result = runTool({"diff", a, b});
        EXPECT_EQ(result.code, row.code) << row.name << "\n" << result.out << result.err;
        EXPECT_TRUE(result.err.empty()) << row.name << ": " << result.err;
        const std::vector<std::string> expected =
            row.lines.empty() ? std::vector<std::string>{} : plus({"--- " + a, "+++ " + b}, row.lines);
        // The whole output is compared, so an extra line fails the case as surely as a missing
        // one.
        EXPECT_EQ(lines(result.out), expected) << row.name << "\n" << result.out;
    }
}

TEST_F(Diff, JsonForScripts) {
    const std::string a = root + "/a.xml", b = root + "/b.xml";
    putFile(a, readFile(TERVOX_TOOL_SAMPLE));
    // WALL takes the place of the side monitor, so both sit at index 1 of their files. Matching by
    // id must still give one removed and one added record, not a changed one.
    putFile(b, sampleWith({{"ipd=\"0.063000\"", "ipd=\"0.064\""}, {SIDE_MONITOR, WALL}}));
    const ToolResult result = runTool({"diff", "--json", a, b});
    EXPECT_EQ(result.code, 1) << result.err;
    const nlohmann::json out = nlohmann::json::parse(result.out);
    EXPECT_EQ(out["a"], a);
    EXPECT_EQ(out["b"], b);
    EXPECT_EQ(out["same"], false);
    // The order of the array counts: removed, added, then changed. `a_key` and `b_key` appear just
    // for the side that holds the record. Numbers are compared as doubles, so the tool must write
    // 0.063 and not the longer decimals of a float widened to double.
    const nlohmann::json expected = nlohmann::json::parse(R"([
        {"change": "removed", "key": "display.display[id=2]", "a_key": "display.display[1]",
         "a": {"id": 2, "name": "Side monitor", "angle": [0, 0], "offset": [0.6, 0, -0.1],
               "size.width": 0.598, "size.height": 0.336}},
        {"change": "added", "key": "display.display[id=9]", "b_key": "display.display[1]",
         "b": {"id": 9, "name": "Wall", "angle": [0, 0], "offset": [0, 1, -2], "size.width": 1.2, "size.height": 0.7}},
        {"change": "changed", "key": "user.ipd", "a_key": "user.ipd", "b_key": "user.ipd", "a": 0.063, "b": 0.064}
    ])");
    EXPECT_EQ(out["differences"], expected) << out["differences"].dump(2);

    // A file against itself must still give a full document: `same` is true and `differences` is
    // an empty array, neither null nor left out.
    const ToolResult same = runTool({"diff", "--json", a, a});
    EXPECT_EQ(same.code, 0);
    EXPECT_EQ(nlohmann::json::parse(same.out)["same"], true);
    EXPECT_EQ(nlohmann::json::parse(same.out)["differences"], nlohmann::json::array());
}

// What a file changes from the defaults: the settings of a new file beside it.
TEST_F(Diff, DefaultsViewShowsWhatDiffersFromANewFile) {
    const std::string file = root + "/partial.xml";
    // The stylus attributes are written out because absence is not the same as the default: a file
    // lacking stylus_led_enabled reads as false while the default is true, which would add a
    // difference this test is not about.
    putFile(file, "<Settings><User ipd=\"0.07\" hand=\"left\" stylus_led_enabled=\"true\" stylus_motor_enabled=\"true\"/>"
                  "<Hardware><Displays primary_id=\"1\"><Display id=\"3\" name=\"x\"/></Displays></Hardware></Settings>");
    const ToolResult result = runTool({"diff", "--defaults", file});
    EXPECT_EQ(result.code, 1) << result.err;
    const std::vector<std::string> out = lines(result.out);
    // Stops the test before the fixed indexes below could read past the end of a short output.
    ASSERT_GE(out.size(), 5u) << result.out;
    EXPECT_EQ(out[0], "--- defaults");
    EXPECT_EQ(out[1], "+++ " + file);
    // The defaults stand as A and the file as B, so a display that a new file lacks shows up as
    // added.
    EXPECT_EQ(out[2], "+ display.display[id=3]  (display.display[0] in B)");
    // The leading line break ties the match to the start of a line, and the single string also
    // requires the two changes to follow each other directly.
    EXPECT_NE(result.out.find("\nuser.ipd: 0.06 -> 0.07\nuser.hand: right -> left\n"), std::string::npos) << result.out;
    // --file, or the file a host loads, when none is given.
    EXPECT_EQ(runTool({"--file", file, "diff", "--defaults"}).out, result.out);
    place("full.xml", userFile());
    EXPECT_NE(runTool({"diff", "--defaults"}).out.find("+++ " + userFile()), std::string::npos);
    // --defaults already stands for one side, so a second file is a usage error, code 2, rather
    // than a difference, code 1.
    EXPECT_EQ(runTool({"diff", "--defaults", file, file}).code, 2);
}

// As diff(1): anything above 1 is trouble; 4 says a file does not load.
TEST_F(Diff, AFileThatDoesNotLoadIsAnErrorAboveOne) {
    const std::string good = place("full.xml", root + "/good.xml");
    const std::string broken = place("parse-error.xml", root + "/broken.xml");
    // The first list names its type because the loop deduces the element type from it; the plain
    // braces after it give nothing to deduce from. The rows put the bad file second, first,
    // missing altogether, and behind --json.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"diff", good, broken}, {"diff", broken, good}, {"diff", good, root + "/none.xml"},
          {"diff", "--json", good, broken}}) {
        const ToolResult result = runTool(args);
        EXPECT_EQ(result.code, 4) << args[2];
        // Nothing may reach standard output on failure, not even a header or the start of a JSON
        // document, so a script cannot take a partial result for an answer.
        EXPECT_TRUE(result.out.empty()) << result.out;
        // The message must name the file that failed. That is the last argument, except in the row
        // that ends with `good`, where the broken file comes before it.
        EXPECT_NE(result.err.find(args.back() == good ? broken : args.back()), std::string::npos) << result.err;
    }
    EXPECT_EQ(runTool({"diff", good}).code, 2);  // one file only
}

}  // namespace test
}  // namespace tervox
