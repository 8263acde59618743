// The commands of the tool, in one table (CommandTable.cpp). Each command is one file of
// this folder with one function that defines it: given the subcommand the table made
// (its name and summary), it adds the command's arguments, options and help, and returns
// how to run the command once the line is parsed. The tool defines only the command it
// runs (every command for the manual page and the completion scripts).
#ifndef TERVOX_TOOL_COMMAND_H
#define TERVOX_TOOL_COMMAND_H

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace tool {

// Options of the tool itself, filled before a command runs.
struct GlobalOptions {
    std::optional<std::string> file;  // --file PATH
};

// Runs a parsed command; returns the exit code.
using Run = std::function<int()>;

struct Command {
    const char* name;
    const char* summary;  // one line, for the list of commands
    Run (*define)(CLI::App& command, const GlobalOptions& global);
};

// Every command, in the order the help lists them.
const std::vector<Command>& commandTable();

Run defineWhere(CLI::App& command, const GlobalOptions& global);
Run defineShow(CLI::App& command, const GlobalOptions& global);
Run defineGet(CLI::App& command, const GlobalOptions& global);
Run defineSet(CLI::App& command, const GlobalOptions& global);
Run defineReset(CLI::App& command, const GlobalOptions& global);
Run defineAdd(CLI::App& command, const GlobalOptions& global);
Run defineRemove(CLI::App& command, const GlobalOptions& global);
Run defineDescribe(CLI::App& command, const GlobalOptions& global);
Run defineKeys(CLI::App& command, const GlobalOptions& global);
Run defineImport(CLI::App& command, const GlobalOptions& global);
Run defineCheck(CLI::App& command, const GlobalOptions& global);
Run defineInit(CLI::App& command, const GlobalOptions& global);
Run defineDraw(CLI::App& command, const GlobalOptions& global);
Run defineDiff(CLI::App& command, const GlobalOptions& global);
Run defineWatch(CLI::App& command, const GlobalOptions& global);

}  // namespace tool

#endif
