/*
 * Wraps a text in the terminal sequence of its role, or returns it bare. The choice sits in one
 * file-level variable; the first colourOn call weighs it against the environment and the terminal
 * and keeps the answer for the run, so a choice set after that call has no effect.
 */
#include "output/Colour.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/Terminal.h"

namespace tool {

namespace {

ColourChoice chosen = ColourChoice::AUTO;

bool decideColour() {
    if (chosen != ColourChoice::AUTO) return chosen == ColourChoice::ALWAYS;
    if (std::getenv("NO_COLOR")) return false;
    const char* term = std::getenv("TERM");
    if (term && std::strcmp(term, "dumb") == 0) return false;
    return isColourTerminal(1);
}

const char* sequenceOf(Paint paint) {
    switch (paint) {
    case Paint::HEADING: return "\033[1m";
    case Paint::PLACE: return "\033[1m";
    case Paint::KEY: return "\033[36m";
    case Paint::OLD: return "\033[31m";
    case Paint::NEW: return "\033[32m";
    case Paint::WARNING: return "\033[33m";
    case Paint::GOOD: return "\033[32m";
    case Paint::BAD: return "\033[1;31m";
    case Paint::QUIET: return "\033[2m";
    }
    return "";
}

}  // namespace

void chooseColour(ColourChoice choice) { chosen = choice; }

bool colourOn() {
    static const bool on = decideColour();
    return on;
}

std::string paint(const std::string& text, Paint paint) {
    // An empty text stays empty, without a pair of sequences around nothing.
    if (!colourOn() || text.empty()) return text;
    return sequenceOf(paint) + text + "\033[0m";
}

}  // namespace tool
