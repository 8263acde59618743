/*
 * Writes messages to stderr under the tool's name and lays out text in columns and lines. The
 * layout helpers return strings, and printAligned builds on padded.
 */
#include "output/Report.h"

#include <algorithm>

#include "output/Colour.h"

namespace tool {

namespace {
// Keys longer than this do not widen the column, so that one long key does not push
// every value of its group off an 80-column screen.
const std::size_t MAX_KEY_COLUMN = 40;
}  // namespace

void printError(const std::string& file, const std::string& reason) {
    if (file.empty()) std::fprintf(stderr, "tervox-settings: %s\n", reason.c_str());
    else std::fprintf(stderr, "tervox-settings: %s: %s\n", file.c_str(), reason.c_str());
}

void printError(const Failure& failure) { printError(failure.file, failure.reason); }

void printNote(const std::string& text) { std::fprintf(stderr, "tervox-settings: %s\n", text.c_str()); }

// Words collect until a blank or line break, then join the line if they fit. At width 10, "alpha
// beta gamma" gives "alpha beta" and "gamma". Runs of blanks shrink to one, line breaks in the
// text stay, and a word longer than the width is left whole.
std::string wrapped(const std::string& text, std::size_t width) {
    std::string out, line, word;
    auto flush = [&] {
        if (word.empty()) return;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        word.clear();
    };
    for (const char c : text) {
        if (c == ' ') {
            flush();
        } else if (c == '\n') {
            flush();
            out += line + "\n";
            line.clear();
        } else {
            word += c;
        }
    }
    flush();
    return out + line;
}

std::string padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// Keys of 5, 12 and 50 characters give a column of 12; the longest runs past it. Padding comes
// before colouring, so that the sequences do not count as width.
void printAligned(std::FILE* out, const std::vector<Line>& lines, const char* separator) {
    std::size_t width = 0;
    for (const Line& line : lines)
        if (line.first.size() <= MAX_KEY_COLUMN) width = std::max(width, line.first.size());
    for (const Line& line : lines)
        std::fprintf(out, "%s%s%s\n", paint(padded(line.first, width), Paint::KEY).c_str(), separator, line.second.c_str());
}

}  // namespace tool
