/*
 * Builds the bash and zsh completion scripts as plain text, from the CLI11 command tree and the
 * static tables of SettingsKeys. Both scripts begin with the same key arrays and lookup functions,
 * then add a part for their own shell: bash gets tables that one fixed function reads as a word is
 * completed, zsh gets _arguments calls written out for each command. The words argumentKind
 * returns tie the two sides together: the bash function branches on them and zshArgument turns
 * them into actions, so a new kind needs a branch in both. No state is kept between calls.
 */
#include "shell/Completion.h"

#include <tervox/SettingsKeys.h>

namespace tool {

namespace {

using tervox::internal::SettingsKeys;

// What a command's positional argument holds, by its name in the help: a key of the
// settings (also a list, record or group), the value of the key before it, or a file. A
// KEY after a LIST is the key a new record gets (an id, a name), not a key of the
// settings; the repeated argument after a VALUE holds more KEY VALUE pairs ("pairs").
const char* argumentKind(const CLI::Option* option, const CLI::Option* before) {
    // The order of the tests matters: the two that look at the argument before must come first,
    // since the plain name tests below would otherwise take a KEY after a LIST for a settings key.
    const std::string name = option->get_name();
    if (name == "KEY" && before && before->get_name() == "LIST") return "other";
    // For arguments KEY, VALUE and a repeated third one, the kinds come out as key, value, pairs.
    // An argument after VALUE that takes a single word falls through to the tests by name.
    if (before && before->get_name() == "VALUE" && option->get_items_expected_max() > 1) return "pairs";
    if (name == "KEY" || name == "PREFIX" || name == "LIST" || name == "RECORD") return "key";
    if (name == "VALUE") return "value";
    // The type counts as well as the name, so a positional with a name of its own still completes
    // files when its type is FILE or PATH.
    if (name == "FILE" || option->get_type_name() == "FILE" || option->get_type_name() == "PATH") return "file";
    return "other";
}

// CLI11 leaves an option with an empty group out of the help; the same test keeps it out of the
// scripts.
bool listed(const CLI::Option* option) { return !option->get_group().empty(); }

// Every name of an option: "-o", "--output".
std::vector<std::string> namesOf(const CLI::Option* option) {
    std::vector<std::string> names;
    // CLI11 stores the names without their dashes, so they are put back here.
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    return names;
}

// A flag expects no items, so its maximum is 0 and the word after it is not taken for its value.
bool takesValue(const CLI::Option* option) { return !option->get_positional() && option->get_items_expected_max() > 0; }

// `text` between single quotes for either shell.
std::string singleQuoted(const std::string& text) {
    std::string out = "'";
    // No escape works between single quotes, so a quote closes the string, adds an escaped quote
    // and opens it again: it's becomes 'it'\''s'.
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A description for zsh's _arguments, without the characters that delimit its parts.
std::string plainDescription(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Brackets end a description and a colon starts the next part of a spec, so they are
        // swapped for look-alikes: "Size [px]: width" becomes "Size (px), width". Quotes,
        // backslashes, backticks and dollar signs are dropped.
        if (c == '[' || c == '(') out += '(';
        else if (c == ']' || c == ')') out += ')';
        else if (c == ':') out += ',';
        else if (c != '\'' && c != '\\' && c != '`' && c != '"' && c != '$') out += c;
    }
    return out;
}

// The values that complete a key's value: choices by name, booleans.
std::string valuesOf(const SettingsKeys::Description& key) {
    // The result is one string that the shells split at blanks, so a choice name must hold no
    // blank. Empty means there is nothing to offer.
    std::string values;
    if (key.type == SettingsKeys::VALUE_TYPE_BOOL) return "true false";
    if (key.type != SettingsKeys::VALUE_TYPE_CHOICE) return "";
    for (unsigned int i = 0; i < key.choiceCount; ++i) values += (values.empty() ? "" : " ") + std::string(key.choices[i]);
    return values;
}

// The keys and their values, as shell arrays: the part both scripts share, each array
// declared global with `declare` (`typeset` in zsh), also when read inside a function.
std::string keyTables(const std::string& declare) {
    // Two array literals grow side by side: the plain list of patterns, and the map from a pattern
    // to its values. Both are closed in the return below.
    std::string keys = declare + " -ga _tervox_settings_keys=(\n";
    std::string values = declare + " -gA _tervox_settings_values=(\n";
    // Lists have descriptions of their own, apart from the keys', and are added so that arguments
    // naming a list complete too. A pattern that ends up in the array twice is offered once, as
    // the shell function remembers what it has printed.
    for (unsigned int i = 0; i < SettingsKeys::getListCount(); ++i)
        keys += "  " + singleQuoted(SettingsKeys::getListDescription(i).pattern) + "\n";
    for (unsigned int i = 0; i < SettingsKeys::getDescriptionCount(); ++i) {
        const SettingsKeys::Description& key = SettingsKeys::getDescription(i);
        // The pattern goes in unchanged, with its [N], and is also the index into the values. The
        // shell functions turn typed indexes into [N] before they look up, so the spelling must be
        // the same in both arrays.
        keys += "  " + singleQuoted(key.pattern) + "\n";
        // A key without fixed values gets no entry, and its lookup then yields no words.
        const std::string words = valuesOf(key);
        // Key and value in turn, the form of an associative array both shells read.
        if (!words.empty()) values += "  " + singleQuoted(key.pattern) + " " + singleQuoted(words) + "\n";
    }
    return keys + ")\n" + values + ")\n";
}

// The keys that complete a word, and the values of the key a word names, in the shell
// language both bash and zsh read. A key stops at the bracket of a list index the word
// has not reached ("display.display["). Each index typed stands for [N] in the patterns.
const char* const KEY_FUNCTIONS = R"SH(
# The keys that complete the word $1, one per line.
_tervox_settings_key_matches() {
  local typed=$1 head= pattern word out before i
  local -a indexes
  local re='^([^[]*)\[([0-9]+)\](.*)$'
  while [[ $typed =~ $re ]]; do
    if [[ -n $ZSH_VERSION ]]; then
      head+="${match[1]}[N]"; indexes+=("${match[2]}"); typed=${match[3]}
    else
      head+="${BASH_REMATCH[1]}[N]"; indexes+=("${BASH_REMATCH[2]}"); typed=${BASH_REMATCH[3]}
    fi
  done
  typed=$head$typed
  local seen=' '
  for pattern in "${_tervox_settings_keys[@]}"; do
    [[ $pattern == "$typed"* ]] || continue
    word=$pattern out= i=0
    while [[ $word == *"[N]"* ]]; do
      before=${word%%"[N]"*}
      if (( i < ${#indexes[@]} )); then
        if [[ -n $ZSH_VERSION ]]; then out+="${before}[${indexes[i+1]}]"; else out+="${before}[${indexes[i]}]"; fi
        word=${word#*"[N]"}; i=$((i + 1))
      else
        out+="${before}["; word=; break
      fi
    done
    out+=$word
    [[ $seen == *" $out "* ]] && continue
    seen+="$out "
    printf '%s\n' "$out"
  done
}

# The values of the key $1 (any index stands for [N]).
_tervox_settings_value_matches() {
  local key=$1 head=
  local re='^([^[]*)\[[0-9]+\](.*)$'
  while [[ $key =~ $re ]]; do
    if [[ -n $ZSH_VERSION ]]; then head+="${match[1]}[N]"; key=${match[2]}
    else head+="${BASH_REMATCH[1]}[N]"; key=${BASH_REMATCH[2]}; fi
  done
  local pattern=$head$key
  if [[ -n $ZSH_VERSION ]]; then
    printf '%s\n' ${=_tervox_settings_values[$pattern]}
  else
    local word
    for word in ${_tervox_settings_values[$pattern]}; do printf '%s\n' "$word"; done
  fi
}
)SH";

// One subcommand as both scripts need it. The options are pointers into the CLI::App, so a Command
// must not outlive it. The arguments keep the order CLI11 gives them, as their index is their
// place on the command line.
struct Command {
    std::string name, description;
    std::vector<const CLI::Option*> options, arguments;
};

std::vector<Command> commandsOf(const CLI::App& app) {
    std::vector<Command> commands;
    // The empty filter asks CLI11 for the defined subcommands; the call without an argument would
    // give only those parsed on this command line.
    for (const CLI::App* sub : app.get_subcommands({})) {
        Command command{sub->get_name(), sub->get_description(), {}, {}};
        // Positionals and dashed options are parted here, and unlisted ones dropped, so later code
        // need not test for either.
        for (const CLI::Option* option : sub->get_options())
            if (listed(option)) (option->get_positional() ? command.arguments : command.options).push_back(option);
        commands.push_back(command);
    }
    return commands;
}

// With valuedOnly, flags are left out: for -o/--output with a value and a flag --all, true gives
// "-o --output" and false gives "-o --output --all".
std::string joinedNames(const std::vector<const CLI::Option*>& options, bool valuedOnly) {
    std::string words;
    for (const CLI::Option* option : options)
        if (!valuedOnly || takesValue(option))
            for (const std::string& name : namesOf(option)) words += (words.empty() ? "" : " ") + name;
    return words;
}

// The bash function that completes a word, reading the arrays the script sets before it.
const char* const BASH_FUNCTION = R"SH(
_tervox_settings() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  COMPREPLY=()
  if [[ $_tervox_settings_valued == *" $prev "* ]]; then
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    return
  fi
  # The command, and the place of the word among its arguments.
  local i word command= position=0 key=
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ $word == -* ]]; then
      [[ $_tervox_settings_valued == *" $word "* ]] && i=$((i + 1))
      continue
    fi
    if [[ -z $command ]]; then command=$word; continue; fi
    ((position == 0)) && key=$word
    position=$((position + 1))
  done
  if [[ -z $command ]]; then
    if [[ $cur == -* ]]; then mapfile -t COMPREPLY < <(compgen -W "$_tervox_settings_global" -- "$cur")
    else mapfile -t COMPREPLY < <(compgen -W "$_tervox_settings_commands" -- "$cur"); fi
    return
  fi
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "${_tervox_settings_options[$command]} --file" -- "$cur")
    return
  fi
  local -a kinds=(${_tervox_settings_arguments[$command]})
  local kind=${kinds[position]}
  # After the first pair, KEY VALUE in turn; a value's key is the word before it.
  if [[ ${kinds[-1]} == pairs ]] && ((position >= ${#kinds[@]} - 1)); then
    if (((position - ${#kinds[@]} + 1) % 2 == 0)); then kind=key; else kind=value; key=$prev; fi
  fi
  case $kind in
    key)
      mapfile -t COMPREPLY < <(_tervox_settings_key_matches "$cur")
      # A key that stops at a list's bracket waits for its index: no blank after it.
      if [[ ${COMPREPLY[*]} == *"[" || ${COMPREPLY[*]} == *"[ "* ]]; then compopt -o nospace 2>/dev/null; fi ;;
    value) mapfile -t COMPREPLY < <(compgen -W "$(_tervox_settings_value_matches "$key")" -- "$cur") ;;
    file)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur") ;;
  esac
}
complete -F _tervox_settings tervox-settings
)SH";

std::string bashScript(const CLI::App& app) {
    const std::vector<Command> commands = commandsOf(app);
    std::vector<const CLI::Option*> global;
    for (const CLI::Option* option : app.get_options())
        if (listed(option)) global.push_back(option);
    // Both literals are opened here and closed when the script is put together, where the declare
    // goes before them.
    std::string commandNames, options = "_tervox_settings_options=(\n", arguments = "_tervox_settings_arguments=(\n";
    // Starts from the global options and gathers those of the commands too; flags are still in it
    // until joinedNames filters them out.
    std::vector<const CLI::Option*> valued = global;
    for (const Command& command : commands) {
        commandNames += (commandNames.empty() ? "" : " ") + command.name;
        options += "  [" + command.name + "]=" + singleQuoted(joinedNames(command.options, false)) + "\n";
        std::string kinds;
        for (std::size_t i = 0; i < command.arguments.size(); ++i)
            kinds += (kinds.empty() ? "" : " ") +
                     std::string(argumentKind(command.arguments[i], i > 0 ? command.arguments[i - 1] : nullptr));
        // The place of a kind is the place of its argument. With 'key value pairs' the bash
        // function computes (2 - 3 + 1) % 2 = 0 for the word at position 2, a key, and 1 for
        // position 3, the value of the word before it.
        arguments += "  [" + command.name + "]=" + singleQuoted(kinds) + "\n";
        valued.insert(valued.end(), command.options.begin(), command.options.end());
    }
    // The valued names get a blank at both ends because the function searches for " $prev ", which
    // must also match the first and last name and never part of one. The -A has to stand before
    // the two command tables, or bash would read [name] as an arithmetic index.
    std::string script =
        "# bash completion of tervox-settings: its commands, their options and the keys of the\n"
        "# settings. Made by `tervox-settings --print-completion bash` from the tool itself.\n\n"
        "_tervox_settings_commands=" + singleQuoted(commandNames) + "\n" +
        "_tervox_settings_global=" + singleQuoted(joinedNames(global, false)) + "\n" +
        "_tervox_settings_valued=" + singleQuoted(" " + joinedNames(valued, true) + " ") + "\n" +
        "declare -gA " + options + ")\ndeclare -gA " + arguments + ")\n" + keyTables("declare") + KEY_FUNCTIONS;
    return script + BASH_FUNCTION;
}

// The _arguments word of an option: "(-o --output)"{-o,--output}"[...]:file:_files".
std::string zshOption(const CLI::Option* option) {
    const std::vector<std::string> names = namesOf(option);
    std::string value;
    if (takesValue(option)) {
        const std::string type = option->get_type_name();
        // The value part is a message and an action. An action left empty after the second colon
        // shows the message and completes nothing.
        value = ":" + plainDescription(type.empty() ? "value" : type) + (type == "FILE" || type == "PATH" ? ":_files" : ":");
    }
    const std::string description = "[" + plainDescription(option->get_description()) + "]";
    // A single name needs no exclusion list, and zsh does not expand braces around a single word.
    if (names.size() == 1) return singleQuoted(names[0] + description + value);
    // The list in parentheses stops zsh from offering --output once -o is typed. Each string
    // starts with its bracket, so a size above 1 means a name is already in it and a separator is
    // due.
    std::string exclusive = "(", braces = "{";
    for (const std::string& name : names) {
        exclusive += (exclusive.size() > 1 ? " " : "") + name;
        braces += (braces.size() > 1 ? "," : "") + name;
    }
    // The braces stay outside the quotes so that zsh expands them into one spec per name.
    return singleQuoted(exclusive + ")") + braces + "}" + singleQuoted(description + value);
}

std::string zshArgument(const CLI::Option* argument, const CLI::Option* before, std::size_t position) {
    const std::string kind = argumentKind(argument, before);
    // The rest of the line, its words counted from 1.
    if (kind == "pairs") return singleQuoted("*::" + plainDescription(argument->get_description()) + ":_tervox_settings_pair");
    // The single blank for other kinds tells _arguments that an argument belongs here but has no
    // matches to offer.
    const std::string action = kind == "key" ? "_tervox_settings_key" : kind == "value" ? "_tervox_settings_value"
                               : kind == "file" ? "_files" : " ";
    return singleQuoted(std::to_string(position) + ":" + plainDescription(argument->get_description()) + ":" + action);
}

// The zsh functions that complete keys, values and pairs, and the start of the one that
// completes a word; the script goes on with the commands.
const char* const ZSH_FUNCTIONS = R"SH(
_tervox_settings_key() {
  local -a whole open
  local match
  for match in ${(f)"$(_tervox_settings_key_matches "${(Q)PREFIX}")"}; do
    if [[ $match == *'[' ]]; then open+=("$match"); else whole+=("$match"); fi
  done
  compadd -S '' -- "${open[@]}"
  compadd -- "${whole[@]}"
}

# The values of the key $1, or of the command's first argument.
_tervox_settings_value() {
  compadd -- ${(f)"$(_tervox_settings_value_matches "${(Q)${1:-$words[2]}}")"}
}

# A word of the pairs after the first: a key, or the value of the key before it (`words`
# holds the command's arguments, the first pair at 1 and 2).
_tervox_settings_pair() {
  if ((CURRENT % 2)); then _tervox_settings_key; else _tervox_settings_value "$words[CURRENT-1]"; fi
}

_tervox-settings() {
  local curcontext=$curcontext state line
  local -a commands=(
)SH";

std::string zshScript(const CLI::App& app) {
    // The #compdef line must come first in the file, as compinit reads only that line to learn
    // which command the file completes.
    std::string script =
        "#compdef tervox-settings\n"
        "# zsh completion of tervox-settings: its commands, their options and the keys of the\n"
        "# settings. Made by `tervox-settings --print-completion zsh` from the tool itself.\n\n" +
        keyTables("typeset") + KEY_FUNCTIONS;
    script += ZSH_FUNCTIONS;
    // ZSH_FUNCTIONS ends inside the open commands=( array, so these entries must follow it
    // directly. _describe splits an entry at its colon, name before and text after.
    for (const Command& command : commandsOf(app))
        script += "    " + singleQuoted(command.name + ":" + plainDescription(command.description)) + "\n";
    script += "  )\n  _arguments -C \\\n";
    // These lines continue one _arguments call, so each must end in a backslash, up to the
    // '*::argument' spec that closes it.
    for (const CLI::Option* option : app.get_options())
        if (listed(option)) script += "    " + zshOption(option) + " \\\n";
    // The double colon in '*::argument' narrows words to what follows the global options, which
    // makes $words[1] the command in the case below.
    script += "    '1:command:->command' \\\n    '*::argument:->argument'\n"
              "  case $state in\n"
              "    command) _describe -t commands command commands ;;\n"
              "    argument)\n      case $words[1] in\n";
    std::string global;  // --file may also follow the command
    for (const CLI::Option* option : app.get_options())
        if (listed(option) && takesValue(option)) global += " " + zshOption(option);
    for (const Command& command : commandsOf(app)) {
        script += "        " + command.name + ") _arguments" + global;
        for (const CLI::Option* option : command.options) script += " " + zshOption(option);
        // _arguments counts positionals from 1, hence i + 1, while the argument before is still
        // found at i - 1.
        for (std::size_t i = 0; i < command.arguments.size(); ++i)
            script += " " + zshArgument(command.arguments[i], i > 0 ? command.arguments[i - 1] : nullptr, i + 1);
        script += " ;;\n";
    }
    // When zsh autoloads the file, its text runs as the body of _tervox-settings, so the first
    // completion must call the function just defined. When the file is sourced instead, the
    // function is only registered with compdef.
    script += "      esac ;;\n  esac\n}\n\n"
              "if [[ $funcstack[1] == _tervox-settings ]]; then\n  _tervox-settings \"$@\"\nelse\n"
              "  compdef _tervox-settings tervox-settings\nfi\n";
    return script;
}

}  // namespace

std::string completionScript(const CLI::App& app, const std::string& shell) {
    // The name is compared exactly, so "Bash" or a path such as /bin/bash also gives the empty
    // string.
    if (shell == "bash") return bashScript(app);
    if (shell == "zsh") return zshScript(app);
    return "";
}

}  // namespace tool
