// A cheap pass over the text of a settings file, before TinyXML parses it: TinyXML
// parses, prints, copies and destroys recursively and adds attributes in quadratic time,
// so a file nested too deep or with too many attributes on one element would overflow the
// host's stack or stall it.
#ifndef TERVOX_FILE_DOCUMENTSCAN_H
#define TERVOX_FILE_DOCUMENTSCAN_H

#include <cstddef>

namespace tervox {
namespace internal {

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

}  // namespace internal
}  // namespace tervox

#endif
