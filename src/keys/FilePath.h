// Where the file holds a value: a path of element names from the document, written
// "Settings/Hardware/Displays/Display[N]/Offset". A step picks one child element of its
// name:
//   Name                  the first one;
//   Name[N]               the one at the record's index (the next index of the key);
//   Name[attr=A|B]        the last one whose attribute `attr` is the text of the slot at
//                         the next index (A for slot 0, B for slot 1): a later element of a
//                         slot replaces an earlier one whole;
//   Name[attr~A]          the elements whose `attr` is A, a later one overriding an earlier
//                         one attribute by attribute: for an attribute, the last that holds it.
#ifndef TERVOX_KEYS_FILEPATH_H
#define TERVOX_KEYS_FILEPATH_H

#include <string>
#include <unordered_map>
#include <vector>

#include "keys/Parts.h"

class TiXmlElement;
class TiXmlNode;

namespace tervox {
namespace internal {
namespace keys {

struct PathStep {
    enum class Pick { FIRST, NTH, SLOT, OVERRIDE };
    std::string name;
    Pick pick = Pick::FIRST;
    std::string attribute;            // SLOT, OVERRIDE: the attribute that picks
    std::vector<std::string> values;  // SLOT: the text of each slot; OVERRIDE: one
};

struct FilePath {
    std::vector<PathStep> steps;
};

FilePath parseFilePath(const std::string& text);

// The path as people read it ("~" written "=").
std::string readablePath(const std::string& text);

// The element of `path` below `start` for `indices` (one for each [N] and slot step);
// for an OVERRIDE step, the last matching element that holds `attribute` when one does.
// Null when the document lacks it.
const TiXmlElement* findElement(const TiXmlNode* start, const FilePath& path, const Indices& indices,
                                const char* attribute = nullptr);

// The number of indices the path takes.
std::size_t indexCount(const FilePath& path);

// findElement for many keys of one document in turn: the element of a record is found
// from that of the record before it, so that walking every key of a file takes time in
// proportion to its size, not to its square.
class ElementFinder {
public:
    explicit ElementFinder(const TiXmlNode* start) : start_(start) {}
    const TiXmlElement* find(const FilePath& path, const Indices& indices, const char* attribute = nullptr);

private:
    const TiXmlNode* start_;
    std::unordered_map<std::string, const TiXmlElement*> records_;  // "Settings/.../Device[5]"
};

}  // namespace keys
}  // namespace internal
}  // namespace tervox

#endif
