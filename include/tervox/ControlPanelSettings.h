// ControlPanelSettings: the section of the settings document that holds the placement of
// the control panel window: its size, its location and how it is placed ("center" or
// "point"). The values are stored and written back, never interpreted. It reads and
// writes the subtree "Settings"/"Software"/"ControlPanel" of the shared document.
//
// Threading: a section, and every object sharing its document, is used by one thread at a
// time; callers serialise access.
#ifndef TERVOX_CONTROLPANELSETTINGS_H
#define TERVOX_CONTROLPANELSETTINGS_H

#include <tervox/Export.h>
#include <tervox/SettingsBase.h>

namespace tervox {
namespace internal {

class TERVOX_SETTINGS_EXPORT ControlPanelSettings : public SettingsBase {
public:
    // Two signed integers: the extents for the size, the coordinates for the location.
    // No range applies.
    struct TERVOX_SETTINGS_EXPORT IntegerPoint {
        int x = 0;
        int y = 0;
    };

    // How the window is placed. LOCATION_MODE_NONE is what a "mode" text that names no
    // mode reads as; it is written back as "center".
    enum LocationMode : int {
        LOCATION_MODE_NONE = -1,
        LOCATION_MODE_CENTER = 0,  // "center"
        LOCATION_MODE_POINT = 1,   // "point"
    };

    // Not dirty, over `document` (may be null; never owned): size 0, 0, location 0, 0,
    // mode LOCATION_MODE_CENTER. Reads nothing.
    explicit ControlPanelSettings(TiXmlDocument* document);

    // Copy every value, the dirty flag and the document pointer: the copy shares the
    // document.
    ControlPanelSettings(const ControlPanelSettings&) = default;
    ControlPanelSettings& operator=(const ControlPanelSettings&) = default;

    // Leaves the document alone.
    ~ControlPanelSettings() override;

    // The stored size; the reference lives as long as the section and shows later changes.
    const IntegerPoint& getSize() const { return size; }
    // Stores both values and marks the section dirty, only when x or y differs.
    void setSize(const IntegerPoint& value);

    // The stored location; the reference lives as long as the section.
    const IntegerPoint& getLocation() const { return location; }
    // Stores both values and marks the section dirty, only when x or y differs.
    void setLocation(const IntegerPoint& value);

    LocationMode getLocationMode() const { return locationMode; }
    // Stores any value, also one outside the enumeration, and marks the section dirty,
    // only when it differs from the stored one.
    void setLocationMode(LocationMode mode);

    // Reads "Settings"/"Software"/"ControlPanel" and clears the dirty flag. A missing or
    // unreadable "x" or "y" of "Size" or "Location", and a missing element, keep the value
    // held before; so does a "Location" without "mode". A "mode" other than exactly
    // "center" or "point" (letter case counts) reads as LOCATION_MODE_NONE. False, with
    // nothing changed, when the element is not in the document (or there is no document).
    bool load() override;

    // Writes "Size" ("x", "y") and "Location" ("mode", "x", "y"), creating what is
    // missing (existing attributes keep their place, nothing is removed), and then the
    // whole document to its file. True, and the dirty flag cleared, when the file was
    // written. False without a document, and when the write fails (the document then
    // holds the new values and the flag stays).
    bool save() override;

    // Does nothing; always false.
    bool loadFromDefault() { return false; }

    // The texts of the file for the location mode, as load reads and save writes them
    // (constants of the library).
    // "point" for LOCATION_MODE_POINT, "center" for every other value.
    static const char* convertLocationModeToString(LocationMode mode);
    // Exactly "center" or "point"; any other text, and a null one, is LOCATION_MODE_NONE.
    static LocationMode convertStringToLocationMode(const char* text);

private:
    // Writes the section's values into `target` (getting or creating its element); the
    // first half of save(), which then writes the file.
    void writeInto(TiXmlDocument* target) const;

    IntegerPoint size;
    LocationMode locationMode;
    IntegerPoint location;
};

}  // namespace internal
}  // namespace tervox

#endif
