// SettingsKeys: every value of the settings file described once - its key, type, unit,
// default, allowed and plausible range and a one-line description - and read, changed,
// reset, listed and saved by that key, through the sections' own getters, setters and
// saves. Hosts in any language, the command-line tool and its JSON use the same keys.
//
// Keys follow the file's element and attribute names in small letters, dot-separated,
// without "Hardware"/"Software": "user.ipd", "calibration.stylus.exposure",
// "controlpanel.location.mode". The records of a list are addressed by their index:
// "display.display[1].offset", "tracker.device[0].target[2].rotation",
// "tracker.device[0].plugin[1].release_name" (plug-in slot 0 is Win32's, 1 Win64's), or
// by their record key (ListDescription::recordKey), as the tool's diff and watch name
// them: "display.display[id=2].offset", "tracker.device[name=\"Display tracker\"].position"
// (a text in quotes is read with the escapes of quote(); a bare one is taken as it
// stands, up to the "]"), "tracker.device[0].target[type=PRIMARY].id" (a choice in any
// letter case), and "[type=HEAD #2]" for the second record with that key. Every call
// that takes a key takes both forms.
// Patterns write "[N]" for an index: "display.display[N].offset". A key may also name a
// group of values: a section ("user"), an element ("user.buttonmap"), a list
// ("display.display") or one record ("display.display[1]").
//
// Values have one text form, the one get() gives and set() takes: booleans "true" and
// "false", whole numbers in decimal, floats in their shortest exact form ("0.065"),
// texts as they stand, choices by name ("left"), vectors "(x, y, z)" and matrices row by
// row "(m00, m01, m02; m10, m11, m12; m20, m21, m22)".
//
// Failures return false and leave the reason in getLastError() and getLastErrorReason();
// a refused change changes nothing. Nothing throws on bad input.
//
// Threading: an object and the Settings object it works on are used by one thread at a
// time; callers serialise access.
#ifndef TERVOX_SETTINGSKEYS_H
#define TERVOX_SETTINGSKEYS_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <tervox/Export.h>

namespace tervox {
namespace internal {

class Settings;

class TERVOX_SETTINGS_EXPORT SettingsKeys {
public:
    enum ValueType : int {
        VALUE_TYPE_BOOL = 0,    // true or false
        VALUE_TYPE_INT = 1,     // a 32-bit signed whole number
        VALUE_TYPE_FLOAT = 2,   // a 32-bit float
        VALUE_TYPE_TEXT = 3,    // a text of 8-bit characters
        VALUE_TYPE_CHOICE = 4,  // one of a fixed set of names
        VALUE_TYPE_VECTOR = 5,  // 2 or 3 floats
        VALUE_TYPE_MATRIX = 6,  // a 3x3 matrix of floats, row by row
    };

    // Why the last operation failed.
    enum Error : int {
        ERROR_NONE = 0,
        ERROR_UNKNOWN_KEY = 1,   // no such key, or no record at that index
        ERROR_WRONG_TYPE = 2,    // the value is not one of the key's type
        ERROR_REFUSED = 3,       // outside the allowed values, a number the file cannot
                                 // hold, a read-only value, or refused by the section
        ERROR_IMPLAUSIBLE = 4,   // allowed, but outside the plausible range: set it again
                                 // with `force` to store it all the same
        ERROR_NOT_SAVED = 5,     // the file could not be written
    };

    // Where a value comes from, as the document was last loaded or saved.
    enum Origin : int {
        ORIGIN_DEFAULT = 0,  // the document lacks it: the value the library reads then
        ORIGIN_FILE = 1,     // the document holds it
    };

    // What a key names.
    enum KeyKind : int {
        KEY_KIND_NONE = 0,    // nothing
        KEY_KIND_VALUE = 1,   // one value: "user.ipd", "display.display[0].offset"
        KEY_KIND_LIST = 2,    // a list: "display.display", "tracker.device[0].target"
        KEY_KIND_RECORD = 3,  // one record of a list: "display.display[1]"
        KEY_KIND_GROUP = 4,   // a section or an element's values: "user", "user.buttonmap"
    };

    // How bad a problem that findProblems() reports is.
    enum Severity : int {
        SEVERITY_ERROR = 0,    // the library reads or writes something other than the file
                               // says, or a host never reaches the value
        SEVERITY_WARNING = 1,  // kept as it is, but probably not what was meant
    };

    // The description of one value key (a pattern). Every text is a constant of the
    // library, valid as long as the program runs; none is null.
    struct Description {
        const char* pattern;       // "display.display[N].offset"
        ValueType type;
        unsigned int components;   // floats of a vector (2, 3) or matrix (9); 1 otherwise
        const char* unit;          // "m", "degrees", "ms", "pixels"; "" where none is fixed
        const char* defaultValue;  // in the text form; for a record field, the value of
                                   // a new record (what a record lacking it reads as)
        const char* allowed;       // the values set() takes, in words: "1 to 480",
                                   // "left, right", "any number", "any text"
        bool hasRange;             // whether every component must lie in
        double minimum;            //   minimum to maximum (bounds included)
        double maximum;
        bool hasPlausibleRange;    // whether a value outside plausibleMinimum to
        double plausibleMinimum;   //   plausibleMaximum is refused unless forced
        double plausibleMaximum;
        unsigned int choiceCount;  // the names set() takes, for a choice
        const char* const* choices;
        unsigned int maxLength;    // the most bytes a text keeps; 0: no limit
        bool readOnly;             // the library never writes it
        const char* description;   // one line
        const char* element;       // where the file holds it: "Settings/User",
                                   // "Settings/Hardware/Displays/Display[N]/Offset"
        const char* attributes;    // its attributes there, blank-separated: "x y z"
        int section;               // the SettingsBase::Type whose save() writes it, or -1
                                   // for the root values, which Settings::save() writes
        const char* missingValue;  // in the text form, what the library reads when the file
                                   // has the element but not the attribute: a boolean reads
                                   // as false (so "stylus_led_enabled", true by default,
                                   // reads as false), anything else as defaultValue. A file
                                   // without the element reads defaultValue.
        const char* refersTo;      // the key field of the records the value names
                                   // ("display.display[N].id" for the primary id), or ""
    };

    // The description of one list (a pattern).
    struct ListDescription {
        const char* pattern;      // "tracker.device[N].target"
        const char* recordKey;    // the field that identifies a record ("id", "name",
                                  // "string", "platform", "type"): imports and
                                  // comparisons match records by it
        bool uniqueKey;           // the library finds records by their key: a record
                                  // whose key repeats an earlier one is never found
        bool fixedSize;           // a fixed set of slots: records are neither added nor
                                  // removed (the two plug-in slots of a device)
        bool readOnly;            // the library never writes the list
        const char* description;  // one line
        const char* element;      // the elements of its records
    };

    // A problem of the file that findProblems() found.
    struct Problem {
        Severity severity;
        std::string key;      // the key concerned ("user.hand"), or a pattern or list; may
                              // be empty
        int line;             // where in the file (1-based); 0 when unknown
        int column;
        std::string message;  // one sentence, without the key or the place
    };

    // Works on `settings` and its sections, which must outlive this object. A Settings
    // object without a document (neither loaded nor saved yet) reads as the defaults and
    // refuses every change.
    explicit SettingsKeys(Settings& settings);
    ~SettingsKeys();
    SettingsKeys(const SettingsKeys&) = delete;
    SettingsKeys& operator=(const SettingsKeys&) = delete;

    // The descriptions of every value key and every list, in the order of the file.
    static unsigned int getDescriptionCount();
    static const Description& getDescription(unsigned int index);
    static unsigned int getListCount();
    static const ListDescription& getListDescription(unsigned int index);

    // The description of a value key, concrete ("display.display[1].offset") or a pattern
    // ("display.display[N].offset"); null, with ERROR_UNKNOWN_KEY, when it is none. The
    // description lives as long as the program. A concrete key must name an existing
    // record.
    const Description* describe(const char* key);

    // The same for a list ("display.display", "tracker.device[0].target").
    const ListDescription* describeList(const char* key);

    // What a key or a pattern names; KEY_KIND_NONE, with ERROR_UNKNOWN_KEY and the key
    // probably meant in the reason, for none. A concrete key must name existing records.
    KeyKind getKind(const char* key);

    // The concrete value keys below `prefix` (a section, group, list, record or one value
    // key; "" or null for all), in the order of the file: every root and section value
    // and every field of every record. Empty, with ERROR_UNKNOWN_KEY, when the prefix
    // names nothing.
    std::vector<std::string> getKeys(const char* prefix = nullptr);

    // The number of records of a list ("display.display", "tracker.device[0].target").
    bool getRecordCount(const char* list, unsigned int& count);

    // The value of a key in its text form (texts and choice names as they stand). False,
    // `text` unchanged, for an unknown key.
    bool get(const char* key, std::string& text);

    // The value of a key as its type. Each fails with ERROR_WRONG_TYPE for a key of
    // another type (getFloat takes int keys too; getFloats takes float, vector and matrix
    // keys); outputs are unchanged on failure. getFloat gives the double nearest the
    // float's shortest exact form (0.06, not 0.059999998658895). getFloats copies
    // min(count, components) floats and fails when `values` is null.
    bool getBool(const char* key, bool& value);
    bool getInt(const char* key, int& value);
    bool getFloat(const char* key, double& value);
    bool getFloats(const char* key, float* values, unsigned int count);

    // As getFloats, each float as the double nearest its shortest exact form (for hosts
    // whose numbers are doubles: 0.06 reads as 0.06).
    bool getDoubles(const char* key, double* values, unsigned int count);

    // Whether the document holds the value (as last loaded or saved). False for an
    // unknown key.
    bool getOrigin(const char* key, Origin& origin);

    // Where the document holds the value: the line and column of its first attribute, or
    // of its element when the attribute is missing. False when neither is in the document
    // or the key is unknown.
    bool getFilePlace(const char* key, int& line, int& column);

    // Changes a value, from its text form or as its type, through the section's setter.
    // A value equal to the stored one is accepted and changes nothing (also one that the
    // setter would refuse). Otherwise refused, with nothing changed: a text that is not of
    // the key's type (ERROR_WRONG_TYPE); a value outside the allowed values, a float that
    // the file's six-decimal form would read back as another value, a text longer than
    // its field, holding a NUL or a character XML 1.0 forbids, a text that is not UTF-8
    // in a document whose encoding is UTF-8 (declared, or no declaration; unless
    // setTakesBytes is on), a read-only value, or one the section refuses
    // (ERROR_REFUSED); and, unless `force` is set, a value outside the plausible range
    // (ERROR_IMPLAUSIBLE). Choice names are taken in any letter case;
    // booleans also as yes/no, on/off, 1/0. A change is written by save().
    bool set(const char* key, const char* text, bool force = false);
    bool setBool(const char* key, bool value, bool force = false);
    bool setInt(const char* key, int value, bool force = false);
    bool setFloat(const char* key, double value, bool force = false);
    bool setFloats(const char* key, const float* values, unsigned int count, bool force = false);

    // Whether set() and addRecord() take a text that is not UTF-8 as the bytes it is, in
    // a document whose encoding is UTF-8 (off by default: such a text is refused, since
    // other XML readers refuse a file that holds it). For a caller whose user names the
    // bytes on purpose (8-bit text of an older program, written byte for byte); the
    // caller turns it off again after that value. Stays until changed.
    void setTakesBytes(bool takes);

    // Puts the default back: for a value key its default; for a record every field but
    // the record's key; for a group or section every value in it (lists in it are
    // emptied, read-only values are left alone). Refused for a read-only value or list.
    // When a value in a group is refused, the others may have changed.
    bool reset(const char* key);

    // Appends a new record to a list, its key field set from `keyText` (its text form;
    // empty or null for the field's default) and every other field at its default; the
    // new record's index goes to `index` when not null. Refused for a fixed or read-only
    // list, and when the section refuses the record (a display id already in use).
    bool addRecord(const char* list, const char* keyText, unsigned int* index = nullptr);

    // Removes one record ("display.display[1]"); later records move up one place.
    bool removeRecord(const char* record);

    // Whether a change made through this object is not yet saved.
    bool isChanged() const;

    // Saves what changed through this object: each changed section through its own save()
    // and the root values through Settings::save(). False, with ERROR_NOT_SAVED, when a
    // save fails; what was not saved stays changed, so a later save() tries again.
    bool save();

    // The problems of the document: texts the library reads as something other than they
    // say, values outside the allowed or plausible range, repeated record keys, elements
    // and attributes no section knows (with the name probably meant), ignored or
    // overridden elements, characters XML 1.0 forbids, bytes that are not UTF-8 in a
    // document whose encoding is UTF-8 (declared, or no declaration), a root element
    // other than "Settings" and a second root element. In file order, section by section.
    // Empty without a document.
    std::vector<Problem> findProblems();

    // A text as the reasons and problems show it: in double quotes, with backslash
    // escapes for quotes, backslashes, control characters and bytes that are not UTF-8
    // ("\x93"). A null text gives "".
    static std::string quote(const char* text);

    // The text that a quoted form of quote() stands for, read with its escapes (\", \\,
    // \n, \r, \t, \xHH): "\"Desk speakers\"" gives "Desk speakers". False, with `text`
    // unchanged, when `quoted` is not one whole quoted form (no quotes around it, an
    // escape it does not know, a quote inside that is not escaped) or is null.
    static bool unquote(const char* quoted, std::string& text);

    // The pattern of a key: each index and record key written [N] ("tracker.device[name=
    // \"Room\"].target[0].id" gives "tracker.device[N].target[N].id"). Empty when a
    // bracket is malformed; the key is not looked up.
    static std::string getPattern(const char* key);

    // The key with each record named by its index, as getKeys() lists it: for
    // "display.display[id=2].offset" "display.display[1].offset" in a file whose second
    // display has the id 2. False, `indexed` unchanged and ERROR_UNKNOWN_KEY with the
    // reason, when the key names nothing or a record the document lacks.
    bool getIndexedKey(const char* key, std::string& indexed);

    // Whether the `size` bytes at `text` are well-formed UTF-8 (no stray continuation
    // byte, cut sequence, overlong form, encoded surrogate or code above U+10FFFF), as
    // set() requires of a new text in a document whose encoding is UTF-8. A null text
    // with size 0 is.
    static bool isUtf8(const char* text, std::size_t size);

    // "Did you mean": the key probably meant by `key` when the settings have no such key
    // (records aside: its indices may name any record): the nearest key, list, record or
    // group, with the indices of `key` in place of [N] ("display.dispaly[1].offset" gives
    // "display.display[1].offset"). Empty when `key` is a key of the settings, when its
    // indices are malformed, or when no key is near enough to be what was meant.
    static std::string suggestKey(const char* key);

    // The same rule for any names (commands, options): the one of `names` nearest `name`
    // when it is near enough to be what was meant (at most a third of its letters differ,
    // and no more than three; letter case aside); empty otherwise.
    static std::string suggestName(const char* name, const std::vector<std::string>& names);

    // The outcome of the last operation that can fail, and one sentence saying why
    // ("user.ipd: 64 is outside the plausible range 0.04 to 0.08 m"). ERROR_NONE and the
    // empty text after a success. The text is owned by this object, valid until the next
    // operation.
    Error getLastError() const;
    const char* getLastErrorReason() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace internal
}  // namespace tervox

#endif
