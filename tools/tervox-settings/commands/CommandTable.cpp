/*
 * Holds the tool's commands as data: each row joins a name and a one-line summary to the function
 * that defines the command and to the examples shown for it. A caller picks a row, calls its
 * define function with the Arguments to fill, and runs the function it returns once the line is
 * parsed. The examples stay apart from that, as examplesText turns them into text only when asked.
 */
#include "commands/Command.h"

namespace tool {

// The table is built at the first call and kept until the program ends, so callers may hold on to
// the reference and to pointers to its rows. Building it runs no define function; the rows only
// store their addresses.
const std::vector<Command>& commandTable() {
    // The order of the rows is the order of the help. A row gives name, summary, define function
    // and examples, in the order Command declares them, and a new command needs its define
    // function declared in Command.h as well. The texts are string literals, which last as long as
    // the program, so plain pointers are enough.
    static const std::vector<Command> table = {
        {"where", "Where the settings file is, and which one loads", defineWhere,
         {{"tervox-settings where", "Which file a host loads; whether the user file hides the all-users one"}}},
        {"show", "Print every value as the library reads it", defineShow,
         {{"tervox-settings show user", "The user section's values"},
          {"tervox-settings show --json > settings.json", "Every value as JSON, the form import reads"}}},
        {"get", "Print one value", defineGet,
         {{"tervox-settings get display.display[id=2].offset", "The offset of the display whose id is 2"},
          {"tervox-settings get --default 0.063 user.ipd", "The IPD the file holds, else 0.063"}}},
        {"set", "Change one value and save its section", defineSet,
         {{"tervox-settings set user.ipd 0.064", "Sets the IPD to 64 mm"},
          {"tervox-settings set user.audio.output_device '\"Desk speakers\"'", "A text in the form show prints"},
          {"tervox-settings set --dry-run display.display[id=2].offset \"(0.65, 0, -0.1)\"",
           "Shows what the change would do, and writes nothing"}}},
        {"reset", "Put values, a record, a list or a section back", defineReset,
         {{"tervox-settings reset user.buttonmap", "The button map's defaults back"},
          {"tervox-settings reset --force tracker", "The whole tracker section, its devices removed"}}},
        {"add", "Append a record to a list", defineAdd,
         {{"tervox-settings add tracker.device \"Room tracker\"", "A new tracker device of that name"}}},
        {"remove", "Remove a record from a list", defineRemove,
         {{"tervox-settings remove --force 'tracker.device[name=\"Room tracker\"]'", "Removes that device"}}},
        {"describe", "Say what a key is: type, unit, default, values", defineDescribe,
         {{"tervox-settings describe user.stylus_led_enabled", "Its type, default and what a file without it reads"}}},
        {"keys", "List every key, with its type, unit and values", defineKeys,
         {{"tervox-settings keys tracker.device", "The keys of a tracker device's record"}}},
        {"import", "Merge a JSON document (show --json) into the file", defineImport,
         {{"tervox-settings import --dry-run patch.json", "What the document would change"}}},
        {"edit", "Edit the file in $VISUAL or $EDITOR, checked", defineEdit,
         {{"EDITOR=nano tervox-settings edit", "Edits the file a host loads in nano"}}},
        {"check", "Report problems of the settings file", defineCheck,
         {{"tervox-settings --file hand-edited.xml check", "The problems of a hand-edited file"}}},
        {"init", "Write a new file with every section's defaults", defineInit,
         {{"tervox-settings init", "A new file of defaults at the user location"}}},
        {"draw", "Draw the displays and trackers as an SVG picture", defineDraw,
         {{"tervox-settings draw -o setup.svg", "A picture of the set-up"}}},
        {"diff", "What differs between two files' settings", defineDiff,
         {{"tervox-settings diff desk/Settings.xml lab/Settings.xml", "What differs between two machines"},
          {"tervox-settings diff --defaults", "What the file a host loads changes from the defaults"}}},
        {"watch", "Print every change of the file as it happens", defineWatch,
         {{"tervox-settings watch --json", "Each change as a line of JSON, until Ctrl-C"}}},
        {"help", "Say what the tool or a command takes", defineHelp,
         {{"tervox-settings help set", "What set takes"}}},
    };
    return table;
}

// For the row "init" this gives an empty line, "Examples:", the command line indented by 2 blanks,
// and below it what the command does, indented by 6.
std::string examplesText(const Command& command) {
    // A command without examples yields an empty text, so no heading stands alone at the end of
    // its help. The text starts with line breaks because it is meant to follow other help text
    // directly.
    std::string text = command.examples.empty() ? "" : "\n\nExamples:";
    // The first piece is made a std::string because line and does are plain character pointers,
    // which cannot be joined to a literal with +.
    for (const Example& example : command.examples) text += std::string("\n  ") + example.line + "\n      " + example.does;
    return text;
}

}  // namespace tool
