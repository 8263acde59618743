#include <tervox/TiXmlUtil.h>

#include <cstring>

#include <tinyxml.h>

#include <tervox/StringUtil.h>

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

// Reads one float component; an unreadable or missing one keeps its value.
void readFloat(const char* text, float& value) {
    double number = 0;
    if (readDouble(text, number)) value = roundToFloat(number);
}

void readFloat(const TiXmlElement* element, const char* name, float& value) {
    readFloat(element->Attribute(name), value);
}

// The attributes of a group, asked for in the group's order: where the element holds them
// in that order (as the file's writers put them), each is the one after the last found,
// with no search by name; otherwise it is looked up. Names are unique within an element,
// so both ways find the same attribute.
class GroupReader {
public:
    explicit GroupReader(const TiXmlElement* element)
        : element_(element), next_(element->FirstAttribute()) {}

    const char* text(const char* name) {
        if (next_ && std::strcmp(next_->Name(), name) == 0) {
            const char* value = next_->Value();
            next_ = next_->Next();
            return value;
        }
        return element_->Attribute(name);
    }

private:
    const TiXmlElement* element_;
    const TiXmlAttribute* next_;
};

void writeFloat(TiXmlElement* element, const char* name, float value) {
    element->SetAttribute(name, formatFloat(value).c_str());
}

// The seven texts that mean true, compared after lower-casing.
const char* const TRUE_TEXTS[] = {"true", "t", "yes", "y", "on", "enabled", "1"};

}  // namespace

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
    if (element && name) readFloat(element, name, value);
}

void TiXmlUtil::getAttribute(const TiXmlElement* element, const char* name, char* buffer) {
    if (!element || !name || !buffer) return;
    const char* text = element->Attribute(name);
    if (!text) return;
    std::size_t length = std::strlen(text);
    if (length > static_cast<std::size_t>(StringUtil::FIELD_SIZE - 1))
        length = static_cast<std::size_t>(StringUtil::FIELD_SIZE - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

void TiXmlUtil::getAttribute(const TiXmlElement* element, const char* name, bool& value) {
    if (!element) return;
    const char* text = name ? element->Attribute(name) : nullptr;
    if (!text) {
        value = false;
        return;
    }
    // Longer texts can be none of the seven.
    if (std::strlen(text) >= static_cast<std::size_t>(StringUtil::FIELD_SIZE)) {
        value = false;
        return;
    }
    char lowered[StringUtil::FIELD_SIZE];
    StringUtil::toLower(text, lowered);
    value = false;
    for (const char* truth : TRUE_TEXTS) {
        if (std::strcmp(lowered, truth) == 0) {
            value = true;
            return;
        }
    }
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

void TiXmlUtil::getVectorAttribute(const TiXmlElement* element, unsigned int count, float* values) {
    if (!element || !values || count > 4) return;
    GroupReader group(element);
    for (unsigned int i = 0; i < count; ++i) readFloat(group.text(VECTOR_NAMES[i]), values[i]);
}

void TiXmlUtil::getMatrixAttribute(const TiXmlElement* element, unsigned int order, float* values) {
    if (!element || !values || order > 4) return;
    GroupReader group(element);
    for (unsigned int r = 0; r < order; ++r)
        for (unsigned int c = 0; c < order; ++c)
            readFloat(group.text(MATRIX_NAMES[r][c]), values[r * order + c]);
}

void TiXmlUtil::setVectorAttribute(TiXmlElement* element, unsigned int count, float* values) {
    if (!element || !values || count > 4) return;
    for (unsigned int i = 0; i < count; ++i) writeFloat(element, VECTOR_NAMES[i], values[i]);
}

void TiXmlUtil::setMatrixAttribute(TiXmlElement* element, unsigned int order, float* values) {
    if (!element || !values || order > 4) return;
    for (unsigned int r = 0; r < order; ++r)
        for (unsigned int c = 0; c < order; ++c)
            writeFloat(element, MATRIX_NAMES[r][c], values[r * order + c]);
}

}  // namespace internal
}  // namespace tervox
