// A cheap pass over the text of a settings file, before TinyXML parses it: TinyXML
// parses, prints, copies and destroys recursively and adds attributes in quadratic time,
// so a file nested too deep or with too many attributes on one element would overflow the
// host's stack or stall it.
#ifndef TERVOX_FILE_DOCUMENTSCAN_H
#define TERVOX_FILE_DOCUMENTSCAN_H

#include <cstddef>
#include <string>

namespace tervox {
namespace internal {

// What the one pass over a file's bytes before the parse learnt of them.
struct TextSurvey {
    bool utf8 = true;               // every byte above 0x7F is part of a well-formed UTF-8 sequence
    std::size_t opens = 0;          // '<' bytes: every node TinyXML makes, but for texts, starts at one
    std::size_t equals = 0;         // '=' bytes: every attribute takes one
    std::size_t declarationMarks = 0;  // "<?" pairs: every declaration starts with one
    bool leadByteNearEnd = false;   // a byte from 0xC2 up among the last three
};

// The pass before the parse, over the bytes of a file as read: cuts `text` at its first
// NUL byte (where TinyXML's text ends), turns CR LF and a lone CR into LF in place, as
// TinyXML's LoadFile does, and surveys what it holds.
TextSurvey surveyText(std::string& text);

// An upper bound of the heap a TinyXML document parsed from a text of that survey takes
// for its nodes and attributes (their strings aside, which the text's length bounds):
// each '<' may start an element and end a text before it, each '=' an attribute.
std::size_t documentNodeBytes(const TextSurvey& survey);

// Whether the NUL-terminated, end-of-line-normalised text `text` (what TinyXML's
// TiXmlDocument::Parse is handed) stays within `maxDepth` levels of nested elements and
// `maxAttributes` attributes on any one element, as TinyXML's parser would see them, and
// the attribute names of one element hold at most 64 KiB together (TinyXML compares each
// new name with all earlier ones).
// False as well for text TinyXML would read past the end of (UTF-8 text whose last
// character is cut short by the NUL). Never reads past the terminating NUL.
// `byteWise`: the text is parsed with TIXML_ENCODING_LEGACY, one byte per character
// whatever its declaration or byte-order mark say.
bool isWithinLimits(const char* text, std::size_t maxDepth, std::size_t maxAttributes,
                    bool byteWise = false);

// The same for a text that `survey` describes: the full scan is left out where the survey
// shows that no limit can be reached.
bool isWithinLimits(const char* text, const TextSurvey& survey, std::size_t maxDepth,
                    std::size_t maxAttributes, bool byteWise);

}  // namespace internal
}  // namespace tervox

#endif
