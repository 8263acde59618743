// What the tool says about a command line it cannot run, in its own words: each usage
// error names the tool and the command, says what is wrong and suggests the option or
// form probably meant, with the command's usage line. The parser (CLI11) only finds the
// fault; the words are these.
#ifndef TERVOX_TOOL_USAGE_H
#define TERVOX_TOOL_USAGE_H

#include <string>

#include <CLI/CLI.hpp>

namespace tool {

// "tervox-settings [--file PATH] set KEY VALUE [MORE...] [--force] [--dry-run]": what is
// required bare, what may be left out in brackets, what may come several times with
// "...".
std::string usageLine(const CLI::App& command);

// Says on stderr what is wrong with the line `app` could not parse (`error`, or null for
// words it left over), for `command` (null: the tool itself), and returns the exit code
// of a usage error.
int usageError(const CLI::App& app, const CLI::App* command, const CLI::ParseError* error);

}  // namespace tool

#endif
