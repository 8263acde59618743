// tervox-settings: find, read, check and change the settings file of a Tervox system
// through the settings library, as any host of the library would.
#include <cstdio>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include <tervox/SettingsKeys.h>

#include "commands/Commands.h"
#include "shell/Completion.h"
#include "shell/ManualPage.h"
#include "output/Report.h"

#ifndef TERVOX_TOOL_VERSION
#define TERVOX_TOOL_VERSION "unknown"
#endif

int main(int argc, char** argv) {
    CLI::App app{
        "Find, read, check and change the settings file (Settings.xml) of a Tervox\n"
        "system. Without --file the tool looks where the settings library looks: the\n"
        "user location, then the all-users location (see `where`).",
        "tervox-settings"};
    app.set_version_flag("--version", std::string("tervox-settings ") + TERVOX_TOOL_VERSION);
    app.require_subcommand(1);
    app.fallthrough();  // --file may also follow the command
    // A value such as "/var/log/tervox/" is a value on every platform, not a Windows option.
    app.allow_windows_style_options(false);

    std::string file;
    CLI::Option* fileOption =
        app.add_option("--file", file, "Use this settings file, no other")->type_name("PATH");

    tool::GlobalOptions global;
    const std::vector<tool::Command> commands = {
        tool::addWhereCommand(app, global),    tool::addShowCommand(app, global),
        tool::addGetCommand(app, global),      tool::addSetCommand(app, global),
        tool::addResetCommand(app, global),    tool::addAddCommand(app, global),
        tool::addRemoveCommand(app, global),   tool::addDescribeCommand(app, global),
        tool::addKeysCommand(app, global),     tool::addImportCommand(app, global),
        tool::addCheckCommand(app, global),    tool::addInitCommand(app, global),
        tool::addDrawCommand(app, global),     tool::addDiffCommand(app, global),
        tool::addWatchCommand(app, global),
    };
    const std::string commandFooter =
        "\n\nThe tool's option --file PATH names the settings file to use; it may come\n"
        "before or after the command. Exit codes: 0 success, 1 failure or problems\n"
        "found, 2 usage error.";
    for (const tool::Command& command : commands) command.app->footer(command.app->get_footer() + commandFooter);
    app.footer("Run `tervox-settings COMMAND --help` for the options of a command.\n"
               "Exit codes: 0 success, 1 the command failed or found problems, 2 usage error.");

    // The build makes the manual page from this help (see ManualPage.h).
    if (argc == 2 && std::string(argv[1]) == "--print-manual-page") {
        std::fputs(tool::manualPage(app, std::string("tervox-settings ") + TERVOX_TOOL_VERSION, commandFooter).c_str(),
                   stdout);
        return tool::EXIT_OK;
    }
    // The build makes the shell completion scripts (see Completion.h).
    if (argc == 3 && std::string(argv[1]) == "--print-completion") {
        const std::string script = tool::completionScript(app, argv[2]);
        if (script.empty()) {
            tool::printError("", std::string("no completion for the shell ") + argv[2] + " (bash, zsh)");
            return tool::EXIT_USAGE;
        }
        std::fputs(script.c_str(), stdout);
        return tool::EXIT_OK;
    }

    std::vector<std::string> names;
    for (const tool::Command& command : commands) names.push_back(command.app->get_name());
    const std::string unknown = tool::unknownCommand(argc, argv, names);
    if (!unknown.empty()) {
        const std::string meant = tervox::internal::SettingsKeys::suggestName(unknown.c_str(), names);
        tool::printError("", "unknown command " + unknown + (meant.empty() ? "" : " (did you mean " + meant + "?)") +
                                 "; tervox-settings --help lists the commands");
        return tool::EXIT_USAGE;
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (dynamic_cast<const CLI::RequiredError*>(&error) && app.get_subcommands().empty()) {
            tool::printError("", "a command is needed; tervox-settings --help lists the commands");
            return tool::EXIT_USAGE;
        }
        const int code = app.exit(error);
        return code == 0 ? tool::EXIT_OK : tool::EXIT_USAGE;
    }
    if (fileOption->count() > 0) {
        if (file.empty()) {
            tool::printError("", "--file needs a path");
            return tool::EXIT_USAGE;
        }
        global.file = file;
    }
    for (const tool::Command& command : commands)
        if (command.app->parsed()) return command.run();
    return tool::EXIT_USAGE;
}
