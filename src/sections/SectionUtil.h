// What the five sections share: the element lookup of load, the get-or-create chain of
// save, emptying an element before a rebuild, the file's float and text forms, the pose
// of tracker devices and targets, one table form for enumeration <-> text, and the save
// of a section into its file.
#ifndef TERVOX_SECTIONS_SECTIONUTIL_H
#define TERVOX_SECTIONS_SECTIONUTIL_H

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <tinyxml.h>

#include <tervox/SettingsBase.h>
#include <tervox/SettingsError.h>

#include "file/DocumentSave.h"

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

// The pose of a tracker device or target, from its "Position" (x, y, z) and "Rotation"
// (m00 ... m22) elements: read over 0, 0, 0 and the identity, so whatever is missing
// (an element or an attribute) reads as those.
void readPose(const TiXmlElement* positionElement, const TiXmlElement* rotationElement,
              float position[3], float rotation[9]);

// The same from the first children "Position" and "Rotation" of `owner`.
void readPose(const TiXmlElement* owner, float position[3], float rotation[9]);

// Writes one element in a fixed form: its attributes, then its child elements, each in a
// fixed order. A fresh element (no attributes, no children) is built in that form. An
// element that already holds exactly that form, as an earlier save left it, gets its
// values set in place, which costs no allocation and no lookup by name. An element that
// holds anything else (another attribute or child, one more or one less, a comment, a
// text) stops the writer: done() is false, and the caller replaces the element with a
// fresh one. A fresh element and one written in place print the same bytes.
class ElementWriter {
public:
    // A null element: every call does nothing, and done() is true.
    explicit ElementWriter(TiXmlElement* element);
    ElementWriter(const ElementWriter&) = delete;
    ElementWriter& operator=(const ElementWriter&) = delete;

    // The next attribute: a text, an integer ("%d") or a float in the file's "%f" form.
    ElementWriter& text(const char* name, const char* value);
    ElementWriter& integer(const char* name, int value);
    ElementWriter& real(const char* name, float value);
    // `count` float attributes named by `names`, in that order.
    ElementWriter& reals(const char* const* names, const float* values, std::size_t count);

    // The next child element, `name`: appended to a fresh element, or the next child of
    // one written before. Null (and the writer stopped) when that child is not there.
    TiXmlElement* child(const char* name);

    // Whether the element took the form: a fresh one always; one written before when every
    // attribute and child was where the form has it, and nothing follows them.
    bool done() const;

private:
    // The next attribute of an element written before, when it is `name` (the writer
    // moves past it); otherwise null, and the writer stops.
    TiXmlAttribute* inPlace(const char* name);

    TiXmlElement* element_;
    bool fresh_;
    bool stopped_ = false;
    TiXmlAttribute* nextAttribute_ = nullptr;
    TiXmlNode* nextChild_ = nullptr;
};

// The names of a vector's components ("x", "y", "z") and of a 3 by 3 matrix, row by row
// ("m00" ... "m22").
extern const char* const VECTOR_NAMES[4];
extern const char* const MATRIX3_NAMES[9];

// A child of `count` float attributes (a vector or a matrix) and nothing else.
bool writeRealsChild(ElementWriter& owner, const char* child, const char* const* names,
                     const float* values, std::size_t count);

// Writes `count` records as the children `name` of `list`, in order, through
// `write(element, index)`, which writes record `index` into `element` with an
// ElementWriter and returns its done(). The leading children that take their record's form
// are written in place; from the first that does not, every child is removed and the
// remaining records are appended afresh. `list` then holds exactly what emptying it and
// appending every record anew would leave, in far less time when nothing moved.
template <typename Write>
void writeRecords(TiXmlElement* list, const char* name, std::size_t count, Write write);

// Reads the child elements `name` of `list`, in document order, into records appended to
// `records`: read(element, record) reads one into a record made by Record's default
// constructor. When a read throws, `records` is left as it was and the exception passes
// on. A null list adds nothing.
template <typename Record, typename Read>
void readRecords(TiXmlElement* list, const char* name, std::vector<Record>& records, Read read);

// The children "Position" and "Rotation" of `owner`, holding the pose.
bool writePose(ElementWriter& owner, const float position[3], const float rotation[9]);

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

// A section's save: `write` (the section's own writing of its values into a document)
// writes the section into its document, and the document goes to its file under the
// file's write lock, merged with what other programs wrote since the section's values
// were read (file/DocumentSave.h: then the section reloads from the merged document).
// `type` names the section, `path` its element. On failure `error` says why (a missing
// document, a busy file, a failed write); on success it is cleared.
template <typename Section>
bool saveSection(Section& section, SettingsBase::Type type, std::initializer_list<const char*> path,
                 void (Section::*write)(TiXmlDocument*) const, TiXmlDocument* document,
                 SettingsError& error) {
    if (!document) return saveDocument(document, error);
    DocumentPart part;
    part.index = type;
    part.holder = &section;
    part.path.assign(path.begin(), path.end());
    part.write = [&section, write](TiXmlDocument& into) { (section.*write)(&into); };
    part.normalise = [write](TiXmlDocument& into) {
        Section fresh(&into);
        fresh.load();
        (fresh.*write)(&into);
    };
    part.reload = [&section] { section.load(); };
    return saveDocumentPart(*document, part, error);
}

// A section's load: the section now holds its values as `document` holds them.
void noteLoaded(TiXmlDocument* document, SettingsBase::Type type, const SettingsBase* section);

// A setter that leaves the dirty flag alone stored a value: until the section loads or
// saves, a reload keeps its values (file/SettingsDocument.h, valuesSet).
void noteSet(TiXmlDocument* document, SettingsBase::Type type, const SettingsBase* section);

// What a section's load() returns when the file has no element for it: false, with
// `error` naming the element path (e.g. "Settings/User").
bool noSection(SettingsError& error, const char* path);

template <typename Write>
void writeRecords(TiXmlElement* list, const char* name, std::size_t count, Write write) {
    if (!list) return;
    // The leading children that take their record's form are written in place; from the
    // first that does not (or is no element `name`), every child is removed.
    TiXmlNode* child = list->FirstChild();
    std::size_t index = 0;
    for (; child && index < count; child = child->NextSibling(), ++index) {
        TiXmlElement* element = child->ToElement();
        if (!element || std::strcmp(element->Value(), name) != 0 || !write(element, index)) break;
    }
    while (child) {
        TiXmlNode* next = child->NextSibling();
        list->RemoveChild(child);
        child = next;
    }
    for (; index < count; ++index) write(appendElement(list, name), index);
}

template <typename Record, typename Read>
void readRecords(TiXmlElement* list, const char* name, std::vector<Record>& records, Read read) {
    if (!list) return;
    const std::size_t first = records.size();
    std::size_t count = 0;
    for (TiXmlElement* element = list->FirstChildElement(name); element;
         element = element->NextSiblingElement(name))
        ++count;
    records.reserve(first + count);
    try {
        for (TiXmlElement* element = list->FirstChildElement(name); element;
             element = element->NextSiblingElement(name)) {
            records.emplace_back();
            read(element, records.back());
        }
    } catch (...) {
        records.resize(first);
        throw;
    }
}

}  // namespace section
}  // namespace internal
}  // namespace tervox

#endif
