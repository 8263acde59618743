// DisplaySettings: the section of the settings document that describes the displays: an
// ordered list of displays (id, name, angle, offset, size), the id of the primary display,
// and the read-only list of accepted display identities (manufacturer code followed by
// model number). It reads "Settings"/"Hardware"/"Displays" and
// "Settings"/"Hardware"/"DisplayTervoxEdids"; it writes "Displays" only.
//
// Threading: a section, and every object sharing its document, is used by one thread at a
// time; callers serialise access.
#ifndef TERVOX_DISPLAYSETTINGS_H
#define TERVOX_DISPLAYSETTINGS_H

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <tervox/Export.h>
#include <tervox/SettingsBase.h>

class TiXmlElement;

namespace tervox {
namespace internal {

class TERVOX_SETTINGS_EXPORT DisplaySettings : public SettingsBase {
public:
    // One display: a plain record of fixed size, copied whole. `name` holds at most 127
    // characters and its NUL. The numbers are stored and written back, never interpreted.
    // Value-initialise it ("DisplayData display{};") for id 0, an empty name and zeros, or
    // fill it in braces: {"name", id, {angle}, {offset}, width, height}.
    struct DisplayData {
        char name[128];
        int id;
        float angle[2];   // "x", "y" of "Angle"
        float offset[3];  // "x", "y", "z" of "Offset"
        float width;      // "width" of "Size"
        float height;     // "height" of "Size"
    };

    // One accepted display identity: the manufacturer code followed directly by the model
    // number, and a free comment. Each text holds at most 127 characters and its NUL. A
    // plain record: value-initialised, both texts are empty.
    struct DisplayManufacturerModelEdidData {
        char manufacturerModel[128];
        char comment[128];
    };

    // Not dirty, over `document` (may be null; never owned): primary id 1, no displays, no
    // identities. Reads nothing.
    explicit DisplaySettings(TiXmlDocument* document);

    // Copy the dirty flag, the document pointer (the copy shares the document), the
    // primary id and both lists, record by record.
    DisplaySettings(const DisplaySettings&) = default;
    DisplaySettings& operator=(const DisplaySettings&) = default;

    // Leaves the document alone.
    ~DisplaySettings() override;

    // Reads the identities from "DisplayTervoxEdids" when that element is there (a missing
    // text reads as empty; without the element the list keeps what it held), then the
    // primary id and the displays from "Displays", and clears the dirty flag. A missing or
    // unreadable "primary_id" keeps the current id; each "Display" reads over id 0, an
    // empty name and zeros, so whatever it lacks reads as those. Repeated ids all load.
    // False when "Displays" is missing (or there is no document): the displays, the
    // primary id and the dirty flag are unchanged, the identities already read.
    bool load() override;

    // Empties "Displays" (creating the path when missing), writes "primary_id" and one
    // "Display" per display in list order, then the whole document to its file.
    // "DisplayTervoxEdids" is never touched. True, and the dirty flag cleared, when the
    // file was written; false without a document or when the write fails (the document
    // then holds the rebuilt element and the flag stays).
    bool save() override;

    // Does nothing; always false.
    bool loadFromDefault() { return false; }

    int getPrimaryId() const { return primaryId; }
    // Stores `id` (not checked against the displays); marks the section dirty only when it
    // changes. Always true.
    bool setPrimaryId(int id);

    unsigned int getNumDisplays() const { return static_cast<unsigned int>(displays.size()); }

    // Copy the display at `index`, or the first whose id equals `id` read as unsigned, into
    // `out` and return true. False, with `out` untouched, when there is none.
    bool getDisplayByIndex(unsigned int index, DisplayData& out) const;
    bool getDisplayById(unsigned int id, DisplayData& out) const;

    // Appends a copy of `display` and marks the section dirty. False, with nothing
    // changed, when a display with its id is already in the list, or when its name holds a
    // control character the file cannot hold (all but tab, line feed and carriage return;
    // also U+FFFE, U+FFFF).
    bool addDisplay(const DisplayData& display);

    // Replaces the display at `index` with a copy of `display`, keeping its place in the
    // list, and marks the section dirty. False, with nothing changed, when the index is at or
    // above the count, when the name holds a character the file cannot hold (as for
    // addDisplay), or when `display` takes an id that another display already has
    // (keeping the record's own id is always allowed, also when a later record repeats it).
    bool setDisplayByIndex(unsigned int index, const DisplayData& display);

    // Remove the display at `index`, or the first with `id` (later ones keep their
    // order), and mark the section dirty. False, with nothing changed, when there is none.
    // The primary id is left alone.
    bool removeDisplayByIndex(unsigned int index);
    bool removeDisplayById(int id);

    unsigned int getNumDisplayEdids() const {
        return static_cast<unsigned int>(displayEdids.size());
    }

    // Copies the identity at `index` into `out` and returns true; false, with `out`
    // untouched, when the index is out of range.
    bool getDisplayEdidByIndex(unsigned int index, DisplayManufacturerModelEdidData& out) const;

    // Whether `manufacturerCode` followed directly by `modelNumber` is exactly 7
    // characters long and equals one accepted identity, exactly and with case
    // significant. False for a null code.
    bool isManufacturerCodeModelNumberValidTervoxDisplay(const char* manufacturerCode,
                                                         const char* modelNumber) const;

private:
    void readDisplay(TiXmlElement* element, DisplayData& display);
    // Writes one "Display" (fresh, or in place where it holds the same form); false when the
    // element held another form and must be replaced.
    bool writeDisplay(TiXmlElement* element, const DisplayData& display) const;
    // Writes the section's values into `target` (getting or creating its element); the
    // first half of save(), which then writes the file.
    void writeInto(TiXmlDocument* target) const;
    void readDisplayEdid(TiXmlElement* element, DisplayManufacturerModelEdidData& identity);

    // The position of the first display with `id`, or -1.
    long findDisplay(int id) const;

    int primaryId;
    std::vector<DisplayData> displays;
    std::vector<DisplayManufacturerModelEdidData> displayEdids;

    // Indexes kept in step with long lists, so that lookups by id and the identity check do
    // not scan them: where the first display of each id is (rebuilt by the first lookup
    // after a change that moved displays), and the identity texts.
    mutable std::unordered_map<int, unsigned int> displayPositions;
    mutable bool displayPositionsStale = true;
    std::unordered_set<std::string> identityTexts;
};

}  // namespace internal
}  // namespace tervox

#endif
