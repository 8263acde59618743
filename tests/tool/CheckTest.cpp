// check: each kind of problem, found in a fixture made to hold it.
#include <nlohmann/json.hpp>

#include "ToolTest.h"

namespace tervox {
namespace test {

using Check = ToolTest;

namespace {

// check's human output with each message joined to its place: "place: key message".
std::string joined(std::string out) {
    // Each replace takes five characters, the newline and four spaces, and puts one space in their
    // place, so "a\n    b" becomes "a b". The search goes on from that space, which cannot match
    // again, and a message wrapped over several indented lines ends up on one line.
    for (std::size_t at = 0; (at = out.find("\n    ", at)) != std::string::npos;) out.replace(at, 5, " ");
    return out;
}

}  // namespace

// The whole output is compared, not a part of it, so a single extra warning on this fixture fails
// the test as well as an error does.
TEST_F(Check, ACleanFileHasNoProblems) {
    const std::string file = place("full.xml", root + "/full.xml");
    const ToolResult result = onFile(file, {"check"});
    EXPECT_EQ(result.code, 0) << result.out;
    EXPECT_EQ(result.out, "Checked " + file + " (explicit location, the file a host loads).\nNo problems.\n");
}

// Each row places one fixture in the temporary directory, runs check on it and looks for the row's
// texts in the joined output. The texts are excerpts: some leave out the place or the end of the
// message, and problems between two of them go unnoticed.
TEST_F(Check, FindsEachKindOfProblem) {
    struct Row {
        const char* fixture;
        std::vector<std::string> expected;  // one per problem, in order
    };
    // The order within a row is the order in which check prints, which is not always that of the
    // lines in the fixture: references.xml has 22:5 before 4:19.
    const std::vector<Row> rows = {
        {"parse-error.xml", {":4:5", "the file does not load: ", "line 4, column 5"}},
        {"enum-texts.xml",
         {":5:21: calibration.stylus.algorithm \"Kalmann\" is not one of KALMAN, HEURISTIC",
          ":10:23: controlpanel.location.mode \"Point\" is not one of center, point (letter case counts); the library reads it as none",
          ":13:11: user.ipd \"0,065\" is not a number; the library reads it as 0",
          ":13:23: user.hand \"LEFT \" is not one of left, right; the library reads it as right",
          "user.saw_tlc \"yes \" is not a yes or no word; the library reads it as false",
          ":14:20: user.buttonmap.first \"12abc\" is not a whole number; the library reads it as 12",
          ":15:33: user.audio.listening \"loud\" is not one of none, headphones, speakers"}},
        {"sensor-range.xml",
         {"calibration.stylus.exposure 1000 is outside 1 to 480",
          "calibration.glasses.illumination 16 is outside 0 to 15",
          "calibration.glasses.threshold 2 is outside 3 to 250"}},
        {"identities.xml",
         {":9:49: display.edid[3].comment the text has 130 bytes, more than its field holds",
          ":7:32: display.edid[1].string \"TVX010\" has 6 characters, not 7", "can never match",
          ":8:32: display.edid[2].string \"TVX0101 \" has 8 characters"}},
        {"repeats.xml",
         {":6:22: display.display[1].id id 1 repeats that of display.display[0]; the library's lookups by id never reach",
          ":11:25: tracker.device[1].name name \"camera\" repeats that of tracker.device[0]"}},
        {"ignored.xml",
         {":6:17: tracker.default a <Target> with type \"head\" is ignored",
          ":8:17: tracker.default a second <Target> with type PRIMARY; its attributes override the earlier one's",
          ":12:21: tracker.device[0].plugin a <Plugin> with platform \"win32\" is ignored",
          ":15:21: tracker.device[0].plugin[1] a second <Plugin> with platform Win64; it replaces the earlier one whole",
          ":16:51: tracker.device[0].target[0].type \"Head\" is not one of HEAD, PRIMARY, SECONDARY",
          ":8:17: tracker.default.primary.device_name the default PRIMARY target has no device_name; the next save"}},
        // Values that name a record no record is, and attributes whose absence reads
        // otherwise than the default.
        {"references.xml",
         {":22:5: user.stylus_led_enabled warning: <User> has no stylus_led_enabled: the library reads false, not the "
          "default true, and the next save of the user section writes false",
          ":4:19: display.primary_id warning: no display has the id 3 (the ids are 1, 2): hosts that look it up find none",
          ":11:40: tracker.default.primary.name warning: the device \"camera\" has no target with the name \"pen\" "
          "(the names are \"glasses\", \"stylus\")",
          ":12:54: tracker.default.secondary.device_name warning: no device has the name \"room camera\" (the name is "
          "\"camera\")"}},
        {"unknown-names.xml",
         {":5:41: display.display[0] unknown attribute colour of <Display>; the next save of the display section drops it",
          ":8:5 warning: unknown element <Usr> in <Settings> (did you mean <User>?); it is kept as it is, but nothing reads it",
          ":9:11: user warning: unknown attribute ipdd of <User> (did you mean ipd?)",
          "user warning: unknown attribute output_device of <User>",
          "user.ipd warning: 64 m is outside the plausible range 0.04 to 0.08 m",
          "the attribute output_device of <User> holds U+0001, a character XML 1.0 forbids: other XML readers refuse the file"}},
    };
    for (const Row& row : rows) {
        const std::string file = place(row.fixture, root + "/" + row.fixture);
        const ToolResult result = onFile(file, {"check"});
        // Warnings count too: the problems listed for references.xml are all warnings, and the
        // exit code expected is still 1.
        EXPECT_EQ(result.code, 1) << row.fixture;
        // The width is measured on the output as printed, before the lines are joined. The path's
        // length is added to the 80 columns because the temporary directory's path may be of any
        // length.
        for (const std::string& line : lines(result.out)) EXPECT_LE(line.size(), 80u + file.size()) << line;
        // The expected texts run across the places where check wraps its lines, so they are looked
        // for in the joined form.
        const std::string out = joined(result.out);
        std::size_t at = 0;
        for (const std::string& expected : row.expected) {
            // The search starts behind the previous match, which makes the order count. A text
            // that is not found leaves the position where it was, so one missing problem does not
            // make the ones after it fail too.
            const std::size_t found = out.find(expected, at);
            EXPECT_NE(found, std::string::npos) << row.fixture << ": " << expected << "\n" << out;
            if (found != std::string::npos) at = found + expected.size();
        }
        // After joining, a line with ": " in it is a problem or the "Checked" heading. Every
        // problem must begin with the file's path and a colon, so a message line without its
        // four-space indent shows up here. Lines without ": ", such as the closing count, are
        // passed over.
        for (const std::string& line : lines(out))
            if (line.find(": ") != std::string::npos && line.rfind("Checked", 0) != 0) {
                EXPECT_EQ(line.rfind(file + ":", 0), 0u) << line;
            }
    }
}

// One document has a single root of another name, the other has two roots, which XML does not
// allow. Both must end with exit code 1 and without the "No problems" line.
TEST_F(Check, ARootOtherThanSettingsOrASecondRootIsNamed) {
    struct Row {
        const char* xml;
        const char* said;
    };
    const std::vector<Row> rows = {
        {"<Config><User ipd=\"0.07\"/></Config>", "not a settings document"},
        {"<Settings/>\n<Settings/>", "root element"},
    };
    for (const Row& row : rows) {
        const std::string file = root + "/root.xml";
        putFile(file, row.xml);
        const ToolResult result = onFile(file, {"check"});
        EXPECT_EQ(result.code, 1) << row.xml;
        EXPECT_NE(joined(result.out).find(row.said), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("No problems"), std::string::npos) << result.out;
    }
}

// A file kept byte for byte: 8-bit text loads and saves unchanged, but where the file
// says UTF-8 (or says nothing) other XML readers refuse it.
TEST_F(Check, TextThatIsNotUtf8IsAProblemWhereTheFileIsUtf8) {
    struct Row {
        const char* declaration;
        bool problem;
    };
    const std::vector<Row> rows = {
        {"<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n", true},
        {"<?xml version=\"1.0\" ?>\n", true},
        {"", true},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\" ?>\n", false},
    };
    for (const Row& row : rows) {
        const std::string file = root + "/legacy.xml";
        const std::string line = *row.declaration ? "2" : "1";
        // 0xE9 before the quote and 0xDF before the "e" each open a UTF-8 sequence that nothing
        // continues, while 0xC3 0xBC is a valid one and must not be reported. The literal is split
        // after \xDF because the "e" would otherwise be read as a further hex digit of the escape.
        putFile(file, std::string(row.declaration) + "<Settings version=\"caf\xE9\" log_dir=\"/var/log/\">\n"
                      "<Display>Gr\xC3\xBC\xDF" "e</Display></Settings>\n");
        const ToolResult result = onFile(file, {"check"});
        const std::string out = joined(result.out);
        // The unknown element <Display> holds the text, and is a warning of its own.
        if (!row.problem) {
            EXPECT_EQ(out.find("UTF-8"), std::string::npos) << out;
            EXPECT_NE(out.find("1 problem (1 warning)."), std::string::npos) << out;
            continue;
        }
        EXPECT_EQ(result.code, 1) << row.declaration << out;
        // Column 11 is where the attribute's name starts, behind the ten characters of "<Settings
        // ".
        EXPECT_NE(out.find(file + ":" + line + ":11 the attribute version of <Settings> holds the byte 0xE9, which is not "
                                  "UTF-8 in a file whose encoding is UTF-8: other XML readers refuse the file"),
                  std::string::npos) << out;
        // The text starts at column 10, behind the nine characters of "<Display>". The byte named
        // is 0xDF and not the 0xC3 before it.
        EXPECT_NE(out.find(":10 a text holds the byte 0xDF, which is not UTF-8"), std::string::npos) << out;
    }
}

// With no file named, check goes through the locations itself. The heading names the all-users
// file, the one that loads, and the problems of both files are listed together.
TEST_F(Check, ReportsABrokenUserFileAndTheFileThatLoadsInstead) {
    place("parse-error.xml", userFile());
    place("repeats.xml", allUsersFile());
    const ToolResult result = runTool({"check"});
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.out.find("Checked " + allUsersFile() + " (all_users location"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(userFile() + ":4:5"), std::string::npos) << result.out;
    EXPECT_NE(joined(result.out).find("a host sets it aside and copies the next file"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(allUsersFile() + ":6:"), std::string::npos) << result.out;
    // One for the user file that does not load and two for the repeated id and name in
    // repeats.xml.
    EXPECT_NE(result.out.find("3 problems."), std::string::npos) << result.out;
}

// Nothing is placed at any location here, and the absence of a file gives exit code 1 like a
// problem within one.
TEST_F(Check, NoFileAnywhereIsAProblem) {
    const ToolResult result = runTool({"check"});
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(joined(result.out).find("no settings file at any location; a host starts from the defaults"),
              std::string::npos) << result.out;
}

TEST_F(Check, JsonListsTheProblemsWithTheirPlaces) {
    const std::string file = place("enum-texts.xml", root + "/enum.xml");
    const ToolResult result = onFile(file, {"check", "--json"});
    EXPECT_EQ(result.code, 1);
    const nlohmann::json json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json["file"], file);
    EXPECT_EQ(json["location"], "explicit");
    // The same seven problems as in the enum-texts.xml row above, in the same order. This must be
    // an ASSERT: the index 3 below, on a const array, is undefined when the list is shorter.
    ASSERT_EQ(json["problems"].size(), 7u) << json.dump(2);
    const nlohmann::json& hand = json["problems"][3];
    EXPECT_EQ(hand["key"], "user.hand");
    EXPECT_EQ(hand["column"], 23);
    EXPECT_EQ(hand["severity"], "error");
    // Key, severity and place have fields of their own, so the message holds neither the key nor
    // the line breaks of the printed form.
    EXPECT_EQ(hand["message"], "\"LEFT \" is not one of left, right; the library reads it as right");
    EXPECT_EQ(hand["line"], 13);
    EXPECT_EQ(hand["file"], file);

    const std::string clean = place("full.xml", root + "/full.xml");
    const ToolResult ok = onFile(clean, {"check", "--json"});
    EXPECT_EQ(ok.code, 0);
    EXPECT_TRUE(nlohmann::json::parse(ok.out)["problems"].empty());
}

}  // namespace test
}  // namespace tervox
