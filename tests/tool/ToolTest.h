// Runs the built tervox-settings binary, as a person or a script would, inside a
// temporary folder that the location variables point into.
#ifndef TERVOX_TESTS_TOOL_TOOLTEST_H
#define TERVOX_TESTS_TOOL_TOOLTEST_H

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TestUtil.h"

namespace tervox {
namespace test {

// What a run of the tool (or of another program) did: its exit code and output.
using ToolResult = ProcessResult;

// Runs the tool with `args`, feeding `input` on its standard input.
ToolResult runTool(const std::vector<std::string>& args, const std::string& input = "");

// Runs the tool with its standard output on a terminal (a pseudo-terminal); POSIX only.
ToolResult runToolOnTerminal(const std::vector<std::string>& args);

// The same for a command that runs until interrupted: once its standard error holds
// `ready`, calls `act`; once its standard output holds `done` (colour sequences and all),
// interrupts it (SIGINT) and returns what it printed.
ToolResult runToolOnTerminalUntil(const std::vector<std::string>& args, const std::string& ready,
                                  const std::function<void()>& act, const std::string& done);

// Every file and folder below `folder`, by path, with the bytes of each file.
std::map<std::string, std::string> snapshot(const std::string& folder);

// The lines of a text.
std::vector<std::string> lines(const std::string& text);

class ToolTest : public TempDirTest {
protected:
    // A fixture from tests/tool/data.
    static std::string fixture(const std::string& name);

    // Copies a fixture to `path`, creating its folder; returns `path`.
    static std::string place(const std::string& name, const std::string& path);

    // The tool with --file `path` before the command's arguments.
    static ToolResult onFile(const std::string& path, std::vector<std::string> args, const std::string& input = "");
};

}  // namespace test
}  // namespace tervox

#endif
