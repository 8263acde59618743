// The display section: "Settings"/"Hardware"/"Displays" (the primary id and the
// displays) and the accepted display identities of "DisplayTervoxEdids", which the
// library reads and never writes. Lengths are in metres and angles in degrees, as the
// files of the system hold them.
#include <cstring>

#include "file/RecordKeys.h"
#include "keys/KeyTable.h"
#include "keys/Problems.h"

namespace tervox {
namespace internal {
namespace keys {

namespace {

using Display = DisplaySettings::DisplayData;

// The text fields of the display records hold 127 bytes and their NUL.
const unsigned int FIELD_LENGTH = sizeof(Display().name) - 1;

// Plausible placements: within ten metres of the origin, angles within a half turn, and
// no display wider or taller than five metres.
const double MAX_OFFSET = 10;
const double MAX_ANGLE = 180;
const double MAX_SIZE = 5;

// N comes from the destination array, so two floats go to an angle and three to an offset. The
// value must hold at least that many; the component counts given to vectorKey below match the
// arrays.
template <unsigned int N>
void copyInto(float (&to)[N], const Value& v) {
    for (unsigned int i = 0; i < N; ++i) to[i] = v.floats[i];
}

// The length of every identity the check compares with: manufacturer code and model
// number joined.
const std::size_t IDENTITY_LENGTH = 7;

// Walks the concrete keys of the accepted identities and reports each text that is not exactly 7
// characters long. "ABC123" has 6 and is reported with its length; an empty identity is reported
// as having 0.
void checkIdentityLengths(ProblemFinder& finder) {
    for (const std::string& key : finder.keysOf("display.edid[N].string")) {
        std::string text;
        // A key whose text cannot be read is passed over here, so that the length check runs on
        // text that was really fetched.
        if (!finder.keys().get(key.c_str(), text) || text.size() == IDENTITY_LENGTH) continue;
        finder.report(key, SettingsKeys::SEVERITY_ERROR,
                      quoted(text) + " has " + std::to_string(text.size()) +
                          " characters, not 7 (manufacturer code and model number); it can never match");
    }
}

// "primary_id" of "Displays".
void addPrimaryIdKey(Builder& keys) {
    // The setter hands on the result of setPrimaryId, so a refusal there becomes a refusal of the
    // key's new value.
    keys.add<DisplaySettings>(
        intKey("display.primary_id", "The id of the primary display (the library never looks it up)")
            .in("Settings/Hardware/Displays", "primary_id").refers("display.display[N].id"),
        [](const DisplaySettings& s, Value& v) { v = Value::ofInt(s.getPrimaryId()); },
        [](DisplaySettings& s, const Value& v, std::string&) { return s.setPrimaryId(v.integer); });
}

// How the list of displays is counted, added to and removed from.
ListAccess displayListAccess() {
    ListAccess access;
    access.count = [](Parts& p, const Indices&) { return p.display().getNumDisplays(); };
    access.add = [](Parts& p, const Indices&, const Value& key, unsigned int& index, std::string& why) {
        // Value-initialised, so that the new display takes nothing but its id from the caller; the
        // other fields are set through their own keys afterwards.
        Display display{};
        display.id = key.integer;
        if (!p.display().addDisplay(display)) {
            why = "a display with the id " + std::to_string(key.integer) + " is already in the list";
            return false;
        }
        // Relies on addDisplay putting the new display last: with two displays before, the count
        // is now 3 and the new index 2.
        index = p.display().getNumDisplays() - 1;
        return true;
    };
    access.remove = [](Parts& p, const Indices& record, std::string&) {
        // This list lies inside no other list, so the display's position is the first index of the
        // record.
        return p.display().removeDisplayByIndex(record.at(0));
    };
    return access;
}

// The list of displays, "Displays"/"Display".
void addDisplayListKeys(Builder& keys) {
    ListDefinition displays = listDefinition("display.display", "Settings/Hardware/Displays/Display[N]",
                                 recordKeyAttribute("Displays", "Display"), "display",
                                 "The displays, in file order; the library finds a display by its id");
    // Declares that no two displays share an id. The add function above refuses a duplicate
    // itself, while the setter of "id" below writes the field without comparing it with other
    // displays.
    displays.uniqueKey = true;
    // From here to endList the key names are relative to one display, so "id" becomes
    // display.display[N].id, the key that primary_id refers to. An empty element in in() means an
    // attribute of the Display element itself.
    keys.beginList(displays, displayListAccess());
    keys.add<Display>(intKey("id", "The display's id").in("", "id"),
                      [](const Display& d, Value& v) { v = Value::ofInt(d.id); },
                      [](Display& d, const Value& v, std::string&) { d.id = v.integer; return true; });
    KeyDefinition name = textKey("name", "The display's name").in("", "name");
    // Keeps the text to what the array holds beside its NUL, in step with the copy in the setter.
    name.maxLength = FIELD_LENGTH;
    keys.add<Display>(name, [](const Display& d, Value& v) { v = Value::ofText(d.name); },
                      [](Display& d, const Value& v, std::string&) {
                          // Clears the whole array first, for two reasons: copy() writes no NUL,
                          // and a short name would otherwise keep the tail of a longer one ("Left"
                          // written over "Projector" would read "Leftector").
                          std::memset(d.name, 0, sizeof d.name);
                          // Copies at most 127 bytes, which leaves the last byte of the array at
                          // the zero set above.
                          v.text.copy(d.name, FIELD_LENGTH);
                          return true;
                      });
    // "x y" names the two attributes in the order of the components: x goes with angle[0] and y
    // with angle[1]. The setter stores what it is given without looking at the range.
    keys.add<Display>(vectorKey("angle", 2, "The display's angle (x, y)")
                          .unitIs("degrees").plausible(-MAX_ANGLE, MAX_ANGLE).in("Angle", "x y"),
                      [](const Display& d, Value& v) { v = Value::ofFloats(d.angle, 2); },
                      [](Display& d, const Value& v, std::string&) { copyInto(d.angle, v); return true; });
    keys.add<Display>(vectorKey("offset", 3, "The display's offset (x, y, z)")
                          .unitIs("m").plausible(-MAX_OFFSET, MAX_OFFSET).in("Offset", "x y z"),
                      [](const Display& d, Value& v) { v = Value::ofFloats(d.offset, 3); },
                      [](Display& d, const Value& v, std::string&) { copyInto(d.offset, v); return true; });
    // Width and height are two keys of one float each, yet both live on the same Size element, so
    // they can be set separately.
    keys.add<Display>(floatKey("size.width", "The display's width")
                          .unitIs("m").plausible(0, MAX_SIZE).in("Size", "width"),
                      [](const Display& d, Value& v) { v = Value::ofFloat(d.width); },
                      [](Display& d, const Value& v, std::string&) { d.width = v.real(); return true; });
    keys.add<Display>(floatKey("size.height", "The display's height")
                          .unitIs("m").plausible(0, MAX_SIZE).in("Size", "height"),
                      [](const Display& d, Value& v) { v = Value::ofFloat(d.height); },
                      [](Display& d, const Value& v, std::string&) { d.height = v.real(); return true; });
    keys.endList();
}

// The accepted identities, "DisplayTervoxEdids"/"DisplayTervoxEdid", read only.
void addIdentityListKeys(Builder& keys) {
    ListDefinition identities = listDefinition("display.edid", "Settings/Hardware/DisplayTervoxEdids/DisplayTervoxEdid[N]",
                                   recordKeyAttribute("DisplayTervoxEdids", "DisplayTervoxEdid"), "identity",
                                   "The accepted display identities, read and never written by the library");
    // The flag goes with the access below, which has a count function and leaves add and remove
    // unset. Making this list writable would take both, and setters for its fields.
    identities.readOnly = true;
    ListAccess readOnly;
    readOnly.count = [](Parts& p, const Indices&) { return p.display().getNumDisplayEdids(); };
    keys.beginList(identities, readOnly);
    KeyDefinition identity = textKey("string", "An accepted identity: a manufacturer code and a model number, 7 characters")
                        .in("", "string");
    identity.maxLength = FIELD_LENGTH;
    identity.readOnly = true;
    // There is no setter to call, which is why the field must stay marked readOnly.
    keys.add<Identity>(identity, [](const Identity& i, Value& v) { v = Value::ofText(i.manufacturerModel); },
                       nullptr);
    KeyDefinition comment = textKey("comment", "A note on the identity; the check ignores it").in("", "comment");
    comment.maxLength = FIELD_LENGTH;
    comment.readOnly = true;
    keys.add<Identity>(comment, [](const Identity& i, Value& v) { v = Value::ofText(i.comment); }, nullptr);
    keys.endList();
}

}  // namespace

void addDisplayKeys(Builder& keys) {
    // Names the part before any key is added, since the keys that follow belong to it.
    keys.part(SettingsBase::TYPE_DISPLAY);
    addPrimaryIdKey(keys);
    addDisplayListKeys(keys);
    addIdentityListKeys(keys);
    // Covers the Displays element alone. DisplayTervoxEdids is left out because its keys are read
    // only and its content has to stay as the file has it.
    keys.rebuiltOnSave("Settings/Hardware/Displays");
    // The check walks display.edid[N].string, so it depends on addIdentityListKeys declaring that
    // pattern under the same spelling.
    keys.addCheck(checkIdentityLengths);
}

}  // namespace keys
}  // namespace internal
}  // namespace tervox
