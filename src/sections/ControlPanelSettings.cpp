/*
 * Holds the control panel's size, location mode and location, and carries them between memory and
 * the Settings/Software/ControlPanel element. The setters raise the dirty flag when a value
 * differs from the stored one, and a completed load or save lowers it. Saving hands writeInto to
 * section::saveSection, which can run it on more than one document and call load again, so
 * writeInto must take its values from the object and write only to the document it is given.
 */
#include <tervox/ControlPanelSettings.h>

#include <string>

#include <tinyxml.h>

#include <tervox/TiXmlUtil.h>

#include "sections/SectionUtil.h"
#include "util/ElementReader.h"
#include "util/ValueText.h"

namespace tervox {
namespace internal {

namespace {

// The section's element, from the document down.
const std::initializer_list<const char*> CONTROL_PANEL_PATH = {"Settings", "Software", "ControlPanel"};

using Mode = ControlPanelSettings::LocationMode;

const section::EnumText<Mode> MODE_TEXTS[] = {
    {ControlPanelSettings::LOCATION_MODE_CENTER, "center"},
    {ControlPanelSettings::LOCATION_MODE_POINT, "point"},
};

bool differs(const ControlPanelSettings::IntegerPoint& a,
             const ControlPanelSettings::IntegerPoint& b) {
    return a.x != b.x || a.y != b.y;
}

// "x" and "y", next in `attributes`.
void readPoint(AttributeReader& attributes, ControlPanelSettings::IntegerPoint& point) {
    readInt(attributes.text("x"), point.x);
    readInt(attributes.text("y"), point.y);
}

void writePoint(TiXmlElement* element, const ControlPanelSettings::IntegerPoint& point) {
    element->SetAttribute("x", point.x);
    element->SetAttribute("y", point.y);
}

}  // namespace

ControlPanelSettings::ControlPanelSettings(TiXmlDocument* document)
    : SettingsBase(document), size(), locationMode(LOCATION_MODE_CENTER), location() {}

ControlPanelSettings::~ControlPanelSettings() = default;

void ControlPanelSettings::setSize(const IntegerPoint& value) {
    if (!differs(size, value)) return;
    size = value;
    dirty = true;
}

void ControlPanelSettings::setLocation(const IntegerPoint& value) {
    if (!differs(location, value)) return;
    location = value;
    dirty = true;
}

void ControlPanelSettings::setLocationMode(LocationMode mode) {
    if (locationMode == mode) return;
    locationMode = mode;
    dirty = true;
}

// A mode with no row in the table, such as LOCATION_MODE_NONE, is written as "center".
const char* ControlPanelSettings::convertLocationModeToString(LocationMode mode) {
    return section::enumToText(MODE_TEXTS, mode, "center");
}

// Case counts here: "point" gives LOCATION_MODE_POINT, while "Point" or a null text gives
// LOCATION_MODE_NONE.
ControlPanelSettings::LocationMode ControlPanelSettings::convertStringToLocationMode(
    const char* text) {
    return section::textToEnum(MODE_TEXTS, text, section::TextCase::EXACT, LOCATION_MODE_NONE);
}

bool ControlPanelSettings::load() {
    section::noteLoaded(document, TYPE_CONTROL_PANEL, this);
    TiXmlElement* panel = section::findElement(document, CONTROL_PANEL_PATH);
    // Returns before any value is read, so the earlier size, mode, location and dirty flag stay as
    // they were.
    if (!panel) return section::noSection(lastError, "Settings/Software/ControlPanel");

    ChildReader children(panel);
    AttributeReader sizeValues(children.element("Size"));
    readPoint(sizeValues, size);
    if (const TiXmlElement* placement = children.element("Location")) {
        AttributeReader values(placement);
        // A Location without a mode keeps the current mode. One with an unknown mode, say
        // "Center", sets LOCATION_MODE_NONE, which a later save writes back as "center".
        if (const char* mode = values.text("mode")) locationMode = convertStringToLocationMode(mode);
        readPoint(values, location);
    }

    lastError.clear();
    dirty = false;
    return true;
}

void ControlPanelSettings::writeInto(TiXmlDocument* target) const {
    TiXmlElement* panel =
        section::getOrCreateElement(target, CONTROL_PANEL_PATH);

    writePoint(TiXmlUtil::getChildElement(panel, "Size", true), size);

    TiXmlElement* placement = TiXmlUtil::getChildElement(panel, "Location", true);
    placement->SetAttribute("mode", convertLocationModeToString(locationMode));
    writePoint(placement, location);
}

bool ControlPanelSettings::save() {
    // A failed save returns here, before the dirty flag is cleared below.
    if (!section::saveSection(*this, TYPE_CONTROL_PANEL, CONTROL_PANEL_PATH, &ControlPanelSettings::writeInto, document, lastError))
        return false;
    dirty = false;
    return true;
}

}  // namespace internal
}  // namespace tervox
