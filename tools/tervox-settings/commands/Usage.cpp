/*
 * Turns a command line that could not be accepted into one line of advice and the exit code
 * EXIT_USAGE, and builds the usage line of a command. usageError picks the case, first by the
 * words left over and then by the kind of the parser's error; a helper for that case words the
 * message and passes it to say. The helpers read counts, results and leftover words from the CLI11
 * objects, so they need the same app after it has parsed the line. The command may be null, when
 * the line names none, and the messages then speak of the tool.
 */
#include "commands/Usage.h"

#include <tervox/SettingsKeys.h>

#include "output/Report.h"

namespace tool {

namespace {

using tervox::internal::SettingsKeys;

// CLI11 hides an option whose group is empty from its help, and the usage line follows that.
bool listed(const CLI::Option* option) { return !option->get_group().empty(); }

bool isHelp(const CLI::Option* option) { return option->check_lname("help"); }

// "-o FILE", "--json", "KEY": one name, and what its value is.
std::string wordsOf(const CLI::Option* option) {
    if (option->get_positional()) return option->get_name();
    // The long name is preferred. The short one is used only when there is no long one, and the
    // call to front() relies on a non-positional option having at least one of the two.
    std::string name = option->get_lnames().empty() ? "-" + option->get_snames().front() : "--" + option->get_lnames().front();
    // A flag takes no items, so its maximum is 0 and it stays a bare name.
    if (option->get_items_expected_max() > 0 && !option->get_type_name().empty()) name += " " + option->get_type_name();
    return name;
}

// Every name of the options of `app`: "--json", "-o", "--output".
void addNames(const CLI::App& app, std::vector<std::string>& names) {
    for (const CLI::Option* option : app.get_options()) {
        // Arguments such as KEY are placeholders, not words to type, so they must not turn up as
        // suggestions.
        if (option->get_positional()) continue;
        for (const std::string& name : option->get_snames()) names.push_back("-" + name);
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    }
}

std::string commandOf(const CLI::App* command) { return command ? command->get_name() + ": " : ""; }

std::string usageOf(const CLI::App* command) {
    return " (usage: " + (command ? usageLine(*command) : std::string("tervox-settings [--file PATH] COMMAND ...")) + ")";
}

int say(const std::string& text) {
    printError("", text);
    return EXIT_USAGE;
}

// Looks for a similar name among the tool's options and the command's, as both can stand on the
// line. Without a match it points to the --help that lists them.
int unknownOption(const CLI::App& app, const CLI::App* command, const std::string& word) {
    std::vector<std::string> names;
    addNames(app, names);
    if (command) addNames(*command, names);
    // Drops a value joined to the name: "--jsn=1" is looked up as "--jsn". Without an equals sign
    // the whole word is kept.
    const std::string name = word.substr(0, word.find('='));
    // A one-letter option is too short to guess from.
    const std::string meant = name.size() > 2 ? SettingsKeys::suggestName(name.c_str(), names) : "";
    const std::string where = "tervox-settings " + (command ? command->get_name() + " " : std::string()) + "--help";
    return say(commandOf(command) + "unknown option " + name +
               (meant.empty() ? "; " + where + " lists the options (a value that begins with a dash follows --)"
                              : " (did you mean " + meant + "?)"));
}

// The first argument the command needs and the line lacks, and the one given before it.
const CLI::Option* missingArgument(const CLI::App& command, const CLI::Option*& before) {
    before = nullptr;
    for (const CLI::Option* option : command.get_options()) {
        if (!option->get_positional()) continue;
        if (option->get_required() && option->count() == 0) return option;
        // May be an optional argument that was not given, so the caller checks its count before
        // reading a result from it.
        before = option;
    }
    return nullptr;
}

// With no command, or a command that lacks no argument, the message asks for a command; otherwise
// it names the first missing argument.
int missing(const CLI::App* command) {
    const CLI::Option* before = nullptr;
    const CLI::Option* lacking = command ? missingArgument(*command, before) : nullptr;
    if (!lacking) return say("a command is needed" + usageOf(nullptr) + "; tervox-settings --help lists the commands");
    std::string hint;
    const std::string given = before && before->count() > 0 ? before->results().back() : "";
    const std::size_t equals = given.find('=');
    // Catches KEY=VALUE written as one word: set user.hand=left lacks VALUE, and the hint offers
    // user.hand left. A bracket rules the hint out, because the equals sign in
    // display.display[id=2] belongs to the record key.
    if (equals != std::string::npos && given.find('[') == std::string::npos)
        hint = "; a value follows its key after a blank: did you mean tervox-settings " + command->get_name() + " " +
               given.substr(0, equals) + " " + given.substr(equals + 1) + "?";
    return say(commandOf(command) + lacking->get_name() + " is missing" + usageOf(command) + hint);
}

// An option given without its value, or more than once: named in the parser's message.
int badOption(const CLI::App& app, const CLI::App* command, const std::string& message) {
    // Cuts the name off the front of the message, up to the first colon or blank: "--file: ..."
    // gives "--file". This depends on the parser's messages beginning with the option's name; if
    // they do not, the general message below is used.
    const std::string name = message.substr(0, message.find_first_of(": "));
    const CLI::Option* option = nullptr;
    // The command is searched before the tool, so its option wins if both have the name. A null
    // command is skipped.
    for (const CLI::App* owner : {command, &app})
        if (owner && !option && name.size() > 2) option = owner->get_option_no_throw(name);
    if (!option) return say(commandOf(command) + "the command line cannot be read" + usageOf(command));
    // Tested first, because a repeated option would otherwise be reported as one with a wrong
    // value.
    if (option->count() > 1) return say(commandOf(command) + name + " is given more than once; give it once");
    if (option->get_items_expected_max() == 0)
        return say(commandOf(command) + name + " takes no value" + usageOf(command));
    return say(commandOf(command) + name + " needs a value (" + option->get_type_name() + ")" + usageOf(command));
}

}  // namespace

// Required arguments stand bare and the others in brackets: KEY stays KEY, --json becomes
// [--json], and an optional argument that repeats, like MORE, becomes [MORE...]. The order is the
// one in which the options were defined.
std::string usageLine(const CLI::App& command) {
    std::string line = "tervox-settings [--file PATH] " + command.get_name();
    for (const CLI::Option* option : command.get_options()) {
        if (!listed(option) || isHelp(option)) continue;
        const bool required = option->get_required();
        const bool repeated = option->get_positional() && option->get_items_expected_max() > 1;
        line += " " + std::string(required ? "" : "[") + wordsOf(option) + (repeated ? "..." : "") + (required ? "" : "]");
    }
    return line;
}

// Returns EXIT_USAGE on every path. Without leftover words and without an error, it does so with
// no message.
int usageError(const CLI::App& app, const CLI::App* command, const CLI::ParseError* error) {
    // Words left over first: an unknown option is the likeliest fault of a line.
    for (const std::string& word : app.remaining(true)) {
        // A lone "-" is an ordinary word, as it can stand for standard input. Either way the first
        // leftover word decides, and the loop ends with it.
        if (word.size() > 1 && word[0] == '-') return unknownOption(app, command, word);
        return say(commandOf(command) + "one word too many: " + word + usageOf(command));
    }
    if (!error) return EXIT_USAGE;
    // The cast gives null for another kind of error, which then goes to badOption with its
    // message.
    if (dynamic_cast<const CLI::RequiredError*>(error)) return missing(command);
    return badOption(app, command, error->what());
}

}  // namespace tool
