// The commands of the tool, in one table (CommandTable.cpp). Each command is one file of
// this folder with one function that defines it: it says what the command takes
// (Arguments) and returns how to run the command once the line is parsed. The tool
// defines only the command it runs (every command for the help, the manual page and the
// completion scripts).
#ifndef TERVOX_TOOL_COMMAND_H
#define TERVOX_TOOL_COMMAND_H

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commands/Arguments.h"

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
    Run (*define)(Arguments& arguments, const GlobalOptions& global);
};

// Every command, in the order the help lists them.
const std::vector<Command>& commandTable();

Run defineWhere(Arguments& arguments, const GlobalOptions& global);
Run defineShow(Arguments& arguments, const GlobalOptions& global);
Run defineGet(Arguments& arguments, const GlobalOptions& global);
Run defineSet(Arguments& arguments, const GlobalOptions& global);
Run defineReset(Arguments& arguments, const GlobalOptions& global);
Run defineAdd(Arguments& arguments, const GlobalOptions& global);
Run defineRemove(Arguments& arguments, const GlobalOptions& global);
Run defineDescribe(Arguments& arguments, const GlobalOptions& global);
Run defineKeys(Arguments& arguments, const GlobalOptions& global);
Run defineImport(Arguments& arguments, const GlobalOptions& global);
Run defineCheck(Arguments& arguments, const GlobalOptions& global);
Run defineInit(Arguments& arguments, const GlobalOptions& global);
Run defineDraw(Arguments& arguments, const GlobalOptions& global);
Run defineDiff(Arguments& arguments, const GlobalOptions& global);
Run defineWatch(Arguments& arguments, const GlobalOptions& global);

}  // namespace tool

#endif
