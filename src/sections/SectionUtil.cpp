/*
 * Finds, creates, reads and writes TinyXML elements for the settings sections, and passes their
 * loads, sets and saves on to the document layer. ElementWriter picks one of two modes from the
 * element it gets: an empty element is filled from scratch, while a filled one is updated in place
 * by two cursors, one over attributes and one over children. In place, names must come in the
 * element's own order, because the first one out of step stops the writer for good. done() then
 * tells whether the element matched to its end.
 */
#include "sections/SectionUtil.h"

#include <cstring>

#include <tinyxml.h>

#include <tervox/StringUtil.h>
#include <tervox/TiXmlUtil.h>

#include "file/DocumentFile.h"
#include "file/SettingsDocument.h"
#include "util/ElementReader.h"
#include "util/ValueText.h"

namespace tervox {
namespace internal {
namespace section {

// TiXmlHandle carries a null through the chain, so a missing step gives null at the end without a
// check at each level. Only the first child of each name is followed: a Calibration under a second
// Hardware element is not found.
TiXmlElement* findElement(TiXmlDocument* document, std::initializer_list<const char*> path) {
    TiXmlHandle handle(document);
    for (const char* name : path) handle = handle.FirstChild(name);
    return handle.ToElement();
}

TiXmlElement* getOrCreateElement(TiXmlDocument* document,
                                 std::initializer_list<const char*> path) {
    TiXmlNode* node = document;
    for (const char* name : path) node = TiXmlUtil::getChildElement(node, name, true);
    return node ? node->ToElement() : nullptr;
}

// Clear() deletes the children, so pointers to them must not be used afterwards; the element's own
// attributes stay.
void removeChildren(TiXmlElement* element) {
    if (element) element->Clear();
}

TiXmlElement* appendElement(TiXmlElement* parent, const char* name) {
    if (!parent) return nullptr;
    // LinkEndChild takes ownership of the new element and links it without copying, so the pointer
    // returned is the node in the tree.
    return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
}

// Goes through formatFloat as ElementWriter::real does, so both write a given value as the same
// text.
void setFloatAttribute(TiXmlElement* element, const char* name, float value) {
    if (element && name) element->SetAttribute(name, formatFloat(value).c_str());
}

void resetPose(float position[3], float rotation[9]) {
    static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 3; ++i) position[i] = 0.0f;
    for (int i = 0; i < 9; ++i) rotation[i] = identity[i];
}

void readPose(const TiXmlElement* positionElement, const TiXmlElement* rotationElement,
              float position[3], float rotation[9]) {
    // The reset comes first so that whatever the two reads leave unset is the origin or the
    // identity matrix, not the caller's old contents.
    resetPose(position, rotation);
    TiXmlUtil::getAttribute(positionElement, TiXmlUtil::ATTRIBUTE_TYPE_VECTOR3, position);
    TiXmlUtil::getAttribute(rotationElement, TiXmlUtil::ATTRIBUTE_TYPE_MATRIX3X3, rotation);
}

void readPose(const TiXmlElement* owner, float position[3], float rotation[9]) {
    ChildReader children(owner);
    // Fetched in a statement of its own because C++ does not fix the order in which arguments are
    // evaluated; this way Position is asked of the reader before Rotation.
    const TiXmlElement* positionElement = children.element("Position");
    readPose(positionElement, children.element("Rotation"), position, rotation);
}

const char* const VECTOR_NAMES[4] = {"x", "y", "z", "w"};
// Row by row, in step with the float array: m12 is entry 1 * 3 + 2 = 5.
const char* const MATRIX3_NAMES[9] = {"m00", "m01", "m02", "m10", "m11", "m12", "m20", "m21", "m22"};

// A null element counts as fresh, and the test for null comes first so that it is not
// dereferenced.
ElementWriter::ElementWriter(TiXmlElement* element)
    : element_(element), fresh_(!element || (!element->FirstAttribute() && !element->FirstChild())) {
    if (!fresh_) {
        nextAttribute_ = element->FirstAttribute();
        nextChild_ = element->FirstChild();
    }
}

// Hands out the attribute under the cursor if it has this name, and moves on. With x, y, z stored
// and x, z asked for, the second call meets y and stops the writer: x may already be new while z
// keeps its old text.
TiXmlAttribute* ElementWriter::inPlace(const char* name) {
    if (nextAttribute_ && sameName(nextAttribute_->Name(), name)) {
        TiXmlAttribute* attribute = nextAttribute_;
        nextAttribute_ = nextAttribute_->Next();
        return attribute;
    }
    stopped_ = true;
    return nullptr;
}

// `value` must not be null, since strcmp reads it.
ElementWriter& ElementWriter::text(const char* name, const char* value) {
    if (!element_ || stopped_) return *this;
    if (fresh_) element_->SetAttribute(name, value);
    else if (TiXmlAttribute* attribute = inPlace(name))  // most texts are unchanged
        if (std::strcmp(attribute->Value(), value) != 0) attribute->SetValue(value);
    return *this;
}

ElementWriter& ElementWriter::integer(const char* name, int value) {
    if (!element_ || stopped_) return *this;
    char digits[INT_TEXT_SIZE];
    formatInt(value, digits);
    if (fresh_) element_->SetAttribute(name, digits);
    else if (TiXmlAttribute* attribute = inPlace(name))  // "+5" or "05" is written anew
        if (std::strcmp(attribute->Value(), digits) != 0) attribute->SetValue(digits);
    return *this;
}

// In place, the number is formatted only where holdsFloat rejects the stored text; a text it
// accepts stays exactly as written.
ElementWriter& ElementWriter::real(const char* name, float value) {
    if (!element_ || stopped_) return *this;
    if (fresh_) element_->SetAttribute(name, formatFloat(value).c_str());
    else if (TiXmlAttribute* attribute = inPlace(name))  // most values are unchanged
        if (!holdsFloat(attribute->Value(), attribute->ValueStr().size(), value))
            attribute->SetValue(formatFloat(value).c_str());
    return *this;
}

ElementWriter& ElementWriter::reals(const char* const* names, const float* values,
                                    std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) real(names[i], values[i]);
    return *this;
}

// In a fresh element the child is appended empty, so a writer made for it is fresh too. In place,
// the next node must be an element of this name; even an XML comment in between stops the writer.
TiXmlElement* ElementWriter::child(const char* name) {
    if (!element_ || stopped_) return nullptr;
    if (fresh_) return appendElement(element_, name);
    TiXmlElement* child = nextChild_ ? nextChild_->ToElement() : nullptr;
    if (!child || !sameName(child->Value(), name)) {
        stopped_ = true;
        return nullptr;
    }
    nextChild_ = nextChild_->NextSibling();
    return child;
}

// Leftovers count as a mismatch: x, y, z written over an element that also has w leaves the cursor
// on w and gives false. A writer without an element gives true, so a child that was refused shows
// in the owner's done(), not in its own.
bool ElementWriter::done() const {
    return !element_ || fresh_ || (!stopped_ && !nextAttribute_ && !nextChild_);
}

// Gives true when the owner hands out no child, so the owner's done() must be asked as well.
bool writeRealsChild(ElementWriter& owner, const char* child, const char* const* names,
                     const float* values, std::size_t count) {
    ElementWriter out(owner.child(child));
    out.reals(names, values, count);
    return out.done();
}

bool writePose(ElementWriter& owner, const float position[3], const float rotation[9]) {
    const bool position_ok = writeRealsChild(owner, "Position", VECTOR_NAMES, position, 3);
    // The call stands left of && so that Rotation is written even when Position did not match.
    return writeRealsChild(owner, "Rotation", MATRIX3_NAMES, rotation, 9) && position_ok;
}

bool textMatches(const char* text, const char* tableText, TextCase rule) {
    if (!text || !tableText) return false;
    // Leaves room in `lowered` for the closing zero, and limits the EXACT rule in the same way.
    if (std::strlen(text) >= static_cast<std::size_t>(StringUtil::FIELD_SIZE)) return false;
    if (rule == TextCase::EXACT) return std::strcmp(text, tableText) == 0;
    char lowered[StringUtil::FIELD_SIZE];
    StringUtil::toLower(text, lowered);
    return std::strcmp(lowered, tableText) == 0;
}

bool saveDocument(TiXmlDocument* document, SettingsError& error) {
    if (!document) {
        error = SettingsError(SettingsError::CAUSE_OTHER, "", "no document to save");
        return false;
    }
    // The qualifier is needed: a plain saveDocument would find this function's own name first.
    return internal::saveDocument(*document, &error);
}

void noteLoaded(TiXmlDocument* document, SettingsBase::Type type, const SettingsBase* section) {
    // A document that has no SettingsDocument gives null here, and there is nobody to tell.
    if (SettingsDocument* shared = SettingsDocument::of(document)) shared->partLoaded(type, section);
}

void noteSet(TiXmlDocument* document, SettingsBase::Type type, const SettingsBase* section) {
    if (SettingsDocument* shared = SettingsDocument::of(document)) shared->valuesSet(type, section);
}

// Returns false in every case, so a load can set its error and leave in one statement.
bool noSection(SettingsError& error, const char* path) {
    error = SettingsError(SettingsError::CAUSE_NO_SECTION, "",
                          std::string("the file has no element ") + path);
    return false;
}

}  // namespace section
}  // namespace internal
}  // namespace tervox
