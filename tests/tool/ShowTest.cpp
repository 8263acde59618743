// show: every value as the library reads it, human and JSON.
#include <nlohmann/json.hpp>

#include <map>

#include "ToolTest.h"

namespace tervox {
namespace test {

using Show = ToolTest;

namespace {

// The "key = value" lines of show's output, by key; the other lines are skipped.
std::map<std::string, std::string> shownValues(const std::string& out) {
    std::map<std::string, std::string> values;
    for (const std::string& line : lines(out)) {
        // The first " = " is taken as the sign, so a value that contains one itself stays whole.
        const std::size_t sign = line.find(" = ");
        if (line.empty() || line[0] == '#' || sign == std::string::npos) continue;
        // The key ends at its first blank because show pads keys to line up the signs: "user.ipd
        // = 0.065" gives user.ipd and 0.065. The + 3 skips the sign and the blank on either side
        // of it.
        values[line.substr(0, line.find(' '))] = line.substr(sign + 3);
    }
    return values;
}

}  // namespace

TEST_F(Show, PrintsOneLinePerValueGroupedBySection) {
    const std::string file = place("full.xml", root + "/full.xml");
    const ToolResult result = onFile(file, {"show"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_TRUE(result.err.empty()) << result.err;
    EXPECT_EQ(result.out.rfind("# " + file + " (explicit location)\n", 0), 0u) << result.out;
    for (const char* group : {"# settings: the root element Settings\n", "# calibration: Hardware/Calibration\n",
                              "# controlpanel: Software/ControlPanel\n", "# display: Hardware\n",
                              "# tracker: Hardware/Tracker\n", "# user: User\n"})
        EXPECT_NE(result.out.find(group), std::string::npos) << group << result.out;
    const std::map<std::string, std::string> values = shownValues(result.out);
    // Text stands in quotes, which makes an empty name visible as "", while numbers, enumerations
    // and vectors stand bare. The rows are a selection, not the whole listing.
    const std::map<std::string, std::string> expected = {
        {"version", "\"2.4\""},
        {"calibration.stylus.algorithm", "HEURISTIC"},
        {"calibration.glasses.illumination", "12"},
        {"controlpanel.location.mode", "point"},
        {"display.primary_id", "2"},
        {"display.display[0].name", "\"Desk panel\""},
        {"display.display[0].offset", "(-0.25, 0, 0.1)"},
        {"display.edid[0].string", "\"TVX0101\""},
        {"tracker.default.head.device_name", "\"camera\""},
        {"tracker.default.primary.name", "\"\""},
        {"tracker.device[0].rotation", "(1, 0, 0; 0, 0.707107, -0.707107; 0, 0.707107, 0.707107)"},
        {"tracker.device[0].plugin[1].platform", "Win64"},
        {"tracker.device[0].plugin[1].release_name", "\"cam64.dll\""},
        {"tracker.device[0].target[0].type", "HEAD"},
        {"user.ipd", "0.065"},
        {"user.hand", "left"},
        {"user.audio.output_device", "\"USB headset\""},
        {"user.audio.listening", "headphones"},
    };
    for (const auto& row : expected) {
        // The assertion stops the test before at(), which throws on a key that is not in the map.
        ASSERT_EQ(values.count(row.first), 1u) << row.first;
        EXPECT_EQ(values.at(row.first), row.second) << row.first;
    }
}

TEST_F(Show, AlignsTheSignsOfEachRecord) {
    const std::string file = place("full.xml", root + "/full.xml");
    const std::string out = onFile(file, {"show"}).out;
    // The sign's column follows the longest key of a record, not of the listing:
    // display.primary_id is followed by one blank, while display.display[0].id on the next line
    // gets ten. The blocks of two lines also pin down which value follows which.
    for (const char* block : {"calibration.auto_recalibrate     = true\ncalibration.client_pinging       = false\n",
                              "controlpanel.size.x        = 640\n",
                              "display.primary_id = 2\ndisplay.display[0].id          = 2\n",
                              "tracker.device[0].name     = \"camera\"\ntracker.device[0].position = (0, 0.2, 0)\n",
                              "user.ipd                  = 0.065\n"})
        EXPECT_NE(out.find(block), std::string::npos) << block << "\n" << out;
}

TEST_F(Show, JsonNestsAsTheKeysDo) {
    const std::string file = place("full.xml", root + "/full.xml");
    const ToolResult result = onFile(file, {"show", "--json"});
    ASSERT_EQ(result.code, 0) << result.err;
    // parse() throws on stray text before or after the document, so show --json has to keep any
    // notes off the standard output.
    const nlohmann::json json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json["version"], "2.4");
    EXPECT_EQ(json["calibration"]["rate"]["milli_seconds"], 16);
    EXPECT_EQ(json["calibration"]["stylus"]["exposure"], 10);
    EXPECT_EQ(json["display"]["primary_id"], 2);
    EXPECT_EQ(json["display"]["display"][0]["size"]["width"], 0.52);
    EXPECT_EQ(json["display"]["display"][0]["offset"], nlohmann::json({-0.25, 0.0, 0.1}));
    EXPECT_EQ(json["display"]["edid"][0]["string"], "TVX0101");
    // Flags are JSON booleans, not text: the string "true" would not compare equal.
    EXPECT_EQ(json["tracker"]["tracking_server_hidden"], true);
    EXPECT_EQ(json["tracker"]["default"]["head"]["device_name"], "camera");
    EXPECT_EQ(json["tracker"]["default"]["primary"]["name"], "");
    const nlohmann::json& device = json["tracker"]["device"][0];
    EXPECT_EQ(device["name"], "camera");
    // The matrix is an array of rows, so rotation[1] is the second row, the part between the two
    // semicolons in the human listing.
    EXPECT_EQ(device["rotation"][1], nlohmann::json({0.0, 0.707107, -0.707107}));
    EXPECT_EQ(device["plugin"][1]["platform"], "Win64");
    EXPECT_EQ(device["target"][0]["id"], 0);
    EXPECT_EQ(json["controlpanel"]["location"]["mode"], "point");
    EXPECT_EQ(json["user"]["ipd"], 0.065);
    EXPECT_EQ(json["user"]["scale"], 1.5);
    EXPECT_EQ(json["user"]["stylus_led_enabled"], false);
    EXPECT_EQ(json["user"]["buttonmap"]["first"], 2);
    EXPECT_EQ(json["user"]["audio"]["listening"], "headphones");
    // The JSON's paths are the keys that show prints.
    const ToolResult part = onFile(file, {"show", "--json", "tracker.device[0].plugin[1]"});
    ASSERT_EQ(part.code, 0) << part.err;
    // The part keeps its full path from the root, and the plugin keeps index 1 although its
    // neighbour was not asked for, so one path works on the whole output and on a part of it.
    EXPECT_EQ(nlohmann::json::parse(part.out)["tracker"]["device"][0]["plugin"][1]["release_name"], "cam64.dll");
}

TEST_F(Show, APrefixShowsOnlyWhatIsBelowIt) {
    const std::string file = place("full.xml", root + "/full.xml");
    const ToolResult result = onFile(file, {"show", "user.buttonmap"});
    ASSERT_EQ(result.code, 0) << result.err;
    // The heading narrows with the prefix, from User to User/ButtonMap.
    EXPECT_NE(result.out.find("# user: User/ButtonMap\nuser.buttonmap.first  = 2\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("user.ipd"), std::string::npos);
    const ToolResult unknown = onFile(file, {"show", "usr"});
    // A misspelt section is a mistake in the command line, hence 2 and a suggestion.
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.err.find("did you mean user?"), std::string::npos) << unknown.err;
    // A record the file lacks is no usage error: exit code 3, as for get, set and reset.
    const ToolResult absent = onFile(file, {"show", "display.display[5]"});
    EXPECT_EQ(absent.code, 3);
    EXPECT_NE(absent.err.find("no display.display[5]"), std::string::npos) << absent.err;
}

TEST_F(Show, WithNoFileShowsTheDefaultsAndSaysSo) {
    const ToolResult result = runTool({"show", "--json"});
    ASSERT_EQ(result.code, 0) << result.err;
    // The note goes to the standard error, which leaves the standard output as pure JSON for the
    // parse below.
    EXPECT_NE(result.err.find("defaults"), std::string::npos) << result.err;
    const nlohmann::json json = nlohmann::json::parse(result.out);
    // These defaults differ from the values in full.xml, for example an ipd of 0.06 against 0.065
    // and KALMAN against HEURISTIC, so a mix-up with that fixture would show.
    EXPECT_EQ(json["version"], "Unknown");
    EXPECT_EQ(json["calibration"]["rate"]["milli_seconds"], -2);
    EXPECT_EQ(json["calibration"]["stylus"]["algorithm"], "KALMAN");
    EXPECT_EQ(json["user"]["ipd"], 0.06);
    EXPECT_EQ(json["user"]["stylus_led_enabled"], true);
    EXPECT_EQ(json["controlpanel"]["location"]["mode"], "center");
    // Without records the lists are empty arrays, not null, so a script can loop over them with no
    // special case.
    EXPECT_EQ(json["display"]["display"], nlohmann::json::array());
    EXPECT_EQ(json["tracker"]["device"], nlohmann::json::array());
}

TEST_F(Show, ShowsTheFileAHostLoads) {
    // The user file comes first but does not parse, so the walk goes on to the all-users file. 2.4
    // is the version in that file; the defaults would give Unknown.
    place("parse-error.xml", userFile());
    place("full.xml", allUsersFile());
    const ToolResult result = runTool({"get", "version"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "2.4\n");
}

TEST_F(Show, AnExplicitFileThatDoesNotLoadIsAnError) {
    const std::string broken = place("parse-error.xml", root + "/broken.xml");
    // A file named with --file gets no substitute: whether it is broken or absent, show neither
    // turns to another location nor prints the defaults.
    for (const std::string& file : {broken, root + "/missing.xml"}) {
        const ToolResult result = onFile(file, {"show"});
        EXPECT_EQ(result.code, 4) << file;
        EXPECT_TRUE(result.out.empty()) << file;
        EXPECT_EQ(lines(result.err).size(), 1u) << result.err;
        EXPECT_EQ(result.err.rfind("tervox-settings: " + file + ": ", 0), 0u) << result.err;
    }
}

TEST_F(Show, FitsEightyColumnsForTheSample) {
    const ToolResult result = onFile(TERVOX_TOOL_SAMPLE, {"show"});
    ASSERT_EQ(result.code, 0) << result.err;
    for (const std::string& line : lines(result.out))
        if (line.rfind("# ", 0) != 0) {
            // Lines that begin with "# " are exempt, since they can carry the file's path, whose
            // length depends on the machine.
            EXPECT_LE(line.size(), 80u) << line;
        }
}

}  // namespace test
}  // namespace tervox
