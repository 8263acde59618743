// The command line itself: help, version, usage errors in the tool's own words, and the
// exit codes that tell the kinds of failure apart.
#include "ToolTest.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace tervox {
namespace test {

using Usage = ToolTest;

namespace {

// Kept by hand: a command missing from this list gets no check of its help.
const std::vector<std::string> COMMANDS = {"where", "show", "get",   "set",  "reset", "add",  "remove", "describe", "keys",
                                           "import", "edit", "check", "init", "draw",  "diff", "watch",  "help"};

// Labels a failed row with its command line. The row without arguments reads (nothing), so its
// failure does not carry a blank label.
std::string joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
    return text.empty() ? "(nothing)" : text;
}

}  // namespace

TEST_F(Usage, HelpOnTheToolAndOnEveryCommandExitsZero) {
    const ToolResult top = runTool({"--help"});
    EXPECT_EQ(top.code, 0);
    // help and --help have to give the same text, for the tool here and for each listed command
    // below.
    EXPECT_EQ(runTool({"help"}).out, top.out);
    for (const std::string& line : lines(top.out)) EXPECT_LE(line.size(), 80u) << line;
    for (const std::string& command : COMMANDS) {
        EXPECT_NE(top.out.find(command), std::string::npos) << command;
        const ToolResult help = runTool({command, "--help"});
        EXPECT_EQ(help.code, 0) << command;
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
        EXPECT_EQ(runTool({"help", command}).out, help.out) << command;
        for (const std::string& line : lines(help.out)) EXPECT_LE(line.size(), 80u) << command << ": " << line;
    }
    // Each command's help ends with examples of it.
    EXPECT_NE(runTool({"help", "get"}).out.find("Examples:\n  tervox-settings get "), std::string::npos);
}

TEST_F(Usage, VersionPrintsTheProjectVersion) {
    const ToolResult result = runTool({"--version"});
    EXPECT_EQ(result.code, 0);
    // The number is taken from a macro, not spelled out, so a new version needs no change here.
    EXPECT_EQ(result.out, std::string("tervox-settings ") + TERVOX_TOOL_VERSION + "\n");
}

// Every usage error names the tool, says what is wrong and what was probably meant, in
// the tool's words (none of the argument parser's), and exits with 2.
TEST_F(Usage, UsageErrorsAreSaidInTheToolsWords) {
    struct Row {
        std::vector<std::string> args;
        const char* said;
    };
    // said is a fragment that must occur somewhere in the message. Many words are near misses, so
    // the suggestion is tested along with the refusal. --fil stands before show and is still
    // reported under show. For user.ipd=0.064 the tool splits the word at the sign and offers the
    // corrected command, and -x is taken for an option because no -- precedes it.
    const std::vector<Row> rows = {
        {{}, "tervox-settings: a command is needed (usage: tervox-settings [--file PATH] COMMAND ...)"},
        {{"--file", "given.xml"}, "a command is needed"},
        {{"shwo"}, "unknown command shwo (did you mean show?)"},
        {{"describ", "user.ipd"}, "unknown command describ (did you mean describe?)"},
        {{"dif", "a.xml", "b.xml"}, "unknown command dif (did you mean diff?)"},
        {{"help", "sett"}, "unknown command sett (did you mean set?)"},
        {{"show", "--jsn"}, "tervox-settings: show: unknown option --jsn (did you mean --json?)"},
        {{"show", "--colour"}, "show: unknown option --colour (did you mean --color?)"},
        {{"--fil", "given.xml", "show"}, "show: unknown option --fil (did you mean --file?)"},
        {{"set", "user.audio.output_device", "-x"}, "set: unknown option -x; tervox-settings set --help lists the "
                                                    "options (a value that begins with a dash follows --)"},
        {{"get"}, "get: KEY is missing (usage: tervox-settings [--file PATH] get KEY"},
        {{"set", "user.ipd=0.064"}, "set: VALUE is missing (usage: tervox-settings [--file PATH] set KEY VALUE "
                                    "[MORE...] [--force] [--dry-run]); a value follows its key after a blank: did you "
                                    "mean tervox-settings set user.ipd 0.064?"},
        {{"show", "user", "extra"}, "show: one word too many: extra (usage: tervox-settings [--file PATH] show [PREFIX]"},
        {{"--file"}, "--file needs a value (PATH)"},
        {{"draw", "-o"}, "draw: --output needs a value (FILE)"},
        {{"--file", "a.xml", "--file", "b.xml", "show"}, "show: --file is given more than once; give it once"},
        {{"--color=alwys", "show"}, "--color takes always, never or auto, not alwys (did you mean always?)"},
        {{"set", "user.ipdd", "0.06"}, "unknown key user.ipdd (did you mean user.ipd?)"},
        {{"set", "display.display[3].ofset", "(0, 0, 0)"}, "(did you mean display.display[3].offset?)"},
        {{"get", "display.dispaly[id=2].offset"}, "(did you mean display.display[id=2].offset?)"},
        {{"get", "display.display[id=\"2].offset"}, "the quoted text has no closing \""},
        {{"reset", "calibraton"}, "(did you mean calibration?)"},
        {{"set", "", "1"}, "unknown key \"\" (an empty key)"},
        {{"set", "user.audio.output_device", "\"a\\q\""}, "is in quotes but no quoted text"},
        {{"get", "--default", "x", "user"}, "get: --default takes the key of one value, not user"},
        {{"diff", "a.xml"}, "diff compares the two files it is given (diff A B), or one with the defaults"},
    };
    for (const Row& row : rows) {
        // The row with user.ipdd runs with no settings file at any location and still ends with 2,
        // where the valid key user.ipd would end with 4. The key is thus judged before the lack of
        // a file is reported.
        const ToolResult result = runTool(row.args);
        EXPECT_EQ(result.code, 2) << joined(row.args) << ": " << result.err;
        EXPECT_TRUE(result.out.empty()) << joined(row.args);
        EXPECT_EQ(result.err.rfind("tervox-settings: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(row.said), std::string::npos) << joined(row.args) << "\n" << result.err;
        EXPECT_EQ(lines(result.err).size(), 1u) << result.err;
        // The first four are phrases of the argument parser, which must not leak through. The last
        // would appear if the value of --file were mistaken for a command, as could happen in the
        // row that gives given.xml and no command.
        for (const char* parser : {"was not expected", "is required", "Run with --help", "required but received",
                                   "unknown command given.xml"})
            EXPECT_EQ(result.err.find(parser), std::string::npos) << joined(row.args) << ": " << result.err;
    }
}

// One exit code for each kind of failure, for every command that meets it.
TEST_F(Usage, ExitCodesTellTheKindsOfFailureApart) {
    // Each copy stands for one situation: full.xml loads and can be changed, odd.xml has names
    // that check reports, broken.xml does not parse, and locked.xml can be read but not written.
    const std::string file = place("full.xml", root + "/full.xml");
    const std::string odd = place("unknown-names.xml", root + "/odd.xml");
    const std::string broken = place("parse-error.xml", root + "/broken.xml");
    const std::string locked = place("full.xml", root + "/locked.xml");
#if defined(_WIN32)
    // Cleared again after the rows, because Windows refuses to delete a read-only file.
    ASSERT_TRUE(::SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY));
#else
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
#endif
    struct Row {
        std::vector<std::string> args;
        int code;
    };
    // What separates 2 from 3 is whether the key could exist: user.elbow is no key at all, whereas
    // display.display[id=9].name is a proper key whose record this file lacks. The commands that
    // would change full.xml are all refused, so the rows do not affect one another. The set
    // without --file ends with 4 because this test puts nothing at the user or all-users location.
    const std::vector<Row> rows = {
        {{"--file", file, "get", "user.ipd"}, 0},
        {{"--file", file, "set", "user.ipd", "abc"}, 1},                      // refused
        {{"--file", file, "set", "user.ipd", "64"}, 1},                       // implausible
        {{"--file", file, "remove", "display.display[0]"}, 1},                // needs --force
        {{"--file", odd, "check"}, 1},                                        // problems found
        {{"--file", file, "get", "user.elbow"}, 2},                           // no such key
        {{"--file", file, "get", "display.display[id=9].name"}, 3},           // no such record
        {{"--file", file, "set", "display.display[5].name", "x"}, 3},
        {{"--file", file, "remove", "--force", "tracker.device[name=\"x\"]"}, 3},
        {{"--file", file, "show", "tracker.device[4]"}, 3},
        {{"--file", broken, "get", "user.ipd"}, 4},                           // the file cannot be read
        {{"--file", root + "/none.xml", "show"}, 4},
        {{"set", "user.ipd", "0.064"}, 4},                                    // no file at any location
        {{"diff", file, broken}, 4},
        {{"--file", locked, "set", "user.ipd", "0.064"}, 5},                  // the file cannot be written
        {{"--file", locked, "reset", "user.ipd"}, 5},
        {{"--file", file, "draw", "-o", root + "/no/folder/x.svg"}, 5},
    };
    for (const Row& row : rows) {
        const ToolResult result = runTool(row.args);
        // EXPECT, unlike ASSERT, lets the remaining rows run, and on Windows the read-only
        // attribute is still cleared after a mismatch.
        EXPECT_EQ(result.code, row.code) << joined(row.args) << ": " << result.err;
    }
#if defined(_WIN32)
    ::SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
}

#if !defined(_WIN32)
// Output that cannot be written (/dev/full stands for a full disk behind a redirection)
// is an error with its own exit code, never a success with the listing cut short.
TEST_F(Usage, OutputThatCannotBeWrittenIsAnError) {
    const std::string file = place("full.xml", root + "/full.xml");
    const std::string err = root + "/err.txt";
    const std::vector<std::vector<std::string>> rows = {
        {"--file", file, "show"},
        {"--file", file, "show", "--json"},
        {"--file", file, "get", "user.ipd"},
        {"--file", file, "draw"},
        {"--help"},
    };
    for (const std::vector<std::string>& args : rows) {
        // The process is started directly, not through runTool, because its standard output has to
        // go to a chosen device. /dev/full can be opened, but writes to it fail for lack of space.
        ChildProcess tool(TERVOX_TOOL_PATH, args, "/dev/full", err);
        ASSERT_TRUE(tool.running()) << joined(args);
        // A short output such as the one line of get can sit in a buffer until the program ends,
        // so the failure may show only when that is flushed. Code 5 for that row means that the
        // tool notices it even then.
        EXPECT_EQ(tool.wait(), 5) << joined(args);
        EXPECT_NE(readFile(err).find("tervox-settings: standard output cannot be written"), std::string::npos)
            << joined(args) << ": " << readFile(err);
    }
    const std::string before = readFile(file);
    ChildProcess changed(TERVOX_TOOL_PATH, {"--file", file, "set", "user.ipd", "0.064"}, "/dev/full", err);
    EXPECT_EQ(changed.wait(), 0) << readFile(err);  // prints nothing: nothing is lost
    // The fixture holds an ipd of 0.065, so storing 0.064 must change the bytes. Without this
    // check, an exit code of 0 could hide a set that did nothing.
    EXPECT_NE(readFile(file), before);
}
#endif

TEST_F(Usage, FileAndColorMayFollowTheCommand) {
    const std::string file = place("full.xml", root + "/given.xml");
    // onFile puts --file in front of the command, so tests that go through it do not cover this
    // order.
    const ToolResult result = runTool({"get", "user.hand", "--file", file, "--color", "never"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "left\n");
}

}  // namespace test
}  // namespace tervox
