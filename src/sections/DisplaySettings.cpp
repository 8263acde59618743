/*
 * Keeps an ordered list of displays with a primary id, plus a list of known display identities
 * that is loaded but not written back. Lookups by id go through a position index held beside the
 * list, so a change to the list is paired with a call that keeps the index in step: erasing and
 * replacing before the change, appended and replaced after it. load fills the two lists from
 * separate elements, and save writes the displays through writeInto.
 */
#include <tervox/DisplaySettings.h>

#include <cstring>
#include <string>

#include <tinyxml.h>

#include <tervox/TiXmlUtil.h>

#include "sections/RecordIndex.h"
#include "sections/SectionUtil.h"
#include "util/ElementReader.h"
#include "util/ValueText.h"
#include "util/XmlText.h"

namespace tervox {
namespace internal {

namespace {

// The section's element, from the document down.
const std::initializer_list<const char*> DISPLAYS_PATH = {"Settings", "Hardware", "Displays"};

// The length of every accepted identity: manufacturer code and model number joined.
const std::size_t IDENTITY_LENGTH = 7;

int idOf(const DisplaySettings::DisplayData& display) { return display.id; }

}  // namespace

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

// Although const, this may build the index on the first lookup after a change, so lookups on one
// object from several threads need a lock around them. Lists of up to 16 displays are scanned
// instead.
long DisplaySettings::findDisplay(int id) const {
    return section::firstPositions(displayPositions, displayPositionsStale, displays, idOf).find(id);
}

bool DisplaySettings::getDisplayById(unsigned int id, DisplayData& out) const {
    const long index = findDisplay(static_cast<int>(id));
    if (index < 0) return false;
    out = displays[std::size_t(index)];
    return true;
}

bool DisplaySettings::addDisplay(const DisplayData& display) {
    if (!isXmlText(display.name, sizeof display.name - 1)) return false;
    // Ids added here stay unique, but load does not check for repeats. Where a file repeats an id,
    // lookups find the first display that has it.
    if (findDisplay(display.id) >= 0) return false;
    displays.push_back(display);
    // A host-filled name may lack its NUL; the stored copy always ends within the field.
    displays.back().name[sizeof(display.name) - 1] = '\0';
    section::firstPositions(displayPositions, displayPositionsStale, displays, idOf).appended();
    dirty = true;
    return true;
}

bool DisplaySettings::setDisplayByIndex(unsigned int index, const DisplayData& display) {
    if (index >= displays.size() || !isXmlText(display.name, sizeof display.name - 1)) return false;
    if (display.id != displays[index].id && findDisplay(display.id) >= 0) return false;
    // Must run before the assignment: it compares the stored id with the new one. Afterwards the
    // two would be equal, and the index would go on listing the old id.
    section::firstPositions(displayPositions, displayPositionsStale, displays, idOf)
        .replacing(index, display.id);
    displays[index] = display;
    displays[index].name[sizeof(display.name) - 1] = '\0';
    dirty = true;
    return true;
}

bool DisplaySettings::removeDisplayByIndex(unsigned int index) {
    if (index >= displays.size()) return false;
    // Needs the record still in place to read its id. With an index built over 20 distinct ids,
    // erasing position 3 drops its entry and turns positions 4 to 19 into 3 to 18.
    section::firstPositions(displayPositions, displayPositionsStale, displays, idOf).erasing(index);
    displays.erase(displays.begin() + index);
    dirty = true;
    return true;
}

// Removes one display, the first with this id. A repeat further down the list stays and is the one
// found next.
bool DisplaySettings::removeDisplayById(int id) {
    const long index = findDisplay(id);
    return index >= 0 && removeDisplayByIndex(static_cast<unsigned int>(index));
}

bool DisplaySettings::getDisplayEdidByIndex(unsigned int index,
                                            DisplayManufacturerModelEdidData& out) const {
    if (index >= displayEdids.size()) return false;
    out = displayEdids[index];
    return true;
}

// Only the joined text counts, with regard to case: "ABC" with "1234" matches the identity
// "ABC1234", and so would "AB" with "C1234".
bool DisplaySettings::isManufacturerCodeModelNumberValidTervoxDisplay(
    const char* manufacturerCode, const char* modelNumber) const {
    if (!manufacturerCode || !modelNumber) return false;
    const std::string joined = std::string(manufacturerCode) + modelNumber;
    if (joined.size() != IDENTITY_LENGTH) return false;
    if (displayEdids.size() <= section::SCANNED_LIST_SIZE) {
        for (const DisplayManufacturerModelEdidData& identity : displayEdids)
            if (joined == identity.manufacturerModel) return true;
        return false;
    }
    return identityTexts.count(joined) != 0;
}

bool DisplaySettings::load() {
    section::noteLoaded(document, TYPE_DISPLAY, this);
    // This element is optional: without it, identities from an earlier load stay. It is handled
    // before the displays, so a load that then fails for want of a Displays element has still
    // refreshed the identities.
    if (TiXmlElement* identities =
            section::findElement(document, {"Settings", "Hardware", "DisplayTervoxEdids"})) {
        displayEdids.clear();
        section::readRecords(identities, "DisplayTervoxEdid", displayEdids,
                             [this](TiXmlElement* element, DisplayManufacturerModelEdidData& identity) {
                                 readDisplayEdid(element, identity);
                             });
        identityTexts.clear();
        if (identityTexts.bucket_count() > 1) identityTexts.rehash(0);
        if (displayEdids.size() > section::SCANNED_LIST_SIZE) {
            // Texts of another length are left out because a query of another length is refused
            // before the set is consulted. The size limit tested above must match the one in the
            // lookup, which relies on the set for longer lists.
            for (const DisplayManufacturerModelEdidData& identity : displayEdids)
                if (std::strlen(identity.manufacturerModel) == IDENTITY_LENGTH)
                    identityTexts.insert(identity.manufacturerModel);
        }
    }

    TiXmlElement* list = section::findElement(document, DISPLAYS_PATH);
    if (!list) return section::noSection(lastError, "Settings/Hardware/Displays");

    TiXmlUtil::getAttribute(list, "primary_id", primaryId);
    displays.clear();
    section::readRecords(list, "Display", displays, [this](TiXmlElement* element, DisplayData& display) {
        readDisplay(element, display);
    });
    section::firstPositions(displayPositions, displayPositionsStale, displays, idOf).replaced();

    lastError.clear();
    dirty = false;
    return true;
}

void DisplaySettings::writeInto(TiXmlDocument* target) const {
    TiXmlElement* list = section::getOrCreateElement(target, DISPLAYS_PATH);
    list->SetAttribute("primary_id", primaryId);
    section::writeRecords(list, "Display", displays.size(), [this](TiXmlElement* element, std::size_t i) {
        return writeDisplay(element, displays[i]);
    });
}

bool DisplaySettings::save() {
    // A merge with another program's changes reloads this section, so a successful save can leave
    // a different list, and indexes taken before it may point to other displays.
    if (!section::saveSection(*this, TYPE_DISPLAY, DISPLAYS_PATH, &DisplaySettings::writeInto, document, lastError))
        return false;
    dirty = false;
    return true;
}

// "Display": id, name; children "Angle" (x, y), "Offset" (x, y, z), "Size" (width,
// height), each the first of its name.
void DisplaySettings::readDisplay(TiXmlElement* element, DisplayData& display) {
    AttributeReader attributes(element);
    readInt(attributes.text("id"), display.id);
    readField(attributes.text("name"), display.name);
    ChildReader children(element);
    TiXmlUtil::getAttribute(children.element("Angle"), TiXmlUtil::ATTRIBUTE_TYPE_VECTOR2, display.angle);
    TiXmlUtil::getAttribute(children.element("Offset"), TiXmlUtil::ATTRIBUTE_TYPE_VECTOR3, display.offset);
    AttributeReader size(children.element("Size"));
    readFloat(size.text("width"), display.width);
    readFloat(size.text("height"), display.height);
}

bool DisplaySettings::writeDisplay(TiXmlElement* element, const DisplayData& display) const {
    section::ElementWriter out(element);
    // The order id, name, Angle, Offset, Size is part of the element's form. With another order,
    // elements saved earlier would be rebuilt instead of updated in place.
    out.integer("id", display.id).text("name", display.name);
    const bool angle = section::writeRealsChild(out, "Angle", section::VECTOR_NAMES, display.angle, 2);
    const bool offset = section::writeRealsChild(out, "Offset", section::VECTOR_NAMES, display.offset, 3);
    section::ElementWriter size(out.child("Size"));
    size.real("width", display.width).real("height", display.height);
    // out.done() catches a missing or surplus child of the display, while size.done() catches a
    // mismatch inside Size, where out does not look.
    return angle && offset && size.done() && out.done();
}

void DisplaySettings::readDisplayEdid(TiXmlElement* element,
                                      DisplayManufacturerModelEdidData& identity) {
    AttributeReader attributes(element);
    readField(attributes.text("string"), identity.manufacturerModel);
    readField(attributes.text("comment"), identity.comment);
}

}  // namespace internal
}  // namespace tervox
