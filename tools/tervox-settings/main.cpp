// tervox-settings: find, read, check and change the settings file of a Tervox system
// through the settings library, as any host of the library would.
#include <cstdio>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include <tervox/SettingsKeys.h>

#include "commands/Command.h"
#include "output/Report.h"
#include "shell/Completion.h"
#include "shell/ManualPage.h"

#ifndef TERVOX_TOOL_VERSION
#define TERVOX_TOOL_VERSION "unknown"
#endif

namespace {

const char* const DESCRIPTION =
    "Find, read, check and change the settings file (Settings.xml) of a Tervox\n"
    "system. Without --file the tool looks where the settings library looks: the\n"
    "user location, then the all-users location (see `where`).";

// The end of every command's help; the manual page says it once.
const char* const COMMAND_FOOTER =
    "\n\nThe tool's option --file PATH names the settings file to use; it may come\n"
    "before or after the command. Exit codes: 0 success, 1 failure or problems\n"
    "found, 2 usage error.";

const std::string VERSION = std::string("tervox-settings ") + TERVOX_TOOL_VERSION;

// An option of the tool itself, before the command: --help, --version, --file=PATH.
bool isToolOption(const std::string& word) {
    return word == "-h" || word == "--help" || word == "--version" || word.compare(0, 7, "--file=") == 0;
}

// The command named on the command line: the first word that is not an option of the
// tool or the path of --file (a command's name, or a misspelt one). Empty when there is
// none, and when an option the tool does not know comes first (CLI11 names it: the word
// after it may be its value).
std::string commandWord(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--file") {
            ++i;
            continue;
        }
        if (!word.empty() && word[0] == '-' && !isToolOption(word)) return "";
        if (!word.empty() && word[0] != '-') return word;
    }
    return "";
}

// The build makes the manual page and the shell completion scripts from the command
// line (see ManualPage.h, Completion.h) with options the help does not list.
bool printsMadeFile(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    return (argc == 2 && first == "--print-manual-page") || (argc == 3 && first == "--print-completion");
}

int printMadeFile(const CLI::App& app, int argc, char** argv) {
    if (argc == 2) {
        std::fputs(tool::manualPage(app, VERSION, COMMAND_FOOTER).c_str(), stdout);
        return tool::EXIT_OK;
    }
    const std::string script = tool::completionScript(app, argv[2]);
    if (script.empty()) {
        tool::printError("", std::string("no completion for the shell ") + argv[2] + " (bash, zsh)");
        return tool::EXIT_USAGE;
    }
    std::fputs(script.c_str(), stdout);
    return tool::EXIT_OK;
}

// "unknown command X (did you mean Y?)": a usage error.
int unknownCommand(const std::string& word) {
    std::vector<std::string> names;
    for (const tool::Command& command : tool::commandTable()) names.push_back(command.name);
    const std::string meant = tervox::internal::SettingsKeys::suggestName(word.c_str(), names);
    tool::printError("", "unknown command " + word + (meant.empty() ? "" : " (did you mean " + meant + "?)") +
                             "; tervox-settings --help lists the commands");
    return tool::EXIT_USAGE;
}

// Parses the line; false, with `code` the exit code, when it is an error or asked for
// help or the version.
bool parse(CLI::App& app, int argc, char** argv, int& code) {
    try {
        app.parse(argc, argv);
        return true;
    } catch (const CLI::ParseError& error) {
        if (dynamic_cast<const CLI::RequiredError*>(&error) && app.get_subcommands().empty()) {
            tool::printError("", "a command is needed; tervox-settings --help lists the commands");
            code = tool::EXIT_USAGE;
        } else {
            code = app.exit(error) == 0 ? tool::EXIT_OK : tool::EXIT_USAGE;
        }
        return false;
    }
}

// The commands set up on `app`, each with how to run it: the command named on the line
// alone, with its options and help, so that the start of the tool does not pay for the
// others; every command when none is named (the help, a usage error, the manual page and
// the completion scripts).
using Commands = std::vector<std::pair<CLI::App*, tool::Run>>;
Commands setUpCommands(CLI::App& app, const tool::Command* named, const tool::GlobalOptions& global) {
    Commands commands;
    for (const tool::Command& command : tool::commandTable()) {
        if (named && named != &command) continue;
        CLI::App* sub = app.add_subcommand(command.name, command.summary);
        tool::Arguments arguments(*sub);
        commands.emplace_back(sub, command.define(arguments, global));
        sub->footer(sub->get_footer() + COMMAND_FOOTER);
    }
    return commands;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{DESCRIPTION, "tervox-settings"};
    app.set_version_flag("--version", VERSION);
    app.require_subcommand(1);
    app.fallthrough();  // --file may also follow the command
    // A value such as "/var/log/tervox/" is a value on every platform, not a Windows option.
    app.allow_windows_style_options(false);
    app.footer("Run `tervox-settings COMMAND --help` for the options of a command.\n"
               "Exit codes: 0 success, 1 the command failed or found problems, 2 usage error.");
    std::string file;
    CLI::Option* fileOption = app.add_option("--file", file, "Use this settings file, no other")->type_name("PATH");

    const bool all = printsMadeFile(argc, argv);
    const std::string word = all ? "" : commandWord(argc, argv);
    const tool::Command* named = nullptr;
    for (const tool::Command& command : tool::commandTable())
        if (word == command.name) named = &command;
    if (!word.empty() && !named) return unknownCommand(word);
    tool::GlobalOptions global;
    const Commands commands = setUpCommands(app, named, global);
    if (all) return printMadeFile(app, argc, argv);

    int code = tool::EXIT_USAGE;
    if (!parse(app, argc, argv, code)) return code;
    if (fileOption->count() > 0) {
        if (file.empty()) {
            tool::printError("", "--file needs a path");
            return tool::EXIT_USAGE;
        }
        global.file = file;
    }
    for (const auto& command : commands)
        if (command.first->parsed()) return command.second();
    return tool::EXIT_USAGE;
}
