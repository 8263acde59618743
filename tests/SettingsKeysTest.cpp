// Tests of SettingsKeys: every key of a file holding every value read, changed, saved
// and read back through a new Settings object; defaults, descriptions, the refusals by
// kind, the list operations, origins and the problems found in a file.
#include <tervox/SettingsKeys.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <tervox/Settings.h>

#include "TestUtil.h"

namespace tervox {
namespace internal {
namespace {

using Keys = SettingsKeys;

// Every key and its value, in file order.
std::map<std::string, std::string> valuesOf(Keys& keys) {
    // The map sorts entries by key text and holds each key once, so two maps can be compared
    // whole, while tests of the listing order use getKeys() directly. A key that cannot be read is
    // reported but the loop goes on, because gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    std::map<std::string, std::string> values;
    for (const std::string& key : keys.getKeys()) {
        std::string text;
        EXPECT_TRUE(keys.get(key.c_str(), text)) << key;
        values[key] = text;
    }
    return values;
}

// %g gives six significant digits and drops trailing zeros, so 0.053 becomes "0.053" and not a
// long binary expansion. Its longest results, such as "-1.23457e-308", fit well inside the 32
// bytes.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A value of the key's type, different from `current`, that set() takes without force.
std::string otherValue(const Keys::Description& d, const std::string& current, int salt) {
    // The plausible range comes first because set() refuses a value outside it unless forced; next
    // comes the hard range, and -50 to 50 serves keys with neither. For user.ipd this gives 0.04
    // and 0.08.
    const double low = d.hasPlausibleRange ? d.plausibleMinimum : d.hasRange ? d.minimum : -50;
    const double high = d.hasPlausibleRange ? d.plausibleMaximum : d.hasRange ? d.maximum : 50;
    switch (d.type) {
        case Keys::VALUE_TYPE_BOOL: return current == "true" ? "false" : "true";
        case Keys::VALUE_TYPE_INT: {
            // The salt varies the number from key to key within low + 1 to high. With 1 to 480 and
            // salt 5 the candidate is 1 + 1 + 5 % 479 = 7. If that is the current value, candidate
            // - 1 is used, which is still at least low. The range must span at least 1, or the
            // remainder would divide by zero.
            const int candidate = static_cast<int>(low) + 1 + salt % static_cast<int>(high - low);
            return std::to_string(std::to_string(candidate) == current ? candidate - 1 : candidate);
        }
        case Keys::VALUE_TYPE_FLOAT: {
            // The value a third of the way up the range is rounded to three decimals, so that it
            // survives being written as text. For 0.04 to 0.08 that is 0.05333, rounded to 0.053;
            // if the key already holds it, the upper end 0.08 is used instead.
            const std::string candidate = number(std::round((low + (high - low) / 3) * 1000) / 1000);
            return candidate == current ? number(high) : candidate;
        }
        case Keys::VALUE_TYPE_TEXT: return current + " changed";
        case Keys::VALUE_TYPE_CHOICE:
            // "none" is passed over here and returned only when no other choice differs from the
            // current one, so that the tests prefer a choice that names something.
            for (unsigned int i = 0; i < d.choiceCount; ++i)
                if (current != d.choices[i] && std::string(d.choices[i]) != "none") return d.choices[i];
            return "none";
        default: break;
    }
    // Vector and matrix keys leave the switch by its default case and are built here as "(a, b,
    // ...)".
    std::string text = "(";
    // The step of one eleventh gives each component its own value, so a mixed-up order shows, and
    // keeps up to nine components of a matrix below high. For -50 to 50 the first two are -40.91
    // and -31.82.
    for (unsigned int i = 0; i < d.components; ++i)
        text += (i ? ", " : "") + number(std::round((low + (high - low) * (i + 1) / 11.0) * 100) / 100);
    return text + ")";
}

// The record a key belongs to ("tracker.device[0].plugin[1]"), or the key itself.
std::string recordOf(const std::string& key) { return key.substr(0, key.rfind(']') + 1); }

// Gives each test its own copy of keys-all.xml in a temporary directory, so saving never alters
// the shared data file. open() reads whatever that copy holds at the moment, which lets a test
// change or save the file and then look at it afresh.
class SettingsKeysFileTest : public test::TempDirTest {
protected:
    // Path of the working copy. Tests that need other content write it to this path before they
    // call open().
    std::string file;
    void SetUp() override {
        // The base class sets up first, before root is used to build the path below.
        TempDirTest::SetUp();
        file = root + "/Settings.xml";
        test::writeFile(file, test::readFile(test::dataFile("keys-all.xml")));
    }
    // Each call loads the file into a new Settings, so nothing held in memory by an earlier one
    // can hide a value that save() failed to write. A Keys object works on the Settings it is
    // given, so the returned pointer has to be kept for as long as the Keys is used.
    std::unique_ptr<Settings> open() {
        std::unique_ptr<Settings> settings(new Settings(file.c_str()));
        EXPECT_TRUE(settings->load());
        return settings;
    }
};

// Takes one key at a time: restore the file, set another value, save, load it again, then compare
// both the key itself and the rest of the file with the values read at the start.
TEST_F(SettingsKeysFileTest, EveryKeyRoundTripsThroughTheFileAndChangesNothingElse) {
    std::unique_ptr<Settings> first = open();
    Keys original(*first);
    const std::map<std::string, std::string> before = valuesOf(original);
    // The map would merge a key listed twice, so equal sizes show that getKeys() names each key
    // once.
    ASSERT_EQ(before.size(), original.getKeys().size());
    const std::string pristine = test::readFile(file);
    int salt = 0;
    for (const auto& entry : before) {
        const std::string& key = entry.first;
        // The previous round saved its change to this file. Without restoring it the changes would
        // pile up, and the comparison with `before` further down would fail for keys set in
        // earlier rounds.
        test::writeFile(file, pristine);
        std::unique_ptr<Settings> settings = open();
        Keys keys(*settings);
        const Keys::Description* d = keys.describe(key.c_str());
        ASSERT_NE(d, nullptr) << key;
        // The salt grows with every key, read-only ones included, so whole-number keys are not all
        // given the same number. This matters for ids, where set() refuses one that another
        // display already has.
        const std::string value = otherValue(*d, entry.second, ++salt);
        // A read-only key must refuse even a value that fits its type, and the refusal must not
        // mark the settings as changed. Nothing was stored, so the save and the second load are
        // skipped.
        if (d->readOnly) {
            EXPECT_FALSE(keys.set(key.c_str(), value.c_str())) << key;
            EXPECT_EQ(keys.getLastError(), Keys::ERROR_REFUSED) << key;
            EXPECT_FALSE(keys.isChanged()) << key;
            continue;
        }
        // A choice may be refused where the record allows fewer (a plug-in slot holds one
        // platform or none): the first other choice taken counts.
        bool taken = keys.set(key.c_str(), value.c_str());
        // Runs only when the first value was refused and the key is a choice. It skips the value
        // already held, since setting that again would succeed without changing anything and the
        // checks below would fail.
        for (unsigned int i = 0; !taken && d->type == Keys::VALUE_TYPE_CHOICE && i < d->choiceCount; ++i)
            taken = d->choices[i] != entry.second && keys.set(key.c_str(), d->choices[i]);
        ASSERT_TRUE(taken) << key << " = " << value << ": " << keys.getLastErrorReason();
        EXPECT_TRUE(keys.isChanged()) << key;
        ASSERT_TRUE(keys.save()) << key << ": " << keys.getLastErrorReason();
        // A successful save clears the changed state, so the same Keys object can tell later
        // changes from those already written.
        EXPECT_FALSE(keys.isChanged()) << key;

        std::unique_ptr<Settings> reread = open();
        Keys after(*reread);
        std::string read;
        ASSERT_TRUE(after.get(key.c_str(), read)) << key;
        // The expected text is asked from the Keys that made the change and not taken from
        // `value`, because another choice may have been stored by the loop above and set() may
        // store a different spelling of what it was given.
        std::string expected;
        ASSERT_TRUE(keys.get(key.c_str(), expected));
        EXPECT_EQ(read, expected) << key;
        // Agreement between the two objects is not enough: a set() that did nothing would pass it.
        // The value in the file must also differ from the one held at the start.
        EXPECT_NE(read, entry.second) << key;
        // Every other record keeps every value, in its place.
        for (const auto& other : valuesOf(after)) {
            // Other fields of the changed record are left out of the comparison, as one field may
            // affect its neighbours. For "user.ipd", rfind() gives npos, npos + 1 wraps to 0 and
            // recordOf() returns an empty text; the empty() test keeps such plain keys from all
            // counting as one record.
            if (recordOf(other.first) == recordOf(key) && !recordOf(key).empty()) continue;
            if (other.first == key) continue;
            // This has to stop the test on failure, because before.at() on the next line would
            // throw for a key that was not there at the start.
            ASSERT_EQ(before.count(other.first), 1u) << key << " added " << other.first;
            EXPECT_EQ(other.second, before.at(other.first)) << "after setting " << key;
        }
    }
}

TEST_F(SettingsKeysFileTest, ResetGivesTheDefaultOfEveryKey) {
    // The lambda limits the life of the Settings to the listing of the keys. The vector it returns
    // holds its own strings and lives until the loop ends, so nothing refers to the Settings that
    // is gone.
    for (const std::string& key : [&] {
             std::unique_ptr<Settings> s = open();
             return Keys(*s).getKeys();
         }()) {
        // No round of this loop saves, so every reset starts from the values of the untouched file
        // and not from what an earlier reset left.
        std::unique_ptr<Settings> settings = open();
        Keys keys(*settings);
        const Keys::Description* d = keys.describe(key.c_str());
        ASSERT_NE(d, nullptr) << key;
        // Reset is a change like any other, so a read-only key refuses it with the same kind of
        // error as set().
        if (d->readOnly) {
            EXPECT_FALSE(keys.reset(key.c_str())) << key;
            EXPECT_EQ(keys.getLastError(), Keys::ERROR_REFUSED) << key;
            continue;
        }
        ASSERT_TRUE(keys.reset(key.c_str())) << key << ": " << keys.getLastErrorReason();
        std::string value;
        ASSERT_TRUE(keys.get(key.c_str(), value));
        EXPECT_EQ(value, d->defaultValue) << key;
    }
}

TEST(SettingsKeys, DefaultsAreThoseOfNewSectionsAndRecords) {
    Settings settings(false);  // no document: every value reads as its default
    Keys keys(settings);
    for (unsigned int i = 0; i < Keys::getDescriptionCount(); ++i) {
        const Keys::Description& d = Keys::getDescription(i);
        // A pattern with [N] stands for the records of a list and not for one value, so there is
        // nothing to read under it here.
        if (std::string(d.pattern).find("[N]") != std::string::npos) continue;
        std::string value;
        ASSERT_TRUE(keys.get(d.pattern, value)) << d.pattern;
        EXPECT_EQ(value, d.defaultValue) << d.pattern;
    }
    // The loop compares two answers of the library with each other; these two literal values would
    // also catch a default that changed in both places at once.
    std::string text;
    keys.get("user.ipd", text);
    EXPECT_EQ(text, "0.06");
    keys.get("calibration.rate.milli_seconds", text);
    EXPECT_EQ(text, "-2");
    // 0.07 lies inside the plausible range of 0.04 to 0.08, so the refusal here comes from the
    // lack of a document and not from the value.
    EXPECT_FALSE(keys.set("user.ipd", "0.07"));
    EXPECT_EQ(keys.getLastError(), Keys::ERROR_REFUSED);
}

TEST(SettingsKeys, DescriptionsNameTypeUnitAndRanges) {
    Settings settings(false);
    Keys keys(settings);
    // `allowed` is the wording of the hard rule that set() enforces. `plausible` tells whether
    // there is also a softer range, which a caller can override with force.
    struct Row {
        const char* key;
        Keys::ValueType type;
        const char* unit;
        const char* allowed;
        bool plausible;
    };
    // The rows cover the bool, whole number, float, text, choice, vector and matrix types. The
    // exposure and illumination keys have a hard range and no plausible one; the others with a
    // plausible range accept any number of their type when forced.
    const std::vector<Row> rows = {
        {"user.ipd", Keys::VALUE_TYPE_FLOAT, "m", "any number", true},
        {"display.display[N].angle", Keys::VALUE_TYPE_VECTOR, "degrees", "2 numbers", true},
        {"calibration.rate.milli_seconds", Keys::VALUE_TYPE_INT, "ms", "any whole number", true},
        {"controlpanel.size.x", Keys::VALUE_TYPE_INT, "pixels", "any whole number", true},
        {"calibration.stylus.exposure", Keys::VALUE_TYPE_INT, "", "1 to 480", false},
        {"calibration.glasses.illumination", Keys::VALUE_TYPE_INT, "", "0 to 15", false},
        {"user.hand", Keys::VALUE_TYPE_CHOICE, "", "left, right", false},
        {"calibration.stylus.algorithm", Keys::VALUE_TYPE_CHOICE, "", "KALMAN, HEURISTIC", false},
        {"tracker.device[N].rotation", Keys::VALUE_TYPE_MATRIX, "", "9 numbers, row by row", true},
        {"version", Keys::VALUE_TYPE_TEXT, "", "any text", false},
        {"user.stylus_led_enabled", Keys::VALUE_TYPE_BOOL, "", "true, false", false},
    };
    for (const Row& row : rows) {
        const Keys::Description* d = keys.describe(row.key);
        ASSERT_NE(d, nullptr) << row.key << ": " << keys.getLastErrorReason();
        EXPECT_EQ(d->type, row.type) << row.key;
        EXPECT_STREQ(d->unit, row.unit) << row.key;
        EXPECT_STREQ(d->allowed, row.allowed) << row.key;
        EXPECT_EQ(d->hasPlausibleRange, row.plausible) << row.key;
        EXPECT_STRNE(d->description, "") << row.key;
    }
    const Keys::Description* ipd = keys.describe("user.ipd");
    EXPECT_DOUBLE_EQ(ipd->plausibleMinimum, 0.04);
    EXPECT_STREQ(ipd->defaultValue, "0.06");
    EXPECT_EQ(ipd->section, SettingsBase::TYPE_USER);
    // The version is an attribute of the root element and belongs to no section, which is reported
    // as -1.
    EXPECT_EQ(keys.describe("version")->section, -1);
    // An unknown key gives a null pointer and sets the last error. The two checks that follow read
    // that error before another call is made on the same object.
    EXPECT_EQ(keys.describe("user.ipdd"), nullptr);
    EXPECT_EQ(keys.getLastError(), Keys::ERROR_UNKNOWN_KEY);
    EXPECT_NE(std::string(keys.getLastErrorReason()).find("did you mean user.ipd?"), std::string::npos);
    // Every pattern is described, and each list names the field its records are matched by.
    for (unsigned int i = 0; i < Keys::getDescriptionCount(); ++i)
        EXPECT_EQ(keys.describe(Keys::getDescription(i).pattern), &Keys::getDescription(i));
    // Joins the list's pattern with its record key, for example "display.display" and "id" to
    // "display.display[N].id", and expects the result to be a described key. Records could not be
    // matched by a field that has no description.
    for (unsigned int i = 0; i < Keys::getListCount(); ++i) {
        const Keys::ListDescription& list = Keys::getListDescription(i);
        EXPECT_NE(keys.describe((std::string(list.pattern) + "[N]." + list.recordKey).c_str()), nullptr)
            << list.pattern;
    }
}


TEST(SettingsKeys, SuggestionsGiveTheKeyOrNameProbablyMeant) {
    struct Row {
        const char* key;
        const char* meant;  // "" for no suggestion
    };
    // A suggestion corrects the names and carries over whatever stood in the brackets. An empty
    // result means there is no correction to offer, either because the key is already well formed
    // or because nothing known is close enough.
    const std::vector<Row> rows = {
        {"user.ipdd", "user.ipd"},
        {"usr.ipd", "user.ipd"},
        {"display.dispaly[1].offset", "display.display[1].offset"},      // the indices given back
        {"tracker.device[0].targt[2].position", "tracker.device[0].target[2].position"},
        {"display.dispaly[N].offset", "display.display[N].offset"},      // a pattern stays one
        {"display.dispaly[id=2].ofset", "display.display[id=2].offset"},  // a record key given back
        {"tracker.devise", "tracker.device"},                            // a list
        {"display.display[7].offset", ""},                               // known: records aside
        {"user", ""},                                                    // a section
        {"something.else.entirely", ""},                                 // nothing near
        {"display.display[x].ofset", ""},                                // a malformed index
        {"", ""},
    };
    // suggestKey() is static and sees no settings, so it judges only the form of a key. That is
    // why an index such as [7] counts as known whether or not that display exists.
    for (const Row& row : rows) EXPECT_EQ(Keys::suggestKey(row.key), row.meant) << row.key;
    EXPECT_EQ(Keys::suggestKey(nullptr), "");

    // suggestName() does the same for a list of names supplied by the caller. It gives an empty
    // text for a null name, an empty list, or a name like "deploy" that resembles none of them.
    const std::vector<std::string> commands = {"get", "set", "show", "describe", "import"};
    EXPECT_EQ(Keys::suggestName("shwo", commands), "show");
    EXPECT_EQ(Keys::suggestName("DESCRIBE", commands), "describe");  // letter case aside
    EXPECT_EQ(Keys::suggestName("deploy", commands), "");
    EXPECT_EQ(Keys::suggestName(nullptr, commands), "");
    EXPECT_EQ(Keys::suggestName("get", {}), "");
}

TEST(SettingsKeys, Utf8IsTestedAsSetTestsANewText) {
    struct Row {
        // A std::string and not a C string, because one row holds a NUL in its middle and its ten
        // bytes have to be counted in full.
        std::string text;
        bool utf8;
    };
    // The valid row goes up to F4 8F BF BF, which is U+10FFFF, the last code point; F4 90 80 80
    // would be U+110000. C0 AF and E0 80 AF both spell '/', which has to be written as the single
    // byte 2F, and ED A0 80 would decode to U+D800.
    const std::vector<Row> rows = {
        {"", true},
        {"plain", true},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", true},
        {std::string("nul\0inside", 10), true},  // a NUL is a character of UTF-8
        {"caf\xE9", false},
        {"ab\xE2\x82", false},          // cut short at the end
        {"\xE2\x82z", false},           // cut short inside
        {"\x80", false},                // a lone continuation byte
        {"\xC0\xAF", false},            // overlong
        {"\xE0\x80\xAF", false},        // overlong
        {"x\xED\xA0\x80", false},       // a surrogate
        {"\xF4\x90\x80\x80", false},    // above U+10FFFF
    };
    for (const Row& row : rows)
        EXPECT_EQ(Keys::isUtf8(row.text.data(), row.text.size()), row.utf8) << Keys::quote(row.text.c_str());
    // Only the bytes given count: a sequence cut by the size is not UTF-8.
    EXPECT_FALSE(Keys::isUtf8("\xC3\xA9", 1));
    // A null pointer with size 0 is an empty text and counts as valid, so callers need no special
    // case for it.
    EXPECT_TRUE(Keys::isUtf8(nullptr, 0));
}
TEST_F(SettingsKeysFileTest, RefusalsHaveTheirKindAndChangeNothing) {
    // `reason` is only a part of the expected message, so a row can check the telling words
    // without repeating the whole text.
    struct Row {
        const char* key;
        const char* value;
        bool force;
        Keys::Error error;
        const char* reason;
    };
    // One character more than the 127 the name field holds. It is declared before the rows because
    // one of them keeps a pointer into it.
    const std::string longName(128, 'n');
    // The rows with force set show that force lifts only the plausibility check: a number that is
    // not finite, or that six decimals cannot hold, is refused all the same. 4294967296 is 2 to
    // the power 32, which a careless conversion would turn into 0. The text with U+0001 is split
    // into two literals because \x would otherwise take the following b as another hex digit.
    const std::vector<Row> rows = {
        {"user.ipdd", "1", false, Keys::ERROR_UNKNOWN_KEY, "unknown key user.ipdd (did you mean user.ipd?)"},
        {"display.display[2].id", "1", false, Keys::ERROR_UNKNOWN_KEY, "display.display[2].id: no display.display[2] (there are 2 displays, [0] to [1])"},
        {"display.display", "1", false, Keys::ERROR_UNKNOWN_KEY, "names a group of values"},
        {"user.ipd", "wide", false, Keys::ERROR_WRONG_TYPE, "\"wide\" is not a number"},
        {"user.ipd", "1e39", false, Keys::ERROR_WRONG_TYPE, "outside the range of a 32-bit float"},
        {"controlpanel.size.x", "4294967296", false, Keys::ERROR_WRONG_TYPE, "outside the range of a 32-bit whole number"},
        {"controlpanel.size.x", "1.5", false, Keys::ERROR_WRONG_TYPE, "is not a whole number"},
        {"user.saw_tlc", "maybe", false, Keys::ERROR_WRONG_TYPE, "is not true or false"},
        {"display.display[0].offset", "(1, 2)", false, Keys::ERROR_WRONG_TYPE, "is not 3 numbers"},
        {"user.hand", "middle", false, Keys::ERROR_REFUSED, "\"middle\" is not one of left, right"},
        {"calibration.stylus.exposure", "481", false, Keys::ERROR_REFUSED, "481 is outside 1 to 480"},
        {"user.ipd", "1e-9", true, Keys::ERROR_REFUSED, "would read back as 0"},
        {"user.ipd", "inf", true, Keys::ERROR_REFUSED, "inf is not a finite number"},
        {"user.ipd", "0.0651234", true, Keys::ERROR_REFUSED, "six decimals, so it would read back as 0.065123"},
        {"user.audio.output_device", "a\x01" "b", false, Keys::ERROR_REFUSED, "U+0001, which an XML 1.0 file cannot hold"},
        {"display.display[0].name", longName.c_str(), false, Keys::ERROR_REFUSED, "the field holds 127"},
        {"display.edid[0].string", "TVX0999", false, Keys::ERROR_REFUSED, "read-only"},
        {"display.display[1].id", "1", false, Keys::ERROR_REFUSED, "another display has the id 1"},
        {"tracker.device[0].plugin[0].platform", "Win64", false, Keys::ERROR_REFUSED, "slot 0 holds the Win32 plug-in"},
        {"user.ipd", "64", false, Keys::ERROR_IMPLAUSIBLE, "user.ipd: 64 m is outside the plausible range 0.04 to 0.08 m"},
        {"user.ipd", "-1", false, Keys::ERROR_IMPLAUSIBLE, "-1 m is outside the plausible range"},
        {"display.display[0].angle", "(0, 270)", false, Keys::ERROR_IMPLAUSIBLE, "270 degrees is outside"},
    };
    for (const Row& row : rows) {
        // Each row gets newly loaded settings, so no row depends on what the one before it did.
        std::unique_ptr<Settings> settings = open();
        Keys keys(*settings);
        const std::map<std::string, std::string> before = valuesOf(keys);
        EXPECT_FALSE(keys.set(row.key, row.value, row.force)) << row.key << " " << row.value;
        EXPECT_EQ(keys.getLastError(), row.error) << row.key << " " << row.value;
        EXPECT_NE(std::string(keys.getLastErrorReason()).find(row.reason), std::string::npos)
            << row.key << ": " << keys.getLastErrorReason();
        EXPECT_FALSE(keys.isChanged()) << row.key;
        // Read last on purpose: valuesOf() makes many calls on the same Keys, so the last error is
        // checked before it runs. The maps are compared whole, so a side effect on another key
        // would show as well.
        EXPECT_EQ(valuesOf(keys), before) << row.key;
    }
    // Forced, an implausible value is stored; the same value again is no change at all.
    std::unique_ptr<Settings> settings = open();
    Keys keys(*settings);
    EXPECT_TRUE(keys.set("user.ipd", "64", true)) << keys.getLastErrorReason();
    // A second Keys on the same Settings sees the stored 64 but begins with no changes of its own,
    // as the changed state belongs to the Keys object.
    Keys again(*settings);
    // Accepted without force although 64 is implausible, because a value equal to the one held is
    // not judged again. A program can therefore write back what it has read.
    EXPECT_TRUE(again.set("user.ipd", "64"));
    EXPECT_FALSE(again.isChanged());
}

// Other XML readers refuse a whole file for one byte that is not UTF-8 where the file
// declares UTF-8; 8-bit text that a file already holds is kept as it is.
TEST_F(SettingsKeysFileTest, ANewTextThatIsNotUtf8IsRefusedWhereTheFileIsUtf8) {
    struct Row {
        const char* text;
        const char* refused;  // "" where the text is taken
    };
    // Positions in the messages count from 1 and point to the first byte of the bad sequence, not
    // to the place where it breaks off: in "ab" followed by E2 82 the sequence begins at byte 3.
    const std::vector<Row> rows = {
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", ""},  // two, three and four bytes
        {"caf\xE9", "user.audio.output_device: the text is not UTF-8 (byte 0xE9 at 4), which the file's encoding cannot hold"},
        {"ab\xE2\x82", "(byte 0xE2 at 3)"},           // cut short
        {"\xE2\x82z", "(byte 0xE2 at 1)"},            // cut short inside
        {"\x80", "(byte 0x80 at 1)"},                 // a lone continuation byte
        {"\xC0\xAF", "(byte 0xC0 at 1)"},             // overlong '/'
        {"\xE0\x80\xAF", "(byte 0xE0 at 1)"},         // overlong '/'
        {"x\xED\xA0\x80", "(byte 0xED at 2)"},        // the surrogate U+D800
        {"\xF4\x90\x80\x80", "(byte 0xF4 at 1)"},     // above U+10FFFF
    };
    for (const Row& row : rows) {
        std::unique_ptr<Settings> settings = open();
        Keys keys(*settings);
        const bool taken = keys.set("user.audio.output_device", row.text);
        // An empty `refused` marks a row that must be accepted, so *row.refused is then the
        // closing NUL and the negation gives true.
        EXPECT_EQ(taken, !*row.refused) << keys.getLastErrorReason();
        if (taken) continue;
        EXPECT_EQ(keys.getLastError(), Keys::ERROR_REFUSED);
        EXPECT_NE(std::string(keys.getLastErrorReason()).find(row.refused), std::string::npos) << keys.getLastErrorReason();
        EXPECT_FALSE(keys.isChanged());
    }

    // Bytes the file holds already: set to the same bytes is no change; others are refused
    // unless the caller names the bytes on purpose.
    std::string held = test::readFile(file);
    // 13 is the length of "Desk speakers". The new text is split into several literals because B
    // is a hex digit, which \x93 would otherwise swallow. If the old text were not in the file,
    // find() would give npos and replace() would throw.
    held.replace(held.find("Desk speakers"), 13, "Lautsprecher \x93" "B\xFC" "ro\x94");
    test::writeFile(file, held);
    std::unique_ptr<Settings> settings = open();
    Keys keys(*settings);
    // The bytes are not UTF-8, yet they are accepted because the file already holds exactly these.
    // Nothing is stored, so isChanged() stays false.
    EXPECT_TRUE(keys.set("user.audio.output_device", "Lautsprecher \x93" "B\xFC" "ro\x94")) << keys.getLastErrorReason();
    EXPECT_FALSE(keys.isChanged());
    EXPECT_FALSE(keys.set("user.audio.output_device", "B\xFC" "ro"));
    EXPECT_NE(std::string(keys.getLastErrorReason()).find("(byte 0xFC at 2)"), std::string::npos) << keys.getLastErrorReason();
    // While this is on, set() takes bytes that are not UTF-8 even where the file declares UTF-8.
    // It is switched off again before the save, which shows that it governs only set() and that
    // bytes once stored are still written.
    keys.setTakesBytes(true);
    EXPECT_TRUE(keys.set("user.audio.output_device", "B\xFC" "ro")) << keys.getLastErrorReason();
    keys.setTakesBytes(false);
    ASSERT_TRUE(keys.save());
    std::unique_ptr<Settings> reread = open();
    Keys again(*reread);
    std::string text;
    ASSERT_TRUE(again.get("user.audio.output_device", text));
    EXPECT_EQ(text, "B\xFC" "ro");

    // A file that declares an 8-bit encoding takes 8-bit text.
    std::string latin = test::readFile(file);
    // 16 is the length of encoding="utf-8" with its quotes. The search needs the declaration to be
    // spelled exactly so in the file just saved.
    latin.replace(latin.find("encoding=\"utf-8\""), 16, "encoding=\"ISO-8859-1\"");
    test::writeFile(file, latin);
    std::unique_ptr<Settings> eightBit = open();
    Keys latinKeys(*eightBit);
    // The byte E9 was refused above under UTF-8. Here it is accepted without setTakesBytes(),
    // since the declared encoding of the file alone decides.
    EXPECT_TRUE(latinKeys.set("user.audio.output_device", "caf\xE9")) << latinKeys.getLastErrorReason();
}

TEST_F(SettingsKeysFileTest, TypedAccessMatchesTheTextForm) {
    std::unique_ptr<Settings> settings = open();
    Keys keys(*settings);
    double ipd = 0;
    ASSERT_TRUE(keys.getFloat("user.ipd", ipd));
    // An exact comparison on purpose: 0.063 passed through a 32-bit float and widened again would
    // no longer equal the double 0.063.
    EXPECT_EQ(ipd, 0.063);
    float rotation[9] = {};
    ASSERT_TRUE(keys.getFloats("tracker.device[0].rotation", rotation, 9));
    // The matrix is stored row by row, so indices 4 and 5 are the second and third numbers of the
    // second row. Reading it column by column would put other elements there.
    EXPECT_FLOAT_EQ(rotation[4], 0.866025f);
    EXPECT_FLOAT_EQ(rotation[5], -0.5f);
    bool flag = false;
    // The typed getters do not convert between types: asking for a bool where the key holds a
    // number is an error of type and not a true or false.
    EXPECT_FALSE(keys.getBool("user.ipd", flag));
    EXPECT_EQ(keys.getLastError(), Keys::ERROR_WRONG_TYPE);
    int id = 0;
    ASSERT_TRUE(keys.getInt("display.display[1].id", id));
    EXPECT_EQ(id, 2);

    EXPECT_TRUE(keys.setFloat("user.ipd", 0.064));
    EXPECT_TRUE(keys.setInt("user.buttonmap.first", 2));
    EXPECT_TRUE(keys.setBool("user.saw_tlc", false));
    // These three fractions are exact in binary, so the text form expected below is short and has
    // no rounding in it.
    const float offset[3] = {0.5f, 0.25f, -0.125f};
    EXPECT_TRUE(keys.setFloats("display.display[1].offset", offset, 3));
    // The count has to match the number of components of the key. Two numbers for a key of three
    // are refused as a wrong type and do not change the first two.
    EXPECT_FALSE(keys.setFloats("display.display[1].offset", offset, 2));
    EXPECT_EQ(keys.getLastError(), Keys::ERROR_WRONG_TYPE);
    // Force does not help here: with six decimals 1e-30 would be written as zero, so it is refused
    // as set() refuses 1e-9.
    EXPECT_FALSE(keys.setFloat("user.ipd", 1e-30, true));
    EXPECT_EQ(keys.getLastError(), Keys::ERROR_REFUSED);
    EXPECT_FALSE(keys.setBool("user.hand", true));
    EXPECT_EQ(keys.getLastError(), Keys::ERROR_WRONG_TYPE);
    std::string text;
    keys.get("user.ipd", text);
    EXPECT_EQ(text, "0.064");
    keys.get("display.display[1].offset", text);
    EXPECT_EQ(text, "(0.5, 0.25, -0.125)");
    EXPECT_TRUE(keys.set("user.hand", "LEFT"));  // choice names in any letter case
    keys.get("user.hand", text);
    EXPECT_EQ(text, "left");
}

TEST_F(SettingsKeysFileTest, RecordsAreAddedChangedAndRemovedInPlace) {
    std::unique_ptr<Settings> settings = open();
    Keys keys(*settings);
    // Starts at a number that no result here can have, so the check that follows shows addRecord()
    // really wrote the index.
    unsigned int index = 99;
    // The file has two displays, [0] and [1], so a new one is appended as [2]. The second argument
    // is the value of the record's key field, here the id.
    ASSERT_TRUE(keys.addRecord("display.display", "7", &index)) << keys.getLastErrorReason();
    EXPECT_EQ(index, 2u);
    // The id names a record among the displays, so adding the same one twice is refused.
    EXPECT_FALSE(keys.addRecord("display.display", "7"));
    EXPECT_EQ(keys.getLastError(), Keys::ERROR_REFUSED);
    EXPECT_TRUE(keys.set("display.display[2].name", "Wall"));
    // The type is given in lower case and stored in the library's own spelling, which is read back
    // below as "PRIMARY".
    ASSERT_TRUE(keys.addRecord("tracker.device[1].target", "primary", &index));
    EXPECT_EQ(index, 1u);
    // Plug-in slots are fixed in number and display identities are read-only, so neither list
    // takes a new record, and a slot cannot be removed either.
    EXPECT_FALSE(keys.addRecord("tracker.device[0].plugin", ""));
    EXPECT_FALSE(keys.addRecord("display.edid", "TVX1234"));
    EXPECT_FALSE(keys.removeRecord("tracker.device[0].plugin[0]"));
    // Removing a record moves the later ones down by one. The side monitor goes from [1] to [0]
    // and the wall display added above from [2] to [1], so an index kept from before a removal may
    // name another record.
    ASSERT_TRUE(keys.removeRecord("display.display[0]"));
    ASSERT_TRUE(keys.removeRecord("tracker.device[0].target[0]"));
    ASSERT_TRUE(keys.save());

    std::unique_ptr<Settings> reread = open();
    Keys after(*reread);
    unsigned int count = 0;
    ASSERT_TRUE(after.getRecordCount("display.display", count));
    EXPECT_EQ(count, 2u);
    std::string text;
    after.get("display.display[0].name", text);
    EXPECT_EQ(text, "Side monitor");
    after.get("display.display[1].name", text);
    EXPECT_EQ(text, "Wall");
    after.get("display.display[1].id", text);
    EXPECT_EQ(text, "7");
    after.get("tracker.device[1].target[1].type", text);
    EXPECT_EQ(text, "PRIMARY");
    after.get("tracker.device[0].target[0].name", text);
    EXPECT_EQ(text, "Stylus");
    // Both slots are still there, so the refused calls on the plug-ins have left the list as it
    // was.
    ASSERT_TRUE(after.getRecordCount("tracker.device[0].plugin", count));
    EXPECT_EQ(count, 2u);
}

TEST_F(SettingsKeysFileTest, ResetOfGroupsListsAndRecords) {
    std::unique_ptr<Settings> settings = open();
    Keys keys(*settings);
    // A group resets all the values below it. The defaults read back further down, such as first 0
    // and third 2, are those of a new section.
    ASSERT_TRUE(keys.reset("user.buttonmap"));
    ASSERT_TRUE(keys.reset("tracker.device[0]"));  // every field but its name
    ASSERT_TRUE(keys.reset("tracker.default.head"));
    ASSERT_TRUE(keys.reset("display"));            // the displays go; identities stay
    // The list of identities is read-only, so naming it directly is refused, while the reset of
    // the whole display section just leaves it out.
    EXPECT_FALSE(keys.reset("display.edid"));
    ASSERT_TRUE(keys.save());

    std::unique_ptr<Settings> reread = open();
    Keys after(*reread);
    const std::map<std::string, std::string> values = valuesOf(after);
    EXPECT_EQ(values.at("user.buttonmap.first"), "0");
    EXPECT_EQ(values.at("user.buttonmap.third"), "2");
    EXPECT_EQ(values.at("tracker.device[0].name"), "Display tracker");
    EXPECT_EQ(values.at("tracker.device[0].position"), "(0, 0, 0)");
    EXPECT_EQ(values.at("tracker.device[0].plugin[0].platform"), "none");
    // Resetting a device removes its targets, whereas its plug-in slots stay and read "none". The
    // second device is checked as well, to show that the reset kept to the record it was given.
    EXPECT_EQ(values.count("tracker.device[0].target[0].name"), 0u);
    EXPECT_EQ(values.at("tracker.device[1].name"), "Room tracker");
    EXPECT_EQ(values.at("tracker.default.head.name"), "");
    EXPECT_EQ(values.at("tracker.default.primary.name"), "Stylus");
    EXPECT_EQ(values.at("display.primary_id"), "1");
    EXPECT_EQ(values.count("display.display[0].id"), 0u);
    EXPECT_EQ(values.at("display.edid[1].string"), "TVX0270");
}

TEST_F(SettingsKeysFileTest, OriginAndPlaceFollowTheDocument) {
    // A file this small makes the expected places easy to count by hand, and leaves out nearly
    // every attribute so that defaults can be observed.
    test::writeFile(file,
                    "<Settings version=\"2\">\n"
                    "  <User ipd=\"0.07\"/>\n"
                    "</Settings>\n");
    std::unique_ptr<Settings> settings = open();
    Keys keys(*settings);
    Keys::Origin origin = Keys::ORIGIN_FILE;
    ASSERT_TRUE(keys.getOrigin("user.ipd", origin));
    EXPECT_EQ(origin, Keys::ORIGIN_FILE);
    ASSERT_TRUE(keys.getOrigin("user.scale", origin));
    EXPECT_EQ(origin, Keys::ORIGIN_DEFAULT);
    ASSERT_TRUE(keys.getOrigin("log_dir", origin));
    EXPECT_EQ(origin, Keys::ORIGIN_DEFAULT);
    int line = 0, column = 0;
    ASSERT_TRUE(keys.getFilePlace("user.ipd", line, column));
    EXPECT_EQ(line, 2);
    // Columns count from 1 and point to the attribute's name: two spaces, then <User in columns 3
    // to 7, a space in 8 and ipd from 9.
    EXPECT_EQ(column, 9);
    // A value that comes from its default has no place in the file, so the call fails instead of
    // giving the place of something nearby.
    EXPECT_FALSE(keys.getFilePlace("calibration.rate.milli_seconds", line, column));
    ASSERT_TRUE(keys.set("user.scale", "2"));
    ASSERT_TRUE(keys.save());
    // Asked from the same Keys without loading again: once the value has been saved, its origin is
    // the file.
    ASSERT_TRUE(keys.getOrigin("user.scale", origin));
    EXPECT_EQ(origin, Keys::ORIGIN_FILE);
}

TEST_F(SettingsKeysFileTest, KeysAreListedInFileOrderBelowAPrefix) {
    std::unique_ptr<Settings> settings = open();
    Keys keys(*settings);
    EXPECT_EQ(keys.getKeys("user.buttonmap"),
              std::vector<std::string>({"user.buttonmap.first", "user.buttonmap.second", "user.buttonmap.third"}));
    // The second device has a single target, so these five keys are the fields of that one record.
    EXPECT_EQ(keys.getKeys("tracker.device[1].target").size(), 5u);
    EXPECT_EQ(keys.getKeys("display.display[1]").front(), "display.display[1].id");
    EXPECT_EQ(keys.getKeys("user.ipd"), std::vector<std::string>({"user.ipd"}));
    // An empty result alone would be ambiguous, since a list may simply have no records. The last
    // error tells that this device does not exist.
    EXPECT_TRUE(keys.getKeys("tracker.device[9]").empty());
    EXPECT_EQ(keys.getLastError(), Keys::ERROR_UNKNOWN_KEY);
    const std::vector<std::string> all = keys.getKeys();
    EXPECT_EQ(all.front(), "version");
    EXPECT_EQ(all.back(), "user.audio.listening");
}

// "line:column key: message" for each problem, for readable expectations.
std::vector<std::string> problemLines(Keys& keys) {
    // Only warnings carry a word for their severity; any other problem goes straight from its
    // place to its key. The key may be empty, as it is for problems of the whole document.
    std::vector<std::string> out;
    for (const Keys::Problem& p : keys.findProblems())
        out.push_back(std::to_string(p.line) + ":" + std::to_string(p.column) + " " +
                      (p.severity == Keys::SEVERITY_WARNING ? "warning " : "") + p.key + ": " + p.message);
    return out;
}

TEST_F(SettingsKeysFileTest, ProblemsOfAFileAreFoundWithTheirPlaces) {
    test::writeFile(file, test::readFile(test::dataFile("keys-problems.xml")));
    std::unique_ptr<Settings> settings = open();
    Keys keys(*settings);
    const std::vector<std::string> found = problemLines(keys);
    // The order is that of findProblems() and not of the lines in the file: structure and unknown
    // names first, then values that cannot be read as written, then rules between records, and
    // last the characters XML forbids. Each entry is only the beginning of a line, so the end of a
    // long message can change freely.
    const std::vector<std::string> expected = {
        "8:9 warning calibration: a second <Calibration> in <Hardware>; the library reads only the first",
        "9:34 warning display: unknown attribute primry of <Displays>; it is kept as it is, but nothing reads it",
        "10:38 display.display[0]: unknown attribute colour of <Display>; the next save of the display section drops it",
        "14:13 display: unknown element <Screen> in <Displays>; the next save of the display section drops it",
        "21:17 tracker.default: a <Target> with type \"head\" is ignored (the library knows HEAD, PRIMARY, SECONDARY",
        "26:21 tracker.device[0].plugin: a <Plugin> with platform \"win32\" is ignored",
        "28:21 tracker.device[0].plugin[1]: a second <Plugin> with platform Win64; it replaces the earlier one whole",
        "34:5 warning : unknown element <Usr> in <Settings> (did you mean <User>?); it is kept as it is",
        "35:20 warning user: unknown attribute ipdd of <User> (did you mean ipd?)",
        "4:22 calibration.auto_recalibrate: \"yes \" is not a yes or no word; the library reads it as false",
        "5:19 calibration.rate.milli_seconds: \"16ms\" is not a whole number; the library reads it as 16",
        "6:21 calibration.stylus.algorithm: \"Kalmann\" is not one of KALMAN, HEURISTIC; the library reads it as Kalmann",
        "6:41 calibration.stylus.exposure: 1000 is outside 1 to 480; the library keeps it, but refuses to set it",
        "11:23 display.display[0].size.width: \"0,5\" is not a number; the library reads it as 0",
        "29:45 tracker.device[0].target[0].type: \"Head\" is not one of HEAD, PRIMARY, SECONDARY, \"\" (letter case counts)",
        "35:11 warning user.ipd: 64 m is outside the plausible range 0.04 to 0.08 m",
        "35:33 user.hand: \"LEFT \" is not one of left, right; the library reads it as right",
        "36:16 user.audio.listening: \"loud\" is not one of none, headphones, speakers; the library reads it as none",
        "13:22 display.display[1].id: id 1 repeats that of display.display[0]; the library's lookups by id never reach this display",
        "17:32 display.edid[0].string: \"TVX010\" has 6 characters, not 7",
        "22:17 tracker.default.primary.device_name: the default PRIMARY target has no device_name; the next save of the tracker drops it",
        "2:11 : the attribute version of <Settings> holds U+0001, a character XML 1.0 forbids",
    };
    // The position is kept between the expected lines, so they must appear in this order and each
    // found line can match only once. Additional problems in between are tolerated.
    std::size_t at = 0;
    for (const std::string& line : expected) {
        bool seen = false;
        // find() giving 0 means the found line begins with the expected one. When a line is
        // missing the search runs to the end, so all expected lines after it are reported too; the
        // first report is the one to look at.
        for (; at < found.size() && !seen; ++at) seen = found[at].find(line) == 0;
        EXPECT_TRUE(seen) << "missing, or out of order: " << line;
    }
    // The full list is printed only after a failure, as it is needed to see which line was changed
    // or moved.
    if (HasFailure())
        for (const std::string& line : found) ADD_FAILURE() << line;
}

TEST_F(SettingsKeysFileTest, RecordsAreNamedByTheirKeyAsByTheirIndex) {
    std::unique_ptr<Settings> settings = open();
    Keys keys(*settings);
    struct Row {
        const char* key;
        const char* indexed;
    };
    // The key may be quoted or bare, even with a space in it, and type names match in any letter
    // case. A number after # picks one among records that share a key, so [id=1 #1] is the first
    // display with the id 1.
    const std::vector<Row> rows = {
        {"display.display[id=2].offset", "display.display[1].offset"},
        {"display.display[id=2]", "display.display[1]"},
        {"tracker.device[name=\"Display tracker\"].position", "tracker.device[0].position"},
        {"tracker.device[name=Room tracker].target[type=SECONDARY].id", "tracker.device[1].target[0].id"},
        {"tracker.device[name=\"Display tracker\"].target[type=primary]", "tracker.device[0].target[1]"},
        {"tracker.device[1].plugin[platform=Win64].release_name", "tracker.device[1].plugin[1].release_name"},
        {"display.edid[string=\"TVX0270\"].comment", "display.edid[1].comment"},
        {"display.display[id=1 #1].name", "display.display[0].name"},
        {"tracker.device[name=\"Display tracker\"].target", "tracker.device[0].target"},
        {"display.display[0].id", "display.display[0].id"},
        {"user", "user"},
    };
    for (const Row& row : rows) {
        std::string indexed, byKey, byIndex;
        ASSERT_TRUE(keys.getIndexedKey(row.key, indexed)) << row.key << ": " << keys.getLastErrorReason();
        EXPECT_EQ(indexed, row.indexed) << row.key;
        EXPECT_EQ(keys.getKeys(row.key), keys.getKeys(row.indexed)) << row.key;
        // Groups, lists and records have no value of their own, so only a key that names a single
        // value is read in both forms.
        if (keys.getKind(row.key) == Keys::KEY_KIND_VALUE) {
            ASSERT_TRUE(keys.get(row.key, byKey)) << row.key;
            keys.get(row.indexed, byIndex);
            EXPECT_EQ(byKey, byIndex) << row.key;
        }
    }
    // Every call takes them: a change, an added record's list, a removal.
    ASSERT_TRUE(keys.set("display.display[id=2].offset", "(0.7, 0, -0.1)")) << keys.getLastErrorReason();
    unsigned int index = 0;
    ASSERT_TRUE(keys.addRecord("tracker.device[name=\"Room tracker\"].target", "HEAD", &index));
    EXPECT_EQ(index, 1u);
    // With the first display gone, the one with id 2 becomes [0]. Reading the offset there proves
    // that the earlier change reached the right record and that the removal took the other one.
    ASSERT_TRUE(keys.removeRecord("display.display[id=1]"));
    std::string text;
    ASSERT_TRUE(keys.get("display.display[0].offset", text));
    EXPECT_EQ(text, "(0.7, 0, -0.1)");
    // describe() gives the same entry for a record named by its key as for the pattern with [N],
    // as a description belongs to the pattern and not to a record.
    EXPECT_EQ(keys.describe("display.display[id=2].name"), keys.describe("display.display[N].name"));
}

TEST_F(SettingsKeysFileTest, AKeyNamingNoRecordOrMalformedSaysWhy) {
    std::unique_ptr<Settings> settings = open();
    Keys keys(*settings);
    struct Row {
        const char* key;
        const char* reason;
    };
    // A record that is not found and a key that is badly written share one kind of error, and only
    // the reason tells them apart. The number after # counts from 1, so #0 is malformed, while #2
    // is well formed but asks for a second display with the id 2.
    const std::vector<Row> rows = {
        {"display.display[id=5].offset", "no display.display[id=5] (no display has the id 5)"},
        {"display.display[id=2 #2].offset", "(only one display has the id 2)"},
        {"tracker.device[name=\"Room\"].position", "no device has the name \"Room\""},
        {"tracker.device[name=Room tracker].target[type=HEAD].id",
         "tracker.device[name=Room tracker].target[type=HEAD].id: no tracker.device[name=Room tracker].target[type=HEAD]"},
        {"display.display[name=x].offset", "are named by their id ([id=...]), not by name"},
        {"display.display[id=x].offset", "\"x\" is not a whole number"},
        {"tracker.device[name=\"Room].position", "the quoted text has no closing \""},
        {"tracker.device[name=\"a\\q\"].position", "\\q is no escape"},
        {"display.display[id=].offset", "\"\" is not a whole number"},
        {"display.display[id=2 #0].offset", "a record is written by its index"},
        {"display.display[9].offset", "no display.display[9] (there are 2 displays, [0] to [1])"},
    };
    for (const Row& row : rows) {
        std::string text;
        EXPECT_FALSE(keys.get(row.key, text)) << row.key;
        EXPECT_EQ(keys.getLastError(), Keys::ERROR_UNKNOWN_KEY) << row.key;
        EXPECT_NE(std::string(keys.getLastErrorReason()).find(row.reason), std::string::npos)
            << row.key << ": " << keys.getLastErrorReason();
        // A failing call must leave the caller's text alone; the word put in beforehand makes any
        // writing to it visible.
        std::string indexed = "kept";
        EXPECT_FALSE(keys.getIndexedKey(row.key, indexed)) << row.key;
        EXPECT_EQ(indexed, "kept");
    }
}

TEST(SettingsKeys, QuotedTextsAndPatterns) {
    struct Quoted {
        const char* form;
        bool ok;
        const char* text;
    };
    // \x takes exactly two hex digits, so \x9 is refused. \x0d and \r both stand for a carriage
    // return, which is why the long row ends with two of them. A backslash before any letter
    // without a meaning, such as q, is an error and is not passed through.
    const std::vector<Quoted> quoted = {
        {"\"Desk speakers\"", true, "Desk speakers"},
        {"\"\"", true, ""},
        {"\"a \\\"b\\\" \\\\ c\\n\\t\\x93\\x0d\\r\"", true, "a \"b\" \\ c\n\t\x93\r\r"},
        {"Desk speakers", false, ""},  // a bare text is no quoted form
        {"\"open", false, ""},
        {"\"a\" b\"", false, ""},      // a quote inside, unescaped
        {"\"a\"b", false, ""},
        {"\"\\q\"", false, ""},
        {"\"\\x9\"", false, ""},
    };
    for (const Quoted& row : quoted) {
        std::string text = "kept";
        EXPECT_EQ(Keys::unquote(row.form, text), row.ok) << row.form;
        EXPECT_EQ(text, row.ok ? row.text : "kept") << row.form;
    }
    std::string text;
    EXPECT_FALSE(Keys::unquote(nullptr, text));
    // Whatever quote() writes, unquote() must turn back into the same bytes, including quotes,
    // backslashes, control characters, bytes above 7F and the empty text.
    for (const std::string& original : {std::string("plain"), std::string("\"\\\n\t\x01\x93 end"), std::string()}) {
        ASSERT_TRUE(Keys::unquote(Keys::quote(original.c_str()).c_str(), text)) << original;
        EXPECT_EQ(text, original);
    }

    // The ] inside the quoted name does not close the bracket, so quoted texts have to be skipped
    // as a whole. An unclosed bracket, or a list the record does not have, gives an empty pattern.
    const std::vector<std::pair<const char*, const char*>> patterns = {
        {"tracker.device[name=\"Room ]\"].target[0].id", "tracker.device[N].target[N].id"},
        {"display.display[id=2 #3].offset", "display.display[N].offset"},
        {"display.display[N].offset", "display.display[N].offset"},
        {"user.ipd", "user.ipd"},
        {"display.display[1", ""},
        {"display.display[N].target[0]", ""},
    };
    for (const auto& row : patterns) EXPECT_EQ(Keys::getPattern(row.first), row.second) << row.first;
}

TEST_F(SettingsKeysFileTest, DanglingReferencesAndMissingValuesAreProblems) {
    std::string xml = test::readFile(file);
    const std::vector<std::pair<std::string, std::string>> edits = {
        {"primary_id=\"1\"", "primary_id=\"3\""},
        {"name=\"Pointer\" device_name=\"Room tracker\"", "name=\"Pointer\" device_name=\"Room trackr\""},
        {"type=\"PRIMARY\" name=\"Stylus\"", "type=\"PRIMARY\" name=\"Stylos\""},
        {" stylus_led_enabled=\"true\"", ""},
        {" saw_tlc=\"true\"", ""},  // reads false, as a new section holds: no problem
    };
    // Each edit must match the text of keys-all.xml exactly; otherwise find() gives npos and
    // replace() throws.
    for (const auto& edit : edits) xml.replace(xml.find(edit.first), edit.first.size(), edit.second);
    test::writeFile(file, xml);
    std::unique_ptr<Settings> settings = open();
    Keys keys(*settings);
    const std::vector<std::string> found = problemLines(keys);
    // Five edits lead to four problems, since leaving out saw_tlc changes nothing. A missing
    // attribute has no place of its own, so the place given for stylus_led_enabled is that of the
    // <User> element.
    const std::vector<std::string> expected = {
        "65:5 warning user.stylus_led_enabled: <User> has no stylus_led_enabled: the library reads false, not the "
        "default true, and the next save of the user section writes false",
        "9:19 warning display.primary_id: no display has the id 3 (the ids are 1, 2): hosts that look it up find none",
        "28:40 warning tracker.default.primary.name: the device \"Display tracker\" has no target with the name "
        "\"Stylos\" (the names are \"Glasses\", \"Stylus\")",
        "29:57 warning tracker.default.secondary.device_name: no device has the name \"Room trackr\" (the names are "
        "\"Display tracker\", \"Room tracker\")",
    };
    // Here the number must agree too, so any additional warning about this otherwise sound file
    // fails the test.
    EXPECT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < expected.size() && i < found.size(); ++i)
        EXPECT_EQ(found[i].compare(0, expected[i].size(), expected[i]), 0) << found[i];
    // A file without displays holds the default primary id, which names nothing yet;
    // another id names a display that is not there.
    for (const char* id : {"1", "4"}) {
        // The file is a single line, so the place of primary_id can be counted: <Settings> and
        // <Hardware> take 20 columns, <Displays and a space 10 more, and the attribute begins at
        // 31.
        test::writeFile(file, std::string("<Settings><Hardware><Displays primary_id=\"") + id + "\"/></Hardware></Settings>");
        std::unique_ptr<Settings> empty = open();
        Keys none(*empty);
        const std::vector<std::string> lines = problemLines(none);
        // lines.front() is evaluated only if the check fails, which means there is an entry to
        // show; on an empty vector it must not be called.
        if (std::string(id) == "1") EXPECT_TRUE(lines.empty()) << lines.front();
        else ASSERT_EQ(lines, std::vector<std::string>{"1:31 warning display.primary_id: no display has the id 4 (there "
                                                        "are no displays): hosts that look it up find none"});
    }
}

// The element of a description's readable path ("Settings/Hardware/Displays/Display[N]/
// Offset", "Plugin[platform=Win32|Win64]", "Target[type=HEAD]") for the first record.
TiXmlElement* firstElement(TiXmlDocument& document, const std::string& path) {
    TiXmlNode* node = &document;
    // Takes one step of the path per round. With "Settings/User", 13 characters long, `from` goes
    // 0, 9, 14 and the loop ends; it also ends as soon as a step finds no element and node becomes
    // null.
    for (std::size_t from = 0; node && from <= path.size();) {
        std::size_t end = path.find('/', from);
        if (end == std::string::npos) end = path.size();
        const std::string step = path.substr(from, end - from);
        const std::size_t open = step.find('[');
        // Without a bracket `open` is npos, and substr() then returns the whole step.
        const std::string name = step.substr(0, open);
        TiXmlElement* child = node->FirstChildElement(name.c_str());
        // [N] sets no condition, so the first element with the name is the right one. Any other
        // bracket names an attribute and the value it must have.
        if (open != std::string::npos && step[open + 1] != 'N') {
            const std::string attribute = step.substr(open + 1, step.find('=') - open - 1);
            // Of several alternatives only the first is taken: "Plugin[platform=Win32|Win64]"
            // yields the attribute "platform" and the value "Win32". This suits the caller, which
            // reads index [0], the slot of the Win32 plug-in.
            const std::string value = step.substr(step.find('=') + 1, step.find_first_of("|]") - step.find('=') - 1);
            // Attribute() gives null for an attribute that is absent. It is replaced by an empty
            // text, as comparing a std::string with a null pointer is undefined.
            while (child && value != (child->Attribute(attribute.c_str()) ? child->Attribute(attribute.c_str()) : ""))
                child = child->NextSiblingElement(name.c_str());
        }
        node = child;
        from = end + 1;
    }
    return node ? node->ToElement() : nullptr;
}

// What a description says a missing attribute reads as is what a file whose element
// lacks it loads as, for every key.
TEST_F(SettingsKeysFileTest, AMissingAttributeReadsAsItsDescriptionSays) {
    // Every round parses this text again, so that only the attributes of the one key are missing
    // from the file it writes.
    const std::string pristine = test::readFile(file);
    for (unsigned int i = 0; i < Keys::getDescriptionCount(); ++i) {
        const Keys::Description& d = Keys::getDescription(i);
        TiXmlDocument document;
        ASSERT_TRUE(document.Parse(pristine.c_str()));
        TiXmlElement* element = firstElement(document, d.element);
        ASSERT_NE(element, nullptr) << d.pattern << ": " << d.element;
        std::string names = d.attributes;
        // `attributes` holds one name or several separated by spaces. All of them are removed
        // together, so that the key as a whole is missing and not just one of its components.
        for (std::size_t from = 0; from < names.size();) {
            std::size_t end = names.find(' ', from);
            if (end == std::string::npos) end = names.size();
            element->RemoveAttribute(names.substr(from, end - from).c_str());
            from = end + 1;
        }
        ASSERT_TRUE(document.SaveFile(file.c_str()));
        std::string key = d.pattern;
        // Replaces each [N] in turn, so "tracker.device[N].target[N].id" becomes
        // "tracker.device[0].target[0].id". The first record is also the one whose element was
        // edited above.
        for (std::size_t at = key.find("[N]"); at != std::string::npos; at = key.find("[N]")) key.replace(at, 3, "[0]");
        std::unique_ptr<Settings> settings = open();
        Keys keys(*settings);
        std::string read;
        ASSERT_TRUE(keys.get(key.c_str(), read)) << key;
        // missingValue is what an existing element without the attribute reads as; defaultValue is
        // what a new section holds. They can differ, as the two checks of stylus_led_enabled below
        // show with false and true.
        EXPECT_EQ(read, d.missingValue) << key;
    }
    EXPECT_STREQ(Keys::getDescription(0).refersTo, "");
    Settings defaults(false);
    Keys keys(defaults);
    EXPECT_STREQ(keys.describe("user.stylus_led_enabled")->missingValue, "false");
    EXPECT_STREQ(keys.describe("user.stylus_led_enabled")->defaultValue, "true");
    // refersTo gives the pattern of the key that a value must match, and is empty for a key that
    // refers to nothing.
    EXPECT_STREQ(keys.describe("display.primary_id")->refersTo, "display.display[N].id");
    EXPECT_STREQ(keys.describe("tracker.default.head.device_name")->refersTo, "tracker.device[N].name");
}

// Such a file is not a settings document: it does not load, and the reason says why.
TEST_F(SettingsKeysFileTest, AForeignOrSecondRootIsAProblem) {
    struct Row {
        const char* xml;
        SettingsError::Cause cause;
        const char* expected;
    };
    const std::vector<Row> rows = {
        {"<Config><User ipd=\"0.07\"/></Config>", SettingsError::CAUSE_NOT_SETTINGS,
         "the root element is \"Config\", not \"Settings\""},
        // Not well-formed XML at all.
        {"<Settings/>\n<Settings/>", SettingsError::CAUSE_MALFORMED,
         "line 2, column 1: a second root element <Settings> after the end of <Settings>"},
    };
    for (const Row& row : rows) {
        test::writeFile(file, row.xml);
        // Built directly and not through open(), because open() expects the load to succeed and
        // would report a failure here.
        Settings settings(file.c_str());
        EXPECT_FALSE(settings.load()) << row.xml;
        // The cause separates a well-formed file of another kind from one that is not XML: a
        // second root element breaks the rules of XML itself and so counts as malformed.
        EXPECT_EQ(settings.getLastError().getCause(), row.cause) << row.xml;
        EXPECT_NE(std::string(settings.getLastError().getText()).find(row.expected), std::string::npos)
            << settings.getLastError().getText();
    }
}

}  // namespace
}  // namespace internal
}  // namespace tervox
