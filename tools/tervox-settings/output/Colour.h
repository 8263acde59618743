// Colour in what the tool prints on standard output. By default (--color=auto) it is on
// only when standard output is a terminal, TERM is not "dumb" and NO_COLOR is not set
// (to any value, the empty one included): output to a file or a pipe is plain text.
// --color=always and --color=never decide it whatever the output and the environment.
// Colours stand for roles, so that every command colours the same things the same way.
#ifndef TERVOX_TOOL_COLOUR_H
#define TERVOX_TOOL_COLOUR_H

#include <string>

namespace tool {

enum class Paint {
    HEADING,  // a section's heading, a file's name above its values
    PLACE,    // where a problem is: file, line, column
    KEY,      // a key
    OLD,      // a value removed or replaced
    NEW,      // a value added or replacing another
    WARNING,  // something to look at
    GOOD,     // all is well
    BAD,      // something is wrong
    QUIET,    // what matters less: notes, "not set"
};

// What --color says.
enum class ColourChoice { ALWAYS, NEVER, AUTO };

// Sets what --color says; before the first output.
void chooseColour(ColourChoice choice);

// Whether the tool colours its standard output; decided at the first call.
bool colourOn();

// `text` in the colour of `paint` when colour is on; `text` as it is otherwise.
std::string paint(const std::string& text, Paint paint);

}  // namespace tool

#endif
