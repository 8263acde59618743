#include "sections/SectionUtil.h"

#include <tinyxml.h>

#include <tervox/StringUtil.h>
#include <tervox/TiXmlUtil.h>

#include "file/DocumentFile.h"
#include "util/ValueText.h"

namespace tervox {
namespace internal {
namespace section {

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

void removeChildren(TiXmlElement* element) {
    if (element) element->Clear();
}

TiXmlElement* appendElement(TiXmlElement* parent, const char* name) {
    if (!parent) return nullptr;
    return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
}

void setFloatAttribute(TiXmlElement* element, const char* name, float value) {
    if (element && name) element->SetAttribute(name, formatFloat(value).c_str());
}

bool getTextAttribute(const TiXmlElement* element, const char* name, std::string& value) {
    const char* text = element ? element->Attribute(name) : nullptr;
    if (!text) return false;
    value = text;
    return true;
}

void resetPose(float position[3], float rotation[9]) {
    static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 3; ++i) position[i] = 0.0f;
    for (int i = 0; i < 9; ++i) rotation[i] = identity[i];
}

void readPose(const TiXmlElement* owner, float position[3], float rotation[9]) {
    resetPose(position, rotation);
    if (!owner) return;
    TiXmlUtil::getAttribute(owner->FirstChildElement("Position"),
                            TiXmlUtil::ATTRIBUTE_TYPE_VECTOR3, position);
    TiXmlUtil::getAttribute(owner->FirstChildElement("Rotation"),
                            TiXmlUtil::ATTRIBUTE_TYPE_MATRIX3X3, rotation);
}

void writePose(TiXmlElement* owner, const float position[3], const float rotation[9]) {
    if (!owner) return;
    float p[3];
    float r[9];
    for (int i = 0; i < 3; ++i) p[i] = position[i];
    for (int i = 0; i < 9; ++i) r[i] = rotation[i];
    TiXmlUtil::setAttribute(appendElement(owner, "Position"), TiXmlUtil::ATTRIBUTE_TYPE_VECTOR3, p);
    TiXmlUtil::setAttribute(appendElement(owner, "Rotation"), TiXmlUtil::ATTRIBUTE_TYPE_MATRIX3X3, r);
}

bool textMatches(const char* text, const char* tableText, TextCase rule) {
    if (!text || !tableText) return false;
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
    return internal::saveDocument(*document, &error);
}

bool noSection(SettingsError& error, const char* path) {
    error = SettingsError(SettingsError::CAUSE_NO_SECTION, "",
                          std::string("the file has no element ") + path);
    return false;
}

}  // namespace section
}  // namespace internal
}  // namespace tervox
