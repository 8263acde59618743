// The command line itself: help, version, exit codes of usage errors.
#include "ToolTest.h"

namespace tervox {
namespace test {

using Usage = ToolTest;

// The loop checks both directions: the tool's help has to name each command, and each command's
// own help has to exit 0 and name that command. A command added to the tool is covered only once
// its name is in this list.
TEST_F(Usage, HelpOnTheToolAndOnEveryCommandExitsZero) {
    const ToolResult top = runTool({"--help"});
    EXPECT_EQ(top.code, 0);
    for (const char* command : {"where", "show", "get", "set", "reset", "add", "remove", "describe", "keys", "import",
                                "check", "init", "draw", "diff", "watch"}) {
        EXPECT_NE(top.out.find(command), std::string::npos) << command;
        const ToolResult help = runTool({command, "--help"});
        EXPECT_EQ(help.code, 0) << command;
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
        // size() counts bytes, so a character outside ASCII in a help text uses up more than one
        // of the 80.
        for (const std::string& line : lines(help.out)) EXPECT_LE(line.size(), 80u) << command << ": " << line;
    }
}

TEST_F(Usage, VersionPrintsTheProjectVersion) {
    const ToolResult result = runTool({"--version"});
    EXPECT_EQ(result.code, 0);
    // The whole output is compared, so an extra line or a missing final newline fails the test.
    EXPECT_EQ(result.out, std::string("tervox-settings ") + TERVOX_TOOL_VERSION + "\n");
}

// Keys the settings do not have count as usage errors too, and so exit with 2 like a missing
// argument, not with the code of a change that failed.
TEST_F(Usage, UsageErrorsExitTwoWithAMessageOnStderr) {
    const std::vector<std::vector<std::string>> cases = {
        {},                          // no command
        {"frobnicate"},              // unknown command
        {"show", "--colour"},        // unknown option
        {"get"},                     // missing key
        {"set", "user.hand"},        // missing value
        {"set", "user.elbow", "1"},  // a key set does not know
        {"reset", "usr"},            // nor reset
        {"describe", "user.elbow"},  // nor describe
        {"--file"},                  // option without its path
    };
    for (const std::vector<std::string>& args : cases) {
        // Names the failing row in the messages; for the row without arguments it stays empty.
        std::string joined;
        for (const std::string& arg : args) joined += arg + " ";
        const ToolResult result = runTool(args);
        EXPECT_EQ(result.code, 2) << joined << result.err;
        // Nothing may reach standard output, or a script that captures it would take the error for
        // a result.
        EXPECT_TRUE(result.out.empty()) << joined;
        EXPECT_FALSE(result.err.empty()) << joined;
    }
}

TEST_F(Usage, AnUnknownCommandOrKeyGetsWhatWasProbablyMeant) {
    struct Row {
        std::vector<std::string> args;
        // A part of the expected message: find() looks for it anywhere in stderr, so a row can
        // leave out what comes before or after it.
        const char* said;
    };
    // Suggestions carry the index that was typed. isKnownKey looks up display.display[3].ofset as
    // display.display[N].ofset, then puts [3] back into the key it suggests.
    const std::vector<Row> rows = {
        {{"shwo"}, "unknown command shwo (did you mean show?)"},
        {{"describ", "user.ipd"}, "unknown command describ (did you mean describe?)"},
        {{"set", "user.ipdd", "0.06"}, "unknown key user.ipdd (did you mean user.ipd?)"},
        {{"set", "display.display[3].ofset", "(0, 0, 0)"}, "(did you mean display.display[3].offset?)"},
        {{"reset", "calibraton"}, "(did you mean calibration?)"},
        {{"dif", "a.xml", "b.xml"}, "unknown command dif (did you mean diff?)"},
        {{"set", "", "1"}, "unknown key \"\" (an empty key)"},
        {{}, "a command is needed; tervox-settings --help lists the commands"},
        {{"--file", "given.xml"}, "a command is needed"},
        // An option the tool does not know is named, not the word after it.
        {{"--fil", "given.xml", "show"}, "--fil"},
    };
    for (const Row& row : rows) {
        const ToolResult result = runTool(row.args);
        // One row has no arguments, so args[0] may be read only after the empty() check.
        EXPECT_EQ(result.code, 2) << (row.args.empty() ? "(none)" : row.args[0]);
        EXPECT_NE(result.err.find(row.said), std::string::npos) << result.err;
        // Matters for the rows where given.xml follows an option, known or not: the path must not
        // be taken for the command.
        EXPECT_EQ(result.err.find("unknown command given.xml"), std::string::npos) << result.err;
    }
}

TEST_F(Usage, FileMayFollowTheCommand) {
    const std::string file = place("full.xml", root + "/given.xml");
    const ToolResult result = runTool({"get", "user.hand", "--file", file});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "left\n");
}

}  // namespace test
}  // namespace tervox
