// The one question the tool asks the system about its streams: whether one is a
// terminal that shows colour. One implementation per platform (TerminalPosix.cpp,
// TerminalWindows.cpp).
#ifndef TERVOX_TOOL_TERMINAL_H
#define TERVOX_TOOL_TERMINAL_H

namespace tool {

// Whether the file descriptor is a terminal that shows colour (on Windows, a console
// that takes terminal sequences once asked to).
bool isColourTerminal(int fileDescriptor);

}  // namespace tool

#endif
