// The commands of the tool. Each adds itself to the command line and hands back how to
// run it once the line is parsed; run() returns the exit code.
#ifndef TERVOX_TOOL_COMMANDS_H
#define TERVOX_TOOL_COMMANDS_H

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

namespace tool {

// Options of the tool itself, filled before a command runs.
struct GlobalOptions {
    std::optional<std::string> file;  // --file PATH
};

struct Command {
    CLI::App* app;
    std::function<int()> run;
};

Command addWhereCommand(CLI::App& app, const GlobalOptions& global);
Command addShowCommand(CLI::App& app, const GlobalOptions& global);
Command addGetCommand(CLI::App& app, const GlobalOptions& global);
Command addSetCommand(CLI::App& app, const GlobalOptions& global);
Command addResetCommand(CLI::App& app, const GlobalOptions& global);
Command addAddCommand(CLI::App& app, const GlobalOptions& global);
Command addRemoveCommand(CLI::App& app, const GlobalOptions& global);
Command addDescribeCommand(CLI::App& app, const GlobalOptions& global);
Command addKeysCommand(CLI::App& app, const GlobalOptions& global);
Command addImportCommand(CLI::App& app, const GlobalOptions& global);
Command addCheckCommand(CLI::App& app, const GlobalOptions& global);
Command addInitCommand(CLI::App& app, const GlobalOptions& global);
Command addDrawCommand(CLI::App& app, const GlobalOptions& global);
Command addDiffCommand(CLI::App& app, const GlobalOptions& global);
Command addWatchCommand(CLI::App& app, const GlobalOptions& global);

}  // namespace tool

#endif
