// The control panel section: "Settings"/"Software"/"ControlPanel" with "Size" and
// "Location", in pixels of the screen.
#include "keys/KeyTable.h"

namespace tervox {
namespace internal {
namespace keys {

namespace {

using Panel = ControlPanelSettings;
using Point = ControlPanelSettings::IntegerPoint;

// The largest screens and desktops spanning several of them stay below 16384 pixels.
const double MAX_PIXELS = 16384;

// What a mode text that names no mode reads as; it is saved as "center".
const char* const NO_MODE = "none";

// One template serves four keys: SIZE picks the window's size or its location, X picks the x or
// the y of that point.
template <bool SIZE, bool X>
void getCoordinate(const Panel& s, Value& v) {
    const Point& point = SIZE ? s.getSize() : s.getLocation();
    v = Value::ofInt(X ? point.x : point.y);
}

template <bool SIZE, bool X>
bool setCoordinate(Panel& s, const Value& v, std::string&) {
    // The section takes a point as a whole, so this changes one coordinate of a copy and hands
    // both back. With a size of 400 by 300, setting x to 500 stores 500 by 300.
    Point point = SIZE ? s.getSize() : s.getLocation();
    (X ? point.x : point.y) = v.integer;
    if (SIZE) s.setSize(point);
    else s.setLocation(point);
    return true;
}

}  // namespace

void addControlPanelKeys(Builder& keys) {
    keys.part(SettingsBase::TYPE_CONTROL_PANEL);
    const char* const SIZE = "Settings/Software/ControlPanel/Size";
    const char* const LOCATION = "Settings/Software/ControlPanel/Location";
    keys.add<Panel>(intKey("controlpanel.size.x", "The width of the control panel window")
                        .unitIs("pixels").plausible(0, MAX_PIXELS).in(SIZE, "x"),
                    getCoordinate<true, true>, setCoordinate<true, true>);
    keys.add<Panel>(intKey("controlpanel.size.y", "The height of the control panel window")
                        .unitIs("pixels").plausible(0, MAX_PIXELS).in(SIZE, "y"),
                    getCoordinate<true, false>, setCoordinate<true, false>);

    // The two modes a user can choose. The texts come from the library's own conversion, so they
    // match what convertStringToLocationMode() is given in the setter below. LOCATION_MODE_NONE is
    // left out: it can be read but is not offered.
    const std::vector<std::string> modes = {Panel::convertLocationModeToString(Panel::LOCATION_MODE_CENTER),
                                            Panel::convertLocationModeToString(Panel::LOCATION_MODE_POINT)};
    KeyDefinition mode = choiceKey("controlpanel.location.mode",
                          "How the control panel window is placed", modes)
                    .in(LOCATION, "mode");
    mode.fileTexts = modes;
    keys.add<Panel>(
        mode,
        [](const Panel& s, Value& v) {
            // NONE is caught before the conversion and shown as NO_MODE, a text that is not among
            // the choices.
            v = Value::ofChoice(s.getLocationMode() == Panel::LOCATION_MODE_NONE
                                    ? NO_MODE : Panel::convertLocationModeToString(s.getLocationMode()));
        },
        [](Panel& s, const Value& v, std::string&) {
            s.setLocationMode(Panel::convertStringToLocationMode(v.text.c_str()));
            return true;
        });
    // A location may lie left of or above the origin, so its plausible range runs below zero,
    // while that of a size starts at 0.
    keys.add<Panel>(intKey("controlpanel.location.x", "The x coordinate of the control panel window's location")
                        .unitIs("pixels").plausible(-MAX_PIXELS, MAX_PIXELS).in(LOCATION, "x"),
                    getCoordinate<false, true>, setCoordinate<false, true>);
    keys.add<Panel>(intKey("controlpanel.location.y", "The y coordinate of the control panel window's location")
                        .unitIs("pixels").plausible(-MAX_PIXELS, MAX_PIXELS).in(LOCATION, "y"),
                    getCoordinate<false, false>, setCoordinate<false, false>);
}

}  // namespace keys
}  // namespace internal
}  // namespace tervox
