// The words of a failed check of a settings file's text: where expat stopped, what was
// open there and what was expected, for a person to mend the file.
#ifndef TERVOX_FILE_CHECKMESSAGE_H
#define TERVOX_FILE_CHECKMESSAGE_H

#include <cstddef>
#include <string>
#include <vector>

#include <expat.h>

namespace tervox {
namespace internal {

struct OpenElement {
    std::string name;
    unsigned long line;  // of its start tag
};

// Where a pass of expat over a text stopped, and what it knew there.
struct StopPlace {
    unsigned long line = 0;    // 1-based
    unsigned long column = 0;  // 0-based, in characters, as expat counts
    bool hasElement = false;   // an element was read before
    bool byteWise = false;     // the text was read one byte to a character (as ISO-8859-1)
    // Kept only by a pass that describes a failure:
    std::vector<OpenElement> open;  // the open elements, outermost first
    std::string root;               // the name of the first element
    std::size_t eventEnd = 0;       // where the last event reported ended (a byte offset)
};

// "line 3, column 7: " for a line and a 0-based column.
std::string placeText(unsigned long line, unsigned long column);

// The byte offset in the `size` bytes at `text` of the line and column of `place`.
std::size_t offsetOfPlace(const StopPlace& place, const char* text, std::size_t size);

// What went wrong where `place` stopped with `error`, from that place on ("line 12,
// column 5: </Displays> expected to close <Displays> opened at line 8, not </Display>").
std::string describeFailure(const StopPlace& place, XML_Error error, const char* text, std::size_t size);

}  // namespace internal
}  // namespace tervox

#endif
