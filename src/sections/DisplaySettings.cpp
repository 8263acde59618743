#include <tervox/DisplaySettings.h>

#include <cstring>
#include <string>

#include <tinyxml.h>

#include <tervox/TiXmlUtil.h>

#include "sections/SectionUtil.h"

namespace tervox {
namespace internal {

namespace {

// The length of every accepted identity: manufacturer code and model number joined.
const std::size_t IDENTITY_LENGTH = 7;

}  // namespace

DisplaySettings::DisplayData::DisplayData()
    : name{}, id(0), angle{}, offset{}, width(0.0f), height(0.0f) {}

DisplaySettings::DisplayManufacturerModelEdidData::DisplayManufacturerModelEdidData()
    : manufacturerModel{}, comment{} {}

DisplaySettings::DisplaySettings(TiXmlDocument* document)
    : SettingsBase(document), primaryId(1) {}

DisplaySettings::~DisplaySettings() = default;

bool DisplaySettings::setPrimaryId(int id) {
    if (id != primaryId) {
        primaryId = id;
        dirty = true;
    }
    return true;
}

bool DisplaySettings::getDisplayByIndex(unsigned int index, DisplayData& out) const {
    if (index >= displays.size()) return false;
    out = displays[index];
    return true;
}

bool DisplaySettings::getDisplayById(unsigned int id, DisplayData& out) const {
    for (const DisplayData& display : displays) {
        if (static_cast<unsigned int>(display.id) == id) {
            out = display;
            return true;
        }
    }
    return false;
}

bool DisplaySettings::addDisplay(const DisplayData& display) {
    for (const DisplayData& existing : displays)
        if (existing.id == display.id) return false;
    displays.push_back(display);
    // A host-filled name may lack its NUL; the stored copy always ends within the field.
    displays.back().name[sizeof(display.name) - 1] = '\0';
    dirty = true;
    return true;
}

bool DisplaySettings::setDisplayByIndex(unsigned int index, const DisplayData& display) {
    if (index >= displays.size()) return false;
    if (display.id != displays[index].id) {
        for (const DisplayData& existing : displays)
            if (existing.id == display.id) return false;
    }
    displays[index] = display;
    displays[index].name[sizeof(display.name) - 1] = '\0';
    dirty = true;
    return true;
}

bool DisplaySettings::removeDisplayByIndex(unsigned int index) {
    if (index >= displays.size()) return false;
    displays.erase(displays.begin() + index);
    dirty = true;
    return true;
}

bool DisplaySettings::removeDisplayById(int id) {
    for (std::size_t i = 0; i < displays.size(); ++i)
        if (displays[i].id == id) return removeDisplayByIndex(static_cast<unsigned int>(i));
    return false;
}

bool DisplaySettings::getDisplayEdidByIndex(unsigned int index,
                                            DisplayManufacturerModelEdidData& out) const {
    if (index >= displayEdids.size()) return false;
    out = displayEdids[index];
    return true;
}

bool DisplaySettings::isManufacturerCodeModelNumberValidTervoxDisplay(
    const char* manufacturerCode, const char* modelNumber) const {
    if (!manufacturerCode || !modelNumber) return false;
    const std::string joined = std::string(manufacturerCode) + modelNumber;
    if (joined.size() != IDENTITY_LENGTH) return false;
    for (const DisplayManufacturerModelEdidData& identity : displayEdids)
        if (joined == identity.manufacturerModel) return true;
    return false;
}

bool DisplaySettings::load() {
    if (TiXmlElement* identities =
            section::findElement(document, {"Settings", "Hardware", "DisplayTervoxEdids"})) {
        displayEdids.clear();
        for (TiXmlElement* element = identities->FirstChildElement("DisplayTervoxEdid"); element;
             element = element->NextSiblingElement("DisplayTervoxEdid")) {
            DisplayManufacturerModelEdidData identity;
            readDisplayEdid(element, identity);
            displayEdids.push_back(identity);
        }
    }

    TiXmlElement* list = section::findElement(document, {"Settings", "Hardware", "Displays"});
    if (!list) return section::noSection(lastError, "Settings/Hardware/Displays");

    TiXmlUtil::getAttribute(list, "primary_id", primaryId);
    displays.clear();
    for (TiXmlElement* element = list->FirstChildElement("Display"); element;
         element = element->NextSiblingElement("Display")) {
        DisplayData display;
        readDisplay(element, display);
        displays.push_back(display);
    }

    lastError.clear();
    dirty = false;
    return true;
}

bool DisplaySettings::save() {
    if (!document) return false;
    TiXmlElement* list = section::getOrCreateElement(document, {"Settings", "Hardware", "Displays"});
    section::removeChildren(list);
    list->SetAttribute("primary_id", primaryId);
    for (const DisplayData& display : displays)
        writeDisplay(section::appendElement(list, "Display"), display);

    if (!section::saveDocument(document, lastError)) return false;
    dirty = false;
    return true;
}

void DisplaySettings::readDisplay(TiXmlElement* element, DisplayData& display) {
    TiXmlUtil::getAttribute(element, "id", display.id);
    TiXmlUtil::getAttribute(element, "name", display.name);
    TiXmlUtil::getAttribute(TiXmlUtil::getChildElement(element, "Angle", false),
                            TiXmlUtil::ATTRIBUTE_TYPE_VECTOR2, display.angle);
    TiXmlUtil::getAttribute(TiXmlUtil::getChildElement(element, "Offset", false),
                            TiXmlUtil::ATTRIBUTE_TYPE_VECTOR3, display.offset);
    TiXmlElement* size = TiXmlUtil::getChildElement(element, "Size", false);
    TiXmlUtil::getAttribute(size, "width", display.width);
    TiXmlUtil::getAttribute(size, "height", display.height);
}

void DisplaySettings::writeDisplay(TiXmlElement* element, const DisplayData& display) {
    if (!element) return;
    // The vector writer takes its floats by a mutable pointer.
    DisplayData values = display;
    element->SetAttribute("id", values.id);
    element->SetAttribute("name", values.name);
    TiXmlUtil::setAttribute(TiXmlUtil::getChildElement(element, "Angle", true),
                            TiXmlUtil::ATTRIBUTE_TYPE_VECTOR2, values.angle);
    TiXmlUtil::setAttribute(TiXmlUtil::getChildElement(element, "Offset", true),
                            TiXmlUtil::ATTRIBUTE_TYPE_VECTOR3, values.offset);
    TiXmlElement* size = TiXmlUtil::getChildElement(element, "Size", true);
    section::setFloatAttribute(size, "width", values.width);
    section::setFloatAttribute(size, "height", values.height);
}

void DisplaySettings::readDisplayEdid(TiXmlElement* element,
                                      DisplayManufacturerModelEdidData& identity) {
    TiXmlUtil::getAttribute(element, "string", identity.manufacturerModel);
    TiXmlUtil::getAttribute(element, "comment", identity.comment);
}

}  // namespace internal
}  // namespace tervox
