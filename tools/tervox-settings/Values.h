// Text forms of the values the tool reads from its command line and prints: strict
// parsers for what a person types, the shortest exact form of floats, and the names of
// the enumerations as the file writes them.
#ifndef TERVOX_TOOL_VALUES_H
#define TERVOX_TOOL_VALUES_H

#include <string>

#include <tervox/ControlPanelSettings.h>
#include <tervox/TrackerSettings.h>
#include <tervox/UserSettings.h>

namespace tool {

using tervox::internal::ControlPanelSettings;
using tervox::internal::TrackerSettings;
using tervox::internal::UserSettings;

// The attribute names of the file's vectors ("x", "y", "z") and of a rotation, row by row
// ("m00" ... "m22").
extern const char* const VECTOR_NAMES[3];
extern const char* const ROTATION_NAMES[9];

// `text` with the letters A to Z in small letters.
std::string lowerCase(std::string text);

// Whole-text parsers: true when `text` is, as a whole, a value of the kind (no blanks,
// nothing after it); `value` is untouched otherwise.
bool parseBool(const std::string& text, bool& value);    // true/false, yes/no, on/off, 1/0
bool parseInt(const std::string& text, int& value);      // decimal, optional minus sign
bool parseFloat(const std::string& text, float& value);  // finite, fixed or exponent form

// The shortest text that reads back as the same float ("0.06", "1", "-2.5").
std::string formatFloat(float value);
const char* formatBool(bool value);

// A text in double quotes with JSON escapes, for human output where blanks matter.
std::string quote(const std::string& text);

// Enumeration names. The to-text functions give the file's text for every value the
// library can hold ("none" for the location mode -1, "" for the tracker's -1); the
// from-text functions accept exactly those texts and say whether they did.
const char* handName(UserSettings::Hand hand);
bool handFromName(const std::string& text, UserSettings::Hand& hand);
const char* listeningName(UserSettings::ListeningConfiguration value);
bool listeningFromName(const std::string& text, UserSettings::ListeningConfiguration& value);
const char* locationModeName(ControlPanelSettings::LocationMode mode);
bool locationModeFromName(const std::string& text, ControlPanelSettings::LocationMode& mode);
const char* platformName(TrackerSettings::TrackerPluginPlatform platform);
bool platformFromName(const std::string& text, TrackerSettings::TrackerPluginPlatform& platform);
const char* targetTypeName(TrackerSettings::TrackerTargetType type);
bool targetTypeFromName(const std::string& text, TrackerSettings::TrackerTargetType& type);

}  // namespace tool

#endif
