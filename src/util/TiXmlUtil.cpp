/*
 * Finds or adds child elements, and moves typed values between TinyXML attributes and plain
 * variables or float arrays. Single values pass through the ValueText readers, which leave the
 * target unchanged when the attribute is missing, except that a boolean becomes false. The
 * overloads with an AttributeType only choose a size for the vector and matrix methods, which use
 * one attribute per component. Null elements are ignored.
 */
#include <tervox/TiXmlUtil.h>

#include <cstring>

#include <tinyxml.h>

#include "util/ElementReader.h"
#include "util/ValueText.h"

namespace tervox {
namespace internal {

namespace {

const char* const VECTOR_NAMES[4] = {"x", "y", "z", "w"};

const char* const MATRIX_NAMES[4][4] = {
    {"m00", "m01", "m02", "m03"},
    {"m10", "m11", "m12", "m13"},
    {"m20", "m21", "m22", "m23"},
    {"m30", "m31", "m32", "m33"},
};

// Six decimals are kept, so 0.06 is stored as "0.060000". TinyXML copies the text, so the
// temporary string may end with the statement.
void writeFloat(TiXmlElement* element, const char* name, float value) {
    element->SetAttribute(name, formatFloat(value).c_str());
}

}  // namespace

// A new element goes after the parent's last child and belongs to the tree from then on; the
// caller must not delete it.
TiXmlElement* TiXmlUtil::getChildElement(TiXmlNode* parent, const char* name, bool create) {
    if (!parent || !name) return nullptr;
    if (TiXmlElement* found = parent->FirstChildElement(name)) return found;
    if (!create) return nullptr;
    return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
}

void TiXmlUtil::getAttribute(const TiXmlElement* element, const char* name, int& value) {
    if (element && name) readInt(element->Attribute(name), value);
}

void TiXmlUtil::getAttribute(const TiXmlElement* element, const char* name, float& value) {
    if (element && name) readFloat(element->Attribute(name), value);
}

void TiXmlUtil::getAttribute(const TiXmlElement* element, const char* name, char* buffer) {
    if (element && name) readField(element->Attribute(name), buffer);
}

// A null name reads as a missing attribute and gives false, while a null element leaves `value` as
// it was.
void TiXmlUtil::getAttribute(const TiXmlElement* element, const char* name, bool& value) {
    if (element) readBool(name ? element->Attribute(name) : nullptr, value);
}

void TiXmlUtil::getAttribute(const TiXmlElement* element, AttributeType type, float* values) {
    switch (type) {
        case ATTRIBUTE_TYPE_VECTOR2: getVectorAttribute(element, 2, values); break;
        case ATTRIBUTE_TYPE_VECTOR3: getVectorAttribute(element, 3, values); break;
        case ATTRIBUTE_TYPE_VECTOR4: getVectorAttribute(element, 4, values); break;
        case ATTRIBUTE_TYPE_MATRIX3X3: getMatrixAttribute(element, 3, values); break;
        case ATTRIBUTE_TYPE_MATRIX4X4: getMatrixAttribute(element, 4, values); break;
        default: break;
    }
}

void TiXmlUtil::setAttribute(TiXmlElement* element, const char* name, bool value) {
    if (element && name && *name) element->SetAttribute(name, value ? "true" : "false");
}

void TiXmlUtil::setAttribute(TiXmlElement* element, AttributeType type, float* values) {
    switch (type) {
        case ATTRIBUTE_TYPE_VECTOR2: setVectorAttribute(element, 2, values); break;
        case ATTRIBUTE_TYPE_VECTOR3: setVectorAttribute(element, 3, values); break;
        case ATTRIBUTE_TYPE_VECTOR4: setVectorAttribute(element, 4, values); break;
        case ATTRIBUTE_TYPE_MATRIX3X3: setMatrixAttribute(element, 3, values); break;
        case ATTRIBUTE_TYPE_MATRIX4X4: setMatrixAttribute(element, 4, values); break;
        default: break;
    }
}

// More than four components would run past VECTOR_NAMES. A missing component keeps its old value
// in `values`, so callers can fill in defaults first.
void TiXmlUtil::getVectorAttribute(const TiXmlElement* element, unsigned int count, float* values) {
    if (!element || !values || count > 4) return;
    AttributeReader group(element);
    for (unsigned int i = 0; i < count; ++i) readFloat(group.text(VECTOR_NAMES[i]), values[i]);
}

// Values lie row by row without gaps, so an attribute's index depends on the order: m12 is
// values[5] in a 3x3 matrix (1 * 3 + 2) and values[6] in a 4x4 one.
void TiXmlUtil::getMatrixAttribute(const TiXmlElement* element, unsigned int order, float* values) {
    if (!element || !values || order > 4) return;
    AttributeReader group(element);
    for (unsigned int r = 0; r < order; ++r)
        for (unsigned int c = 0; c < order; ++c)
            readFloat(group.text(MATRIX_NAMES[r][c]), values[r * order + c]);
}

void TiXmlUtil::setVectorAttribute(TiXmlElement* element, unsigned int count, float* values) {
    if (!element || !values || count > 4) return;
    for (unsigned int i = 0; i < count; ++i) writeFloat(element, VECTOR_NAMES[i], values[i]);
}

// Uses the layout of getMatrixAttribute. On an element without these attributes they are appended
// in the order the reader asks for them, which spares it the search by name.
void TiXmlUtil::setMatrixAttribute(TiXmlElement* element, unsigned int order, float* values) {
    if (!element || !values || order > 4) return;
    for (unsigned int r = 0; r < order; ++r)
        for (unsigned int c = 0; c < order; ++c)
            writeFloat(element, MATRIX_NAMES[r][c], values[r * order + c]);
}

}  // namespace internal
}  // namespace tervox
