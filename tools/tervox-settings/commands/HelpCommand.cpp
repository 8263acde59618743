// help: the tool's help, or a command's (help COMMAND is COMMAND --help). main turns the
// line into the --help of the tool or of the command before it is parsed; this entry of
// the table gives the command its place in the help, the manual page and the completion.
#include "commands/Command.h"
#include "output/Report.h"

namespace tool {

Run defineHelp(Arguments& arguments, const GlobalOptions&) {
    auto command = std::make_shared<std::string>();
    arguments.about("Prints the help of the tool (the commands and the tool's options), or with COMMAND the help of that command: what it takes, its options and examples, as `tervox-settings COMMAND --help` does. Writes nothing.");
    arguments.optional("COMMAND", *command, "The command, e.g. set");
    return [] { return EXIT_OK; };
}

}  // namespace tool
