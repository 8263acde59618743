/*
 * Turns each kind of argument a command can declare into a CLI11 option on the wrapped command.
 * Nothing is read at that point: CLI11 keeps references to the caller's variables and fills them
 * when it parses the line, so those variables must live until then.
 */
#include "commands/Arguments.h"

#include <CLI/CLI.hpp>

#include "output/Report.h"

namespace tool {

// Without a type CLI11's own type name stays in the help.
void Arguments::required(const char* name, std::string& value, const char* help, const char* type) {
    CLI::Option* option = command_.add_option(name, value, help)->required();
    if (type) option->type_name(type);
}

void Arguments::optional(const char* name, std::string& value, const char* help, const char* type) {
    CLI::Option* option = command_.add_option(name, value, help);
    if (type) option->type_name(type);
}

// Not marked as required, so the vector may stay empty.
void Arguments::rest(const char* name, std::vector<std::string>& values, const char* help) {
    command_.add_option(name, values, help);
}

void Arguments::flag(const char* names, bool& value, const char* help) { command_.add_flag(names, value, help); }

// The callback runs for each value parsed, which lets the caller tell an option given with an
// empty text from one left out.
void Arguments::option(const char* names, std::string& value, const char* help, const char* type, bool* given) {
    CLI::Option* option = command_.add_option(names, value, help)->type_name(type);
    if (given) option->each([given](const std::string&) { *given = true; });
}

// Wrapped only when the help is printed: a command that runs does not pay for it.
void Arguments::about(const std::string& text) {
    // The text is captured by copy because the help may be printed long after the caller's string
    // is gone.
    command_.footer(std::function<std::string()>([text] { return wrapped(text); }));
}

}  // namespace tool
