// What the five sections share: the element lookup of load, the get-or-create chain of
// save, emptying an element before a rebuild, the file's float and text forms, the pose
// of tracker devices and targets, and one table form for enumeration <-> text.
#ifndef TERVOX_SECTIONS_SECTIONUTIL_H
#define TERVOX_SECTIONS_SECTIONUTIL_H

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>

#include <tervox/SettingsError.h>

class TiXmlDocument;
class TiXmlElement;

namespace tervox {
namespace internal {
namespace section {

// Load: from the document, each name in turn is the first child node of that exact name;
// the result is that last node when it is an element. Null for a null document, a
// missing step, or a last node that is not an element.
TiXmlElement* findElement(TiXmlDocument* document, std::initializer_list<const char*> path);

// Save: each name in turn is the first child element of that name, created and appended
// as the last child where it is missing. Null only for a null document.
TiXmlElement* getOrCreateElement(TiXmlDocument* document,
                                 std::initializer_list<const char*> path);

// Removes and destroys every child node of `element`; its attributes stay.
void removeChildren(TiXmlElement* element);

// Creates an element `name` and appends it as the last child of `parent`; returns it.
TiXmlElement* appendElement(TiXmlElement* parent, const char* name);

// Writes a float attribute in the file's "%f" form (the same form as the vectors).
void setFloatAttribute(TiXmlElement* element, const char* name, float value);

// When `element` has the attribute, `value` becomes its text and the result is true;
// otherwise `value` is unchanged and the result is false.
bool getTextAttribute(const TiXmlElement* element, const char* name, std::string& value);

// The pose of a tracker device or target, from the first children "Position" (x, y, z)
// and "Rotation" (m00 ... m22) of `owner`: read over 0, 0, 0 and the identity, so
// whatever is missing reads as those.
void readPose(const TiXmlElement* owner, float position[3], float rotation[9]);

// Appends new children "Position" and "Rotation" to `owner` holding the pose.
void writePose(TiXmlElement* owner, const float position[3], const float rotation[9]);

// Sets a pose to position 0, 0, 0 and the identity rotation.
void resetPose(float position[3], float rotation[9]);

// How a file text is compared with the texts of a table.
enum class TextCase {
    EXACT,        // exactly, with regard to case
    IGNORE_CASE,  // after lower-casing the file text (tolower of the "C" locale)
};

template <typename E>
struct EnumText {
    E value;
    const char* text;
};

// The text of `value` in `table`, or `fallback` when the table has no row for it.
template <typename E, std::size_t N>
const char* enumToText(const EnumText<E> (&table)[N], E value, const char* fallback) {
    for (const EnumText<E>& row : table)
        if (row.value == value) return row.text;
    return fallback;
}

// Whether `text` equals `tableText` under `rule`. Texts of 128 characters or more name
// no value (they do not fit the library's fields). A null text never matches.
bool textMatches(const char* text, const char* tableText, TextCase rule);

// The value of the first row whose text matches `text`, in table order; `fallback` when
// none does or `text` is null.
template <typename E, std::size_t N>
E textToEnum(const EnumText<E> (&table)[N], const char* text, TextCase rule, E fallback) {
    for (const EnumText<E>& row : table)
        if (textMatches(text, row.text, rule)) return row.value;
    return fallback;
}

// Writes the document to its file (atomically; the old file survives a failure). On
// failure `error` says why; on success it is cleared.
bool saveDocument(TiXmlDocument* document, SettingsError& error);

// What a section's load() returns when the file has no element for it: false, with
// `error` naming the element path (e.g. "Settings/User").
bool noSection(SettingsError& error, const char* path);

}  // namespace section
}  // namespace internal
}  // namespace tervox

#endif
