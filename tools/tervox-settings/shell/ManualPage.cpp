/*
 * Turns a CLI11 command line into the source of a roff manual page. Text written as terminal help
 * goes through paragraphs() or directly through roff(), which escapes it once, while the constants
 * and literals are roff already and are appended as they are. optionWords() words an option for
 * both the synopsis and the option lists, and commandSection() joins these into one part per
 * command. manualPage() puts the sections in order. Requests count only at the start of a line, so
 * each piece ends with a newline before the next begins.
 */
#include "shell/ManualPage.h"

#include "commands/Command.h"

namespace tool {

namespace {

// `text` as roff text: backslashes and dashes escaped, no line starting with a control
// character, `code` in bold.
std::string roff(const std::string& text) {
    // Built character by character from the input, so the backslashes added here are not escaped
    // again. Passing the result through a second time would print the escapes as text.
    std::string out;
    bool code = false;
    for (const char c : text) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else if (c == '`') out += (code = !code) ? "\\fB" : "\\fR";
        else out += c;
        // Looks at the output, where the character just added is last: ".config" at the start
        // becomes "\&.config", while the dots in "e.g." stay as they are. "\&" prints nothing but
        // keeps roff from reading the line as a request.
        if ((c == '.' || c == '\'') && (out.size() == 1 || out[out.size() - 2] == '\n'))
            out.insert(out.size() - 1, "\\&");
    }
    // An unpaired backtick would otherwise leave everything after this text in bold.
    return out + (code ? "\\fR" : "");
}

// Help text wrapped for a terminal, as paragraphs of roff: lines joined, blank lines
// between paragraphs kept.
std::string paragraphs(const std::string& text) {
    std::string out, paragraph;
    std::size_t start = 0;
    // "<=" gives text that ends in a newline one last empty line, which closes its paragraph;
    // empty text yields nothing.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        // Escaping waits until the lines are joined, so a `code` span may cross a line break.
        // "a\nb\n\nc" gives "a b" and "c"; further blank lines find the paragraph empty and add
        // nothing.
        if (line.empty() && !paragraph.empty()) {
            out += ".PP\n" + roff(paragraph) + "\n";
            paragraph.clear();
        } else if (!line.empty()) {
            paragraph += (paragraph.empty() ? "" : " ") + line;
        }
        start = end + 1;
    }
    if (!paragraph.empty()) out += ".PP\n" + roff(paragraph) + "\n";
    return out;
}

// CLI11 leaves an option with an empty group out of its help; the page does the same.
bool listed(const CLI::Option* option) { return !option->get_group().empty(); }

// "-o, --output FILE", "--json", "KEY"; with `shortest`, one name only: "-o FILE".
std::string optionWords(const CLI::Option* option, bool shortest) {
    if (option->get_positional()) return "\\fI" + roff(option->get_name()) + "\\fR";
    std::string names;
    for (const std::string& name : option->get_snames()) names += (names.empty() ? "-" : ", -") + name;
    if (shortest && !names.empty()) names = names.substr(0, names.find(','));
    // With `shortest`, a long name is taken only while there is no name yet: "-o, --output" gives
    // "-o", and "--json" alone gives "--json".
    for (const std::string& name : option->get_lnames())
        if (!shortest || names.empty()) names += (names.empty() ? "--" : ", --") + name;
    std::string words = "\\fB" + roff(names) + "\\fR";
    // A flag takes no value, so its maximum is 0 and no type is shown.
    if (option->get_items_expected_max() > 0 && !option->get_type_name().empty())
        words += " \\fI" + roff(option->get_type_name()) + "\\fR";
    return words;
}

// The command's line: what is required bare, what may be left out in brackets, and what
// may come several times followed by "...": "show [PREFIX] [--json]", "set KEY VALUE
// [MORE...] [--force]".
std::string synopsis(const CLI::App& command) {
    std::string line = "\\fBtervox\\-settings\\fR [\\fB\\-\\-file\\fR \\fIPATH\\fR] \\fB" + roff(command.get_name()) + "\\fR";
    // Words appear in the order in which the options were added to the command.
    for (const CLI::Option* option : command.get_options()) {
        if (!listed(option) || option->get_name() == "--help") continue;
        const bool required = option->get_required();
        const bool repeated = option->get_positional() && option->get_items_expected_max() > 1;
        line += " " + std::string(required ? "" : "[") + optionWords(option, true) + (repeated ? "..." : "") +
                (required ? "" : "]");
    }
    return line;
}

std::string optionList(const CLI::App& app, bool withHelp) {
    std::string out;
    for (const CLI::Option* option : app.get_options()) {
        // get_name(false, true) joins all names, so the match needs exactly this pair. Commands
        // leave the entry out; the program's own list keeps it.
        if (!listed(option) || (!withHelp && option->get_name(false, true) == "-h,--help")) continue;
        out += ".TP\n" + optionWords(option, false) + "\n" + roff(option->get_description()) + "\n";
    }
    return out;
}

std::string withoutSuffix(const std::string& text, const std::string& suffix) {
    // The size check comes first because the subtraction would wrap around for a text shorter than
    // the suffix.
    if (text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
        return text.substr(0, text.size() - suffix.size());
    return text;
}

std::string commandSection(const CLI::App& command, const std::string& commandFooter) {
    std::string out = ".SS " + roff(command.get_name()) + "\n" + synopsis(command) + "\n";
    out += paragraphs(command.get_description());
    out += optionList(command, false);
    // The shared ending goes first, as manualPage() prints it once under DESCRIPTION. Without the
    // "Examples:" marker after a blank line, find() gives npos and the whole remainder is kept.
    const std::string footer = withoutSuffix(command.get_footer(), commandFooter);
    out += paragraphs(footer.substr(0, footer.find("\n\nExamples:")));  // the page lists them under EXAMPLES
    return out;
}

// Every command's examples, each line in bold with what it does below it.
std::string examples() {
    std::string out;
    // Read from the command table, not from the CLI11 objects. The full stop is added here, so
    // `does` must come without one.
    for (const Command& command : commandTable())
        for (const Example& example : command.examples)
            out += ".TP\n\\fB" + roff(example.line) + "\\fR\n" + roff(example.does) + ".\n";
    return out;
}

// Ready-made roff, like the two constants below: a dash or backslash added here has to be escaped
// by hand.
const char* const SEE_ALSO =
    "\\fBdiff\\fR(1), \\fBgit\\-config\\fR(1), \\fBxmllint\\fR(1). The library's API reference, "
    "\\fI/usr/share/doc/libtervox\\-settings\\-dev/api/index.html\\fR, and its README, which describes the file, "
    "its locations and the keys.\n";

const char* const ENVIRONMENT =
    ".TP\n\\fBUserProfile\\fR, \\fBAllUsersProfile\\fR\n"
    "The folders that hold the user location and the all-users location, as the settings library reads them "
    "(names without regard to letter case; an empty value counts as unset).\n"
    ".TP\n\\fBXDG_CONFIG_HOME\\fR, \\fBHOME\\fR, \\fBXDG_CONFIG_DIRS\\fR\n"
    "Where the user and all-users locations are when \\fBUserProfile\\fR and \\fBAllUsersProfile\\fR are unset.\n"
    ".TP\n\\fBNO_COLOR\\fR\n"
    "When set, to any value, the output is never coloured. Without it, colour is used only when standard output "
    "is a terminal whose \\fBTERM\\fR is not \\fBdumb\\fR. \\fB\\-\\-color always\\fR or \\fBnever\\fR "
    "decides it whatever these say.\n"
    ".TP\n\\fBVISUAL\\fR, \\fBEDITOR\\fR\n"
    "The editor of \\fBedit\\fR: \\fBVISUAL\\fR, else \\fBEDITOR\\fR, else \\fBvi\\fR.\n";

const char* const FILES =
    ".TP\n\\fI$XDG_CONFIG_HOME/Tervox/Settings.xml\\fR, else \\fI~/.config/Tervox/Settings.xml\\fR\n"
    "The user location, tried first.\n"
    ".TP\n\\fI/etc/xdg/Tervox/Settings.xml\\fR (the first folder of \\fB$XDG_CONFIG_DIRS\\fR)\n"
    "The all-users location, tried next.\n";

}  // namespace

std::string manualPage(const CLI::App& app, const std::string& version, const std::string& commandFooter) {
    const std::string description = app.get_description();
    // Only a full stop followed by a blank ends the summary; without one the whole description is
    // used.
    const std::size_t stop = description.find(". ");
    std::string summary = description.substr(0, stop == std::string::npos ? description.size() : stop);
    // The NAME entry has to be a single line for the tools that index manual pages.
    for (char& c : summary) c = c == '\n' ? ' ' : c;
    if (!summary.empty() && summary[0] >= 'A' && summary[0] <= 'Z') summary[0] = static_cast<char>(summary[0] - 'A' + 'a');

    // The version stands inside a quoted argument, so it must not contain a double quote.
    std::string page = ".TH TERVOX\\-SETTINGS 1 \"\" \"" + roff(version) + "\" \"User Commands\"\n";
    page += ".ad l\n";  // ragged right: keys and command lines keep their single blanks
    page += ".SH NAME\ntervox\\-settings \\- " + roff(summary) + "\n";
    page += ".SH SYNOPSIS\n\\fBtervox\\-settings\\fR [\\fB\\-\\-file\\fR \\fIPATH\\fR] \\fICOMMAND\\fR [\\fIOPTIONS\\fR]\n";
    page += ".SH DESCRIPTION\n" + paragraphs(description) + paragraphs(commandFooter);
    page += ".SH OPTIONS\n" + optionList(app, true);
    page += ".SH COMMANDS\n";
    // The empty filter selects all subcommands; get_subcommands() without an argument would return
    // only those parsed from the command line.
    for (const CLI::App* command : app.get_subcommands({})) page += commandSection(*command, commandFooter);
    // The program's own footer is the whole body of this section, so anything added to that footer
    // appears under EXIT STATUS.
    page += ".SH EXIT STATUS\n" + paragraphs(app.get_footer());
    page += ".SH ENVIRONMENT\n" + std::string(ENVIRONMENT);
    page += ".SH FILES\n" + std::string(FILES);
    page += ".SH EXAMPLES\n" + examples();
    page += ".SH SEE ALSO\n" + std::string(SEE_ALSO);
    return page;
}

}  // namespace tool
