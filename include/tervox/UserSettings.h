// UserSettings: the section of the settings document that holds one user's preferences:
// the inter-pupillary distance, the preferred hand, the default world scale, whether the
// TLC was seen, the stylus LED and motor switches, a map of three buttons and the audio
// set-up (listening configuration and output device). It reads and writes the subtree
// "Settings"/"User" of the shared document.
//
// Threading: a section, and every object sharing its document, is used by one thread at a
// time; callers serialise access.
#ifndef TERVOX_USERSETTINGS_H
#define TERVOX_USERSETTINGS_H

#include <array>
#include <string>

#include <tervox/Export.h>
#include <tervox/SettingsBase.h>

namespace tervox {
namespace internal {

class TERVOX_SETTINGS_EXPORT UserSettings : public SettingsBase {
public:
    static constexpr float DEFAULT_IPD = 0.06f;
    static constexpr float DEFAULT_WORLD_SCALE = 1.0f;
    // The number of entries of the button map.
    static constexpr unsigned int MAX_NUM_BUTTONS = 3;

    // The preferred hand. Any value may be stored; every value but HAND_LEFT is written
    // as "right".
    enum Hand : int {
        HAND_LEFT = 0,   // "left"
        HAND_RIGHT = 1,  // "right"
    };

    // The audio set-up. Any value may be stored; values outside the enumeration are
    // written as "none".
    enum ListeningConfiguration : int {
        LISTENING_CONFIGURATION_NONE = 0,        // "none"
        LISTENING_CONFIGURATION_HEADPHONES = 1,  // "headphones"
        LISTENING_CONFIGURATION_SPEAKERS = 2,    // "speakers"
    };

    // Not dirty, over `document` (may be null; never owned): IPD DEFAULT_IPD, hand right,
    // world scale DEFAULT_WORLD_SCALE, TLC not seen, stylus LED and motor enabled, button
    // map 0, 1, 2, listening configuration none, empty output device. Reads nothing.
    explicit UserSettings(TiXmlDocument* document);

    // Copy every value, the dirty flag and the document pointer: the copy shares the
    // document and holds its own output device text.
    UserSettings(const UserSettings&) = default;
    UserSettings& operator=(const UserSettings&) = default;

    // Leaves the document alone.
    ~UserSettings() override;

    // The setters of the IPD, the hand, the world scale, the button map and the output
    // device store any value and mark the section dirty on every call, also when nothing
    // changes. The setters of the three switches and of the listening configuration mark
    // it dirty only when the stored value changes.

    float getIpd() const { return ipd; }
    void setIpd(float value);

    Hand getHand() const { return hand; }
    void setHand(Hand value);

    float getDefaultWorldScale() const { return defaultWorldScale; }
    void setDefaultWorldScale(float value);

    bool hasSeenTlc() const { return seenTlc; }
    void setSeenTlc(bool value);

    bool isStylusLedEnabled() const { return stylusLedEnabled; }
    void setStylusLedEnabled(bool value);

    bool isStylusMotorEnabled() const { return stylusMotorEnabled; }
    void setStylusMotorEnabled(bool value);

    // Copies the three entries into `out`.
    void getButtonMap(int (&out)[MAX_NUM_BUTTONS]) const;
    // Copies three integers from `values` into the map. A null pointer changes nothing,
    // the dirty flag included.
    void setButtonMap(const int* const values);

    // The stored text, never null; owned by the section, valid until the text next
    // changes or the section is destroyed.
    const char* getAudioOutputDevice() const { return audioOutputDevice.c_str(); }
    // Stores a copy of `device`, without the control characters the file cannot hold (all
    // but tab, line feed and carriage return; also U+FFFE, U+FFFF). A null pointer changes
    // nothing, the dirty flag included.
    void setAudioOutputDevice(const char* device);

    ListeningConfiguration getListeningConfiguration() const { return listeningConfiguration; }
    void setListeningConfiguration(ListeningConfiguration value);

    // Reads "Settings"/"User" and clears the dirty flag. A missing or unreadable "ipd" or
    // "scale", a missing "ButtonMap" or entry of it, a missing "Audio" and a missing
    // "output_device" keep the value held before. The three switches read as false when
    // their attribute is missing. "hand" reads as HAND_LEFT only for "left" in any letter
    // case, otherwise (missing included) as HAND_RIGHT; "listening" of "Audio" reads
    // "none", "headphones" or "speakers" in any letter case, otherwise (missing included)
    // LISTENING_CONFIGURATION_NONE. False, with nothing changed, when the element is not
    // in the document (or there is no document).
    bool load() override;

    // Writes "User" ("ipd", "scale", "hand", "saw_tlc", "stylus_led_enabled",
    // "stylus_motor_enabled"), then "ButtonMap" ("first", "second", "third") and "Audio"
    // ("output_device", "listening") below it, creating what is missing (existing
    // attributes keep their place, nothing is removed), and then the whole document to its
    // file. Floats are written with six decimals, so magnitudes below half a millionth
    // are stored as 0. True, and the dirty flag cleared, when the file was written. False
    // without a document, and when the write fails (the document then holds the new
    // values and the flag stays).
    bool save() override;

    // Does nothing; always false.
    bool loadFromDefault() { return false; }

    // The texts of the file for the hand and the listening configuration, as load reads
    // and save writes them. The texts returned are constants of the library.
    // "left" for HAND_LEFT, "right" for every other value.
    static const char* convertHandToString(Hand value);
    // HAND_LEFT for "left" in any letter case; HAND_RIGHT for any other text and null.
    static Hand convertStringToHand(const char* text);
    // "headphones", "speakers", or "none" for every other value.
    static const char* convertListeningConfigurationToString(ListeningConfiguration value);
    // The value of "speakers" or "headphones" in any letter case; none otherwise.
    static ListeningConfiguration convertStringToListeningConfiguration(const char* text);

private:
    // Writes the section's values into `target` (getting or creating its element); the
    // first half of save(), which then writes the file.
    void writeInto(TiXmlDocument* target) const;

    float ipd;
    Hand hand;
    float defaultWorldScale;
    bool seenTlc;
    bool stylusLedEnabled;
    bool stylusMotorEnabled;
    ListeningConfiguration listeningConfiguration;
    std::string audioOutputDevice;
    std::array<int, MAX_NUM_BUTTONS> buttonMap;
};

}  // namespace internal
}  // namespace tervox

#endif
