// The user section: "Settings"/"User" with "ButtonMap" and "Audio". The IPD is in
// metres, as the files of the system hold it.
#include "keys/KeyTable.h"

namespace tervox {
namespace internal {
namespace keys {

namespace {

using User = UserSettings;

// Adults' interpupillary distances lie between about 54 and 74 mm, children's from
// about 40 mm; an IPD typed in millimetres (64) is far outside.
const double MIN_IPD = 0.04;
// In metres like the key itself: 64 mm is 0.064 and lies inside the range, while 64 lies outside.
const double MAX_IPD = 0.08;
// A world scale is a factor: a hundredth to a hundredfold.
const double MIN_SCALE = 0.01;
const double MAX_SCALE = 100;

// An entry's position is its index in the button map, and its text is both the end of the key and
// the attribute's name in the file. If MAX_NUM_BUTTONS grew without a new text here, the remaining
// entries would be null pointers, which must not be made into strings.
const char* const BUTTONS[User::MAX_NUM_BUTTONS] = {"first", "second", "third"};

// The settings hand out the map only as a whole, so the getter copies it and picks one entry.
// BUTTON is a template parameter because the function is passed to the key table without any
// argument that could tell the button.
template <unsigned int BUTTON>
void getButton(const User& s, Value& v) {
    int map[User::MAX_NUM_BUTTONS];
    s.getButtonMap(map);
    v = Value::ofInt(map[BUTTON]);
}

// Reads the whole map, changes one entry and writes it all back, so that the other entries keep
// their values. With BUTTON 1, a map of 0, 1, 2 and the value 0, the map written is 0, 0, 2.
template <unsigned int BUTTON>
bool setButton(User& s, const Value& v, std::string&) {
    int map[User::MAX_NUM_BUTTONS];
    s.getButtonMap(map);
    map[BUTTON] = v.integer;
    s.setButtonMap(map);
    return true;
}

// Ties one entry's key, file attribute, getter and setter to the same index. The plausible values
// run from 0 to one less than MAX_NUM_BUTTONS; the setter itself does not compare the value with
// them.
template <unsigned int BUTTON>
void addButtonKey(Builder& keys) {
    keys.add<User>(intKey(std::string("user.buttonmap.") + BUTTONS[BUTTON],
                          std::string("The ") + BUTTONS[BUTTON] + " entry of the button map")
                       .plausible(0, User::MAX_NUM_BUTTONS - 1)
                       .in("Settings/User/ButtonMap", BUTTONS[BUTTON]),
                   getButton<BUTTON>, setButton<BUTTON>);
}

// Builds a choice key whose texts come from the library's own converter, so the choices are
// spelled as that converter spells them. Only the values passed in become choices: a new enum
// value has to be added to the list at the call.
template <typename Enum>
KeyDefinition enumKey(const std::string& key, const std::string& about, std::initializer_list<Enum> values,
             const char* (*toText)(Enum)) {
    std::vector<std::string> names;
    for (const Enum value : values) names.push_back(toText(value));
    KeyDefinition definition = choiceKey(key, about, names);
    // The file uses the same texts as the key, in the same order, but there their letter case does
    // not matter.
    definition.fileTexts = names;
    definition.fileTextsIgnoreCase = true;
    return definition;
}

// The path for attributes of the "User" element itself; the button map and audio keys spell out
// the paths of their own elements.
const char* const USER = "Settings/User";

// The attributes of "User": the user's measures, hand and switches.
void addUserAttributeKeys(Builder& keys) {
    // The unit is part of the key's definition and nothing is converted on the way: the number set
    // is the number stored, in metres.
    keys.add<User>(floatKey("user.ipd", "The user's interpupillary distance")
                       .unitIs("m").plausible(MIN_IPD, MAX_IPD).in(USER, "ipd"),
                   [](const User& s, Value& v) { v = Value::ofFloat(s.getIpd()); },
                   [](User& s, const Value& v, std::string&) { s.setIpd(v.real()); return true; });
    keys.add<User>(floatKey("user.scale", "The default world scale, a factor")
                       .plausible(MIN_SCALE, MAX_SCALE).in(USER, "scale"),
                   [](const User& s, Value& v) { v = Value::ofFloat(s.getDefaultWorldScale()); },
                   [](User& s, const Value& v, std::string&) { s.setDefaultWorldScale(v.real()); return true; });
    // The getter uses the same converter that made the choices, so what it returns is spelled like
    // one of them.
    keys.add<User>(enumKey<User::Hand>("user.hand", "The user's preferred hand", {User::HAND_LEFT, User::HAND_RIGHT},
                                       User::convertHandToString)
                       .in(USER, "hand"),
                   [](const User& s, Value& v) { v = Value::ofChoice(User::convertHandToString(s.getHand())); },
                   [](User& s, const Value& v, std::string&) {
                       // The value arrives as text, so it is turned back into the enum before it
                       // is stored.
                       s.setHand(User::convertStringToHand(v.text.c_str()));
                       return true;
                   });
    keys.add<User>(boolKey("user.saw_tlc", "Whether the user has seen the TLC").in(USER, "saw_tlc"),
                   [](const User& s, Value& v) { v = Value::ofBool(s.hasSeenTlc()); },
                   [](User& s, const Value& v, std::string&) { s.setSeenTlc(v.flag); return true; });
    keys.add<User>(boolKey("user.stylus_led_enabled",
                           "Whether the stylus LED is on")
                       .in(USER, "stylus_led_enabled"),
                   [](const User& s, Value& v) { v = Value::ofBool(s.isStylusLedEnabled()); },
                   [](User& s, const Value& v, std::string&) { s.setStylusLedEnabled(v.flag); return true; });
    keys.add<User>(boolKey("user.stylus_motor_enabled",
                           "Whether the stylus motor is on")
                       .in(USER, "stylus_motor_enabled"),
                   [](const User& s, Value& v) { v = Value::ofBool(s.isStylusMotorEnabled()); },
                   [](User& s, const Value& v, std::string&) { s.setStylusMotorEnabled(v.flag); return true; });
}

// "User"/"Audio".
void addAudioKeys(Builder& keys) {
    keys.add<User>(textKey("user.audio.output_device", "The audio output device")
                       .in("Settings/User/Audio", "output_device"),
                   [](const User& s, Value& v) { v = Value::ofText(s.getAudioOutputDevice()); },
                   [](User& s, const Value& v, std::string&) { s.setAudioOutputDevice(v.text.c_str()); return true; });
    // Not listening through any device is a value of the enum with a text of its own here, so it
    // is listed like the other two and needs no special word, unlike the tracker's targets without
    // a type.
    keys.add<User>(enumKey<User::ListeningConfiguration>(
                       "user.audio.listening", "How the user listens",
                       {User::LISTENING_CONFIGURATION_NONE, User::LISTENING_CONFIGURATION_HEADPHONES,
                        User::LISTENING_CONFIGURATION_SPEAKERS},
                       User::convertListeningConfigurationToString)
                       .in("Settings/User/Audio", "listening"),
                   [](const User& s, Value& v) {
                       v = Value::ofChoice(User::convertListeningConfigurationToString(s.getListeningConfiguration()));
                   },
                   [](User& s, const Value& v, std::string&) {
                       s.setListeningConfiguration(User::convertStringToListeningConfiguration(v.text.c_str()));
                       return true;
                   });
}

}  // namespace

// Chooses the user part first, since the keys that follow are all read from and written to
// UserSettings. There are no lists in this section, so nothing has to be opened or closed.
void addUserKeys(Builder& keys) {
    keys.part(SettingsBase::TYPE_USER);
    addUserAttributeKeys(keys);
    // One call for each text in BUTTONS, as the index must be a compile-time constant; a further
    // button needs a further call.
    addButtonKey<0>(keys);
    addButtonKey<1>(keys);
    addButtonKey<2>(keys);
    addAudioKeys(keys);
}

}  // namespace keys
}  // namespace internal
}  // namespace tervox
