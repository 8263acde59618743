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

// A command line that shows a command at work, and what it does.
struct Example {
    const char* line;  // "tervox-settings set user.ipd 0.064"
    const char* does;  // "Sets the IPD to 64 mm"
};

struct Command {
    const char* name;
    const char* summary;  // one line, for the list of commands
    Run (*define)(Arguments& arguments, const GlobalOptions& global);
    std::vector<Example> examples;  // for its help and the manual page's EXAMPLES
};

// Every command, in the order the help lists them.
const std::vector<Command>& commandTable();

// The examples of a command as its help ends with them: "\n\nExamples:\n  LINE\n      DOES".
std::string examplesText(const Command& command);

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
Run defineEdit(Arguments& arguments, const GlobalOptions& global);
Run defineHelp(Arguments& arguments, const GlobalOptions& global);

}  // namespace tool

#endif
