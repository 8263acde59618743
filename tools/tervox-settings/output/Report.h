// How the tool speaks: one line on stderr per failure, naming the file and the reason,
// and aligned "key = value" groups on stdout.
#ifndef TERVOX_TOOL_REPORT_H
#define TERVOX_TOOL_REPORT_H

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "output/ExitCode.h"
#include "session/Session.h"

namespace tool {


// "tervox-settings: FILE: REASON" (without "FILE: " when the file is empty).
void printError(const std::string& file, const std::string& reason);
void printError(const Failure& failure);
void printNote(const std::string& text);  // "tervox-settings: TEXT", on stderr

using Line = std::pair<std::string, std::string>;  // key, value

// Prints "key = value" lines (or another separator) with the signs aligned; very long
// keys are not padded to. Keys are coloured when colour is on (see Colour.h).
void printAligned(std::FILE* out, const std::vector<Line>& lines, const char* separator = " = ");

// `text` broken into lines of at most `width` characters at blanks (for --help).
std::string wrapped(const std::string& text, std::size_t width = 78);

// Pads `text` with blanks to `width` characters.
std::string padded(const std::string& text, std::size_t width);

}  // namespace tool

#endif
