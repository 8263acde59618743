/*
 * Keeps one user's settings in memory and carries them to and from the "User" element of the
 * settings document. The constructor supplies defaults, load reads the file's values over them,
 * and the setters change single values and mark the object dirty. Saving goes through saveSection,
 * which is given writeInto to put all the values into a document. The dirty flag links these
 * steps: setters raise it, and a successful load or save clears it. Enumerations pass through text
 * tables that serve both reading and writing.
 */
#include <tervox/UserSettings.h>

#include <tinyxml.h>

#include <tervox/TiXmlUtil.h>

#include "sections/SectionUtil.h"
#include "util/ElementReader.h"
#include "util/ValueText.h"
#include "util/XmlText.h"

namespace tervox {
namespace internal {

namespace {

// The section's element, from the document down.
const std::initializer_list<const char*> USER_PATH = {"Settings", "User"};

// Reading ignores case, so "LEFT" gives HAND_LEFT, but writing uses the spelling here and the file
// then says "left".
const section::EnumText<UserSettings::Hand> HAND_TEXTS[] = {
    {UserSettings::HAND_LEFT, "left"},
    {UserSettings::HAND_RIGHT, "right"},
};

const section::EnumText<UserSettings::ListeningConfiguration> LISTENING_TEXTS[] = {
    {UserSettings::LISTENING_CONFIGURATION_NONE, "none"},
    {UserSettings::LISTENING_CONFIGURATION_HEADPHONES, "headphones"},
    {UserSettings::LISTENING_CONFIGURATION_SPEAKERS, "speakers"},
};

// The attributes of "ButtonMap", entry by entry.
const char* const BUTTON_NAMES[UserSettings::MAX_NUM_BUTTONS] = {"first", "second", "third"};

}  // namespace

// Defined here as well, so that the shared library holds (and on Windows exports) the
// constants that a host may take the address of.
constexpr float UserSettings::DEFAULT_IPD;
constexpr float UserSettings::DEFAULT_WORLD_SCALE;
constexpr unsigned int UserSettings::MAX_NUM_BUTTONS;

// These defaults matter beyond construction: where load finds no "ButtonMap" or "Audio" element,
// the values set here or by the host stay in force.
UserSettings::UserSettings(TiXmlDocument* document)
    : SettingsBase(document),
      ipd(DEFAULT_IPD),
      hand(HAND_RIGHT),
      defaultWorldScale(DEFAULT_WORLD_SCALE),
      seenTlc(false),
      stylusLedEnabled(true),
      stylusMotorEnabled(true),
      listeningConfiguration(LISTENING_CONFIGURATION_NONE),
      audioOutputDevice(),
      buttonMap{{0, 1, 2}} {}

UserSettings::~UserSettings() = default;

// Marks the settings dirty even when the value is the same, unlike the setters below that compare
// first. The value is stored without a range check.
void UserSettings::setIpd(float value) {
    ipd = value;
    dirty = true;
}

void UserSettings::setHand(Hand value) {
    hand = value;
    dirty = true;
}

void UserSettings::setDefaultWorldScale(float value) {
    defaultWorldScale = value;
    dirty = true;
}

void UserSettings::setSeenTlc(bool value) {
    // An unchanged value returns early, so repeating a setting does not leave the object looking
    // unsaved.
    if (seenTlc == value) return;
    seenTlc = value;
    dirty = true;
}

void UserSettings::setStylusLedEnabled(bool value) {
    if (stylusLedEnabled == value) return;
    stylusLedEnabled = value;
    dirty = true;
}

void UserSettings::setStylusMotorEnabled(bool value) {
    if (stylusMotorEnabled == value) return;
    stylusMotorEnabled = value;
    dirty = true;
}

// Taking the array by reference lets the compiler check its length, which the plain pointer of
// setButtonMap does not.
void UserSettings::getButtonMap(int (&out)[MAX_NUM_BUTTONS]) const {
    for (unsigned int i = 0; i < MAX_NUM_BUTTONS; ++i) out[i] = buttonMap[i];
}

// The caller must supply MAX_NUM_BUTTONS integers. They are copied, so the array may go away
// afterwards, and null changes nothing.
void UserSettings::setButtonMap(const int* const values) {
    if (!values) return;
    for (unsigned int i = 0; i < MAX_NUM_BUTTONS; ++i) buttonMap[i] = values[i];
    dirty = true;
}

void UserSettings::setAudioOutputDevice(const char* device) {
    if (!device) return;
    // Text from the host is passed through xmlText before it is kept; load stores the device name
    // directly, as that text already comes from the document.
    audioOutputDevice = xmlText(device);
    dirty = true;
}

void UserSettings::setListeningConfiguration(ListeningConfiguration value) {
    if (listeningConfiguration == value) return;
    listeningConfiguration = value;
    dirty = true;
}

const char* UserSettings::convertHandToString(Hand value) {
    // The fallback matches the one in convertStringToHand, so a value outside the table is written
    // as "right" and read back as HAND_RIGHT.
    return section::enumToText(HAND_TEXTS, value, "right");
}

UserSettings::Hand UserSettings::convertStringToHand(const char* text) {
    return section::textToEnum(HAND_TEXTS, text, section::TextCase::IGNORE_CASE, HAND_RIGHT);
}

const char* UserSettings::convertListeningConfigurationToString(ListeningConfiguration value) {
    return section::enumToText(LISTENING_TEXTS, value, "none");
}

UserSettings::ListeningConfiguration UserSettings::convertStringToListeningConfiguration(
    const char* text) {
    // Text that matches no entry counts as no listening configuration, the same default the
    // constructor uses.
    return section::textToEnum(LISTENING_TEXTS, text, section::TextCase::IGNORE_CASE,
                               LISTENING_CONFIGURATION_NONE);
}

bool UserSettings::load() {
    section::noteLoaded(document, TYPE_USER, this);
    TiXmlElement* user = section::findElement(document, USER_PATH);
    // Leaves before any field is assigned, so a document without the section keeps the current
    // settings and the dirty flag.
    if (!user) return section::noSection(lastError, "Settings/User");

    // In the order the file holds them.
    AttributeReader attributes(user);
    readFloat(attributes.text("ipd"), ipd);
    readFloat(attributes.text("scale"), defaultWorldScale);
    // Assigned in every case: an unknown text resets the hand to HAND_RIGHT and does not keep the
    // earlier value.
    hand = convertStringToHand(attributes.text("hand"));
    readBool(attributes.text("saw_tlc"), seenTlc);
    readBool(attributes.text("stylus_led_enabled"), stylusLedEnabled);
    readBool(attributes.text("stylus_motor_enabled"), stylusMotorEnabled);

    ChildReader children(user);
    if (const TiXmlElement* buttons = children.element("ButtonMap")) {
        AttributeReader entries(buttons);
        for (unsigned int i = 0; i < MAX_NUM_BUTTONS; ++i) readInt(entries.text(BUTTON_NAMES[i]), buttonMap[i]);
    }
    if (const TiXmlElement* audio = children.element("Audio")) {
        AttributeReader values(audio);
        if (const char* device = values.text("output_device")) audioOutputDevice = device;
        // Once there is an "Audio" element, its "listening" text replaces the configuration even
        // if it is unknown, while the device name is replaced only when the attribute is present.
        listeningConfiguration = convertStringToListeningConfiguration(values.text("listening"));
    }

    lastError.clear();
    dirty = false;
    return true;
}

void UserSettings::writeInto(TiXmlDocument* target) const {
    TiXmlElement* user = section::getOrCreateElement(target, USER_PATH);

    section::setFloatAttribute(user, "ipd", ipd);
    section::setFloatAttribute(user, "scale", defaultWorldScale);
    user->SetAttribute("hand", convertHandToString(hand));
    TiXmlUtil::setAttribute(user, "saw_tlc", seenTlc);
    TiXmlUtil::setAttribute(user, "stylus_led_enabled", stylusLedEnabled);
    TiXmlUtil::setAttribute(user, "stylus_motor_enabled", stylusMotorEnabled);

    TiXmlElement* buttons = TiXmlUtil::getChildElement(user, "ButtonMap", true);
    // Entry i goes under BUTTON_NAMES[i], the same pairing load uses. The default map gives first
    // 0, second 1 and third 2.
    for (unsigned int i = 0; i < MAX_NUM_BUTTONS; ++i)
        buttons->SetAttribute(BUTTON_NAMES[i], buttonMap[i]);

    TiXmlElement* audio = TiXmlUtil::getChildElement(user, "Audio", true);
    audio->SetAttribute("output_device", audioOutputDevice.c_str());
    audio->SetAttribute("listening", convertListeningConfigurationToString(listeningConfiguration));
}

bool UserSettings::save() {
    // A failed save returns with dirty still set, so the changes are not taken for saved ones.
    if (!section::saveSection(*this, TYPE_USER, USER_PATH, &UserSettings::writeInto, document, lastError))
        return false;
    dirty = false;
    return true;
}

}  // namespace internal
}  // namespace tervox
