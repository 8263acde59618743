// tervox-settings: find, read, check and change the settings file of a Tervox system
// through the settings library, as any host of the library would.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include <tervox/SettingsKeys.h>

#include "commands/Command.h"
#include "commands/Usage.h"
#include "output/Colour.h"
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
    "\n\nThe tool's options --file PATH (the settings file to use) and --color WHEN may\n"
    "come before or after the command. Exit codes: 0 success, 1 refused or found\n"
    "(nothing written), 2 usage error, 3 no such record, 4 the file cannot be read,\n"
    "5 the file cannot be written.";

const std::string VERSION = std::string("tervox-settings ") + TERVOX_TOOL_VERSION;

// An option of the tool itself, before the command: --help, --version, --file=PATH,
// --color=WHEN.
bool isToolOption(const std::string& word) {
    return word == "-h" || word == "--help" || word == "--version" || word.compare(0, 7, "--file=") == 0 ||
           word.compare(0, 8, "--color=") == 0;
}

// An option of the tool whose value is the next word.
bool takesNextWord(const std::string& word) { return word == "--file" || word == "--color"; }

// The command named on the command line: the first word that is not an option of the
// tool or the path of --file (a command's name, or a misspelt one). Empty when there is
// none, and when an option the tool does not know comes first (CLI11 names it: the word
// after it may be its value).
int commandWord(const std::vector<std::string>& words) {
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (takesNextWord(word)) {
            ++i;
            continue;
        }
        if (!word.empty() && word[0] == '-' && !isToolOption(word)) return -1;
        if (!word.empty() && word[0] != '-') return static_cast<int>(i);
    }
    return -1;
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

// `help` and `help COMMAND` as --help and COMMAND --help; false after saying so when the
// command is no command of the tool.
bool helpAsOption(std::vector<std::string>& words, int at) {
    words.erase(words.begin() + at);
    if (at < static_cast<int>(words.size()) && (words[at] == "--help" || words[at] == "-h")) {
        words.insert(words.begin() + at, "help");  // the help command's own help
    } else if (at < static_cast<int>(words.size()) && !words[at].empty() && words[at][0] != '-') {
        bool known = false;
        for (const tool::Command& command : tool::commandTable()) known = known || words[at] == command.name;
        if (!known) return false;
        words.insert(words.begin() + at + 1, "--help");
    } else {
        words.insert(words.begin() + at, "--help");
    }
    return true;
}

// Parses the line; false, with `code` the exit code, when it is an error or asked for
// help or the version. Usage errors are said in the tool's words (Usage.h).
bool parse(CLI::App& app, std::vector<std::string> words, const CLI::App* named, int& code) {
    std::reverse(words.begin(), words.end());
    words.pop_back();  // the program
    try {
        app.parse(words);
    } catch (const CLI::Success& asked) {
        code = app.exit(asked);
        return false;
    } catch (const CLI::ParseError& error) {
        code = tool::usageError(app, named ? named : app.get_subcommands().empty() ? nullptr : app.get_subcommands().front(),
                                &error);
        return false;
    }
    if (!app.remaining(true).empty()) {
        code = tool::usageError(app, app.get_subcommands().empty() ? named : app.get_subcommands().front(), nullptr);
        return false;
    }
    return true;
}

// --color WHEN: false after saying so for a word that is none of its three.
bool setColour(const std::string& when) {
    const std::vector<std::string> choices = {"always", "never", "auto"};
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (when != choices[i]) continue;
        tool::chooseColour(static_cast<tool::ColourChoice>(i));
        return true;
    }
    const std::string meant = tervox::internal::SettingsKeys::suggestName(when.c_str(), choices);
    tool::printError("", "--color takes always, never or auto, not " + when + (meant.empty() ? "" : " (did you mean " + meant + "?)"));
    return false;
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
        sub->allow_extras();  // said in the tool's words (Usage.h)
        tool::Arguments arguments(*sub);
        commands.emplace_back(sub, command.define(arguments, global));
        // After the command's own text (Arguments::about), which the help joins to it with a
        // line break of its own.
        sub->footer((tool::examplesText(command) + COMMAND_FOOTER).substr(1));
    }
    return commands;
}

// The tool's own options and help; the option --file, to tell it given from not.
CLI::Option* setUpTool(CLI::App& app, std::string& file, std::string& colour) {
    app.set_version_flag("--version", VERSION);
    app.require_subcommand(1);
    app.fallthrough();  // --file may also follow the command
    app.allow_extras();  // said in the tool's words (Usage.h)
    // A value such as "/var/log/tervox/" is a value on every platform, not a Windows option.
    app.allow_windows_style_options(false);
    app.footer("Run `tervox-settings help COMMAND` for what a command takes.\n"
               "Exit codes: 0 success; 1 refused (nothing written), problems found or files\n"
               "that differ; 2 usage error (an unknown command, option or key); 3 no such\n"
               "record in the file; 4 the file cannot be read (none at any location, or it\n"
               "does not load); 5 the file cannot be written (read-only, busy, disk full).");
    app.add_option("--color", colour, "always, never or auto (colour on a terminal)")->type_name("WHEN");
    return app.add_option("--file", file, "Use this settings file, no other")->type_name("PATH");
}

// The command the line names (`help` taken as the --help it stands for), or null when
// it names none; false after saying so when it names one the tool does not have.
bool findCommand(std::vector<std::string>& words, const tool::Command*& named) {
    named = nullptr;
    int at = commandWord(words);
    if (at >= 0 && words[at] == "help" && !helpAsOption(words, at)) {
        unknownCommand(words[at]);
        return false;
    }
    at = commandWord(words);
    for (const tool::Command& command : tool::commandTable())
        if (at >= 0 && words[at] == command.name) named = &command;
    if (at >= 0 && !named) unknownCommand(words[at]);
    return at < 0 || named;
}

// Runs the command the line names; its exit code.
int run(int argc, char** argv) {
    CLI::App app{DESCRIPTION, "tervox-settings"};
    std::string file, colour = "auto";
    CLI::Option* fileOption = setUpTool(app, file, colour);
    std::vector<std::string> words(argv, argv + argc);
    const bool all = printsMadeFile(argc, argv);
    const tool::Command* named = nullptr;
    if (!all && !findCommand(words, named)) return tool::EXIT_USAGE;
    tool::GlobalOptions global;
    const Commands commands = setUpCommands(app, named, global);
    if (all) return printMadeFile(app, argc, argv);

    int code = tool::EXIT_USAGE;
    if (!parse(app, words, named ? commands.front().first : nullptr, code)) return code;
    if (!setColour(colour)) return tool::EXIT_USAGE;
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

// What was printed reached standard output: where it could not be written (a full disk,
// a closed file), that is said and the exit code says so, so that a script never takes
// a listing cut short for the whole of it. A failure the command reported stays.
int outputChecked(int code) {
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    if (flushed && !std::ferror(stdout)) return code;
    tool::printError("", std::string("standard output cannot be written") + (flushed ? "" : std::string(": ") + std::strerror(error)));
    return code > tool::EXIT_FAILED ? code : tool::EXIT_UNWRITABLE;
}

}  // namespace

int main(int argc, char** argv) { return outputChecked(run(argc, argv)); }
