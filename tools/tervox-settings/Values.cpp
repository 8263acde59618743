/*
 * Converts settings values to text and back. Each enumeration has one table of value and text
 * rows; nameOf searches it by value and valueOf by text, so both directions share a single
 * spelling. The number parsers fill a local first and hand it over only after every check has
 * passed. Nothing is kept between calls: the tables are constant, and each result depends on the
 * arguments alone.
 */
#include "Values.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <strings.h>

namespace tool {

namespace {

// One row of a table. The text must not be null, because valueOf compares a std::string with it.
template <typename Enum>
struct Name {
    Enum value;
    const char* text;
};

// N is deduced from the array, so a row can be added to a table without changing a count. The
// first matching row wins. The result points at the table's own text or at `otherwise`, so the
// caller has nothing to free.
template <typename Enum, std::size_t N>
const char* nameOf(const Name<Enum> (&table)[N], Enum value, const char* otherwise) {
    for (const Name<Enum>& row : table)
        if (row.value == value) return row.text;
    return otherwise;
}

// The comparison is exact, letter case included: "left" finds HAND_LEFT, while "Left" runs through
// all rows and returns false with `value` as it was.
template <typename Enum, std::size_t N>
bool valueOf(const Name<Enum> (&table)[N], const std::string& text, Enum& value) {
    for (const Name<Enum>& row : table) {
        if (text == row.text) {
            value = row.value;
            return true;
        }
    }
    return false;
}

const Name<UserSettings::Hand> HANDS[] = {
    {UserSettings::HAND_LEFT, "left"},
    {UserSettings::HAND_RIGHT, "right"},
};

const Name<UserSettings::ListeningConfiguration> LISTENING[] = {
    {UserSettings::LISTENING_CONFIGURATION_NONE, "none"},
    {UserSettings::LISTENING_CONFIGURATION_HEADPHONES, "headphones"},
    {UserSettings::LISTENING_CONFIGURATION_SPEAKERS, "speakers"},
};

const Name<ControlPanelSettings::LocationMode> MODES[] = {
    {ControlPanelSettings::LOCATION_MODE_NONE, "none"},
    {ControlPanelSettings::LOCATION_MODE_CENTER, "center"},
    {ControlPanelSettings::LOCATION_MODE_POINT, "point"},
};

const Name<TrackerSettings::TrackerPluginPlatform> PLATFORMS[] = {
    {TrackerSettings::TRACKER_PLUGIN_PLATFORM_NONE, ""},
    {TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN32, "Win32"},
    {TrackerSettings::TRACKER_PLUGIN_PLATFORM_WIN64, "Win64"},
};

// These texts are in capitals, unlike those of the hands, so "HEAD" is accepted and "head" is not.
const Name<TrackerSettings::TrackerTargetType> TARGET_TYPES[] = {
    {TrackerSettings::TRACKER_TARGET_TYPE_NONE, ""},
    {TrackerSettings::TRACKER_TARGET_TYPE_HEAD, "HEAD"},
    {TrackerSettings::TRACKER_TARGET_TYPE_PRIMARY, "PRIMARY"},
    {TrackerSettings::TRACKER_TARGET_TYPE_SECONDARY, "SECONDARY"},
};

}  // namespace

// The position in the array carries the meaning. In the rotation, row r and column c are at r * 3
// + c: "m12" is at 1 * 3 + 2 = 5.
const char* const VECTOR_NAMES[3] = {"x", "y", "z"};
const char* const ROTATION_NAMES[9] = {"m00", "m01", "m02", "m10", "m11", "m12", "m20", "m21", "m22"};

// The parameter is a copy, so the caller's string stays as it is. Only ASCII letters change,
// whatever the locale, and the bytes of a UTF-8 letter pass through untouched.
std::string lowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Letter case does not matter here, so "Yes" and "ON" both give true. Other numbers are not taken
// as true: "2" is in neither list and fails.
bool parseBool(const std::string& text, bool& value) {
    for (const char* yes : {"true", "yes", "on", "1"}) {
        if (::strcasecmp(text.c_str(), yes) == 0) {
            value = true;
            return true;
        }
    }
    for (const char* no : {"false", "no", "off", "0"}) {
        if (::strcasecmp(text.c_str(), no) == 0) {
            value = false;
            return true;
        }
    }
    return false;
}

bool parseInt(const std::string& text, int& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    int parsed = 0;
    const std::from_chars_result result = std::from_chars(first, last, parsed);
    // from_chars stops at the first character that does not fit: for "12px" it reads 12 and leaves
    // result.ptr at the p, so the comparison with `last` rejects the text. A number too large for
    // int, such as 99999999999, sets result.ec.
    if (text.empty() || result.ec != std::errc() || result.ptr != last) return false;
    value = parsed;
    return true;
}

bool parseFloat(const std::string& text, float& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;  // from_chars takes no plus sign
    float parsed = 0.0f;
    const std::from_chars_result result = std::from_chars(first, last, parsed);
    // A lone "+" leaves nothing to read once the sign is skipped, hence first == last. from_chars
    // also reads "inf" and "nan" without an error, so isfinite has to turn them away.
    if (first == last || result.ec != std::errc() || result.ptr != last || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

std::string formatFloat(float value) {
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the end must come from result.ptr. The 64 bytes are
    // ample for the shortest form of any float.
    return std::string(buffer, result.ptr);
}

const char* formatBool(bool value) { return value ? "true" : "false"; }

std::string quote(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the test u <
        // 0x20. As unsigned it is 195 and is copied unchanged.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A value with no row in HANDS comes out as "right" and not as an error.
const char* handName(UserSettings::Hand hand) { return nameOf(HANDS, hand, "right"); }
bool handFromName(const std::string& text, UserSettings::Hand& hand) { return valueOf(HANDS, text, hand); }

const char* listeningName(UserSettings::ListeningConfiguration value) {
    return nameOf(LISTENING, value, "none");
}
bool listeningFromName(const std::string& text, UserSettings::ListeningConfiguration& value) {
    return valueOf(LISTENING, text, value);
}

const char* locationModeName(ControlPanelSettings::LocationMode mode) {
    return nameOf(MODES, mode, "none");
}
bool locationModeFromName(const std::string& text, ControlPanelSettings::LocationMode& mode) {
    return valueOf(MODES, text, mode);
}

const char* platformName(TrackerSettings::TrackerPluginPlatform platform) {
    return nameOf(PLATFORMS, platform, "");
}
bool platformFromName(const std::string& text, TrackerSettings::TrackerPluginPlatform& platform) {
    return valueOf(PLATFORMS, text, platform);
}

const char* targetTypeName(TrackerSettings::TrackerTargetType type) {
    return nameOf(TARGET_TYPES, type, "");
}
bool targetTypeFromName(const std::string& text, TrackerSettings::TrackerTargetType& type) {
    return valueOf(TARGET_TYPES, text, type);
}

}  // namespace tool
