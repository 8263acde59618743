// Colour in show, check, diff and watch: on a terminal only, never with NO_COLOR set or on a
// dumb terminal (unless --color says otherwise), and the words and their places the same
// as in plain output.
#include "ToolTest.h"

namespace tervox {
namespace test {

using Colour = ToolTest;

namespace {

const std::string ESCAPE = "\033[";

// `text` without the terminal's colour sequences (ESC [ digits and semicolons m).
std::string withoutColour(const std::string& text) {
    std::string plain;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text.compare(at, ESCAPE.size(), ESCAPE) == 0) {
            // at is moved onto the m and the loop's ++at steps over it, so "\033[31mred\033[0m"
            // gives "red". A sequence with no m after it drops the rest of the text.
            at = text.find('m', at);
            if (at == std::string::npos) break;
            continue;
        }
        plain += text[at];
    }
    return plain;
}

}  // namespace

TEST_F(Colour, OnATerminalOnlyAndNeverWithNoColourOrADumbTerminal) {
    const std::string file = place("full.xml", root + "/full.xml");
    const std::string broken = place("enum-texts.xml", root + "/enum-texts.xml");
    // Both variables are pinned so that the environment the tests happen to run in does not decide
    // the result.
    ScopedEnv term("TERM", "xterm-256color");
    ScopedEnv noColour("NO_COLOR", std::nullopt);
    // check runs on a file with problems and on a clean one, as both outputs have to be coloured.
    const std::vector<std::vector<std::string>> commands = {
        {"--file", file, "show"}, {"--file", broken, "check"}, {"--file", file, "check"}, {"diff", file, broken}};
    for (const std::vector<std::string>& command : commands) {
        const std::string name = command[1] + " " + command[2];
        const ToolResult plain = runTool(command);
        const ToolResult coloured = runToolOnTerminal(command);
        EXPECT_EQ(plain.out.find(ESCAPE), std::string::npos) << name;
        EXPECT_NE(coloured.out.find(ESCAPE), std::string::npos) << name << coloured.out;
        EXPECT_EQ(withoutColour(coloured.out), plain.out) << name;
        EXPECT_EQ(coloured.code, plain.code) << name;
        // An empty NO_COLOR counts as set too. Each value lasts for one round only, so the dumb
        // terminal below is tried without it.
        for (const char* value : {"1", ""}) {
            ScopedEnv set("NO_COLOR", value);
            EXPECT_EQ(runToolOnTerminal(command).out, plain.out) << name << " NO_COLOR=" << value;
        }
        ScopedEnv dumb("TERM", "dumb");
        EXPECT_EQ(runToolOnTerminal(command).out, plain.out) << name << " TERM=dumb";
    }
}

// --color always and never decide it whatever the output and the environment; auto is
// the rule above.
TEST_F(Colour, ColorAlwaysNeverOrAuto) {
    const std::string file = place("full.xml", root + "/full.xml");
    ScopedEnv term("TERM", "xterm-256color");
    ScopedEnv noColour("NO_COLOR", "1");
    const ToolResult plain = runTool({"--file", file, "show"});
    EXPECT_EQ(plain.out.find(ESCAPE), std::string::npos);
    const ToolResult always = runTool({"--color=always", "--file", file, "show"});  // a pipe, and NO_COLOR set
    EXPECT_NE(always.out.find(ESCAPE), std::string::npos);
    EXPECT_EQ(withoutColour(always.out), plain.out);
    EXPECT_EQ(runTool({"--file", file, "show", "--color", "auto"}).out, plain.out);
    ScopedEnv colourful("NO_COLOR", std::nullopt);
    EXPECT_NE(runToolOnTerminal({"--file", file, "show"}).out.find(ESCAPE), std::string::npos);
    EXPECT_EQ(runToolOnTerminal({"--file", file, "show", "--color=never"}).out.find(ESCAPE), std::string::npos);
}

TEST_F(Colour, WatchColoursEachChangeOnATerminalOnly) {
    const std::string file = place("full.xml", root + "/full.xml");
    ScopedEnv term("TERM", "xterm-256color");
    ScopedEnv noColour("NO_COLOR", std::nullopt);
    const std::string plain = "user.ipd: 0.065 -> 0.07\n";
    for (const bool coloured : {true, false}) {
        // The round before left 0.07 in the file, and setting 0.07 again would be no change to
        // report.
        putFile(file, readFile(fixture("full.xml")));
        // An optional lets the variable be set on a condition and still last to the end of the
        // round.
        std::optional<ScopedEnv> off;
        if (!coloured) off.emplace("NO_COLOR", "1");
        // The value is set from a callback tied to the text "watching", since a change made before
        // the watch has read the file would not show.
        const ToolResult watched = runToolOnTerminalUntil(
            {"--file", file, "watch"}, "watching",
            [&] { EXPECT_EQ(runTool({"--file", file, "set", "user.ipd", "0.07"}).code, 0); }, "0.07");
        EXPECT_EQ(watched.code, 0) << watched.err;
        EXPECT_EQ(watched.out.find(ESCAPE) != std::string::npos, coloured) << watched.out;
        EXPECT_EQ(withoutColour(watched.out), plain);
    }
}

}  // namespace test
}  // namespace tervox
