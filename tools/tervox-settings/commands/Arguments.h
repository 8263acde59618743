// What a command takes on the command line, said in the tool's own terms: its arguments,
// options and help. The parser behind it (CLI11) is known to Arguments.cpp, main.cpp and
// the shell files alone, so that a command file reads as a list of what it takes.
#ifndef TERVOX_TOOL_ARGUMENTS_H
#define TERVOX_TOOL_ARGUMENTS_H

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace tool {

class Arguments {
public:
    explicit Arguments(CLI::App& command) : command_(command) {}

    // A positional argument, named as the help shows it ("KEY"), filled with the word
    // given: one the command needs, or one it may go without. `type` says what it is
    // for the help and the completion ("FILE"), when its name does not.
    void required(const char* name, std::string& value, const char* help, const char* type = nullptr);
    void optional(const char* name, std::string& value, const char* help, const char* type = nullptr);

    // The words that follow the positional arguments, any number of them.
    void rest(const char* name, std::vector<std::string>& values, const char* help);

    // An option without a value ("--json"), and one with a value ("-o,--output" FILE);
    // `given`, when not null, becomes true when the line gives the option.
    void flag(const char* names, bool& value, const char* help);
    void option(const char* names, std::string& value, const char* help, const char* type, bool* given = nullptr);

    // What the command does, in a paragraph below its options in the help (wrapped).
    void about(const std::string& text);

private:
    CLI::App& command_;
};

}  // namespace tool

#endif
