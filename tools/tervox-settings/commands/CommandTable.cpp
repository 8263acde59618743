#include "commands/Command.h"

namespace tool {

const std::vector<Command>& commandTable() {
    static const std::vector<Command> table = {
        {"where", "Where the settings file is, and which one loads", defineWhere},
        {"show", "Print every value as the library reads it", defineShow},
        {"get", "Print one value", defineGet},
        {"set", "Change one value and save its section", defineSet},
        {"reset", "Put a value, or every value of a section, back to its default", defineReset},
        {"add", "Append a record to a list", defineAdd},
        {"remove", "Remove a record from a list", defineRemove},
        {"describe", "Say what a key is: type, unit, default, allowed values", defineDescribe},
        {"keys", "List every key, with its type, unit and values", defineKeys},
        {"import", "Merge a JSON document of the show --json form into the file", defineImport},
        {"check", "Report problems of the settings file", defineCheck},
        {"init", "Write a new file with every section's defaults", defineInit},
        {"draw", "Draw the displays and tracker devices as an SVG picture", defineDraw},
        {"diff", "Show what differs between the settings of two files", defineDiff},
        {"watch", "Print every change of the file as it happens", defineWatch},
    };
    return table;
}

}  // namespace tool
