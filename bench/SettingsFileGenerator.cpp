/*
 * Builds a settings document in memory with TinyXML and saves it. Control runs from
 * writeSettingsFile to buildSettingsDocument, which empties the document and then calls one helper
 * per section; each helper links its elements under the parent it is given, so the order of the
 * calls is the order in the file. Values derive from constants and loop indices alone, so one
 * shape gives the same document every time. The tracker section is tied together by name: its
 * default targets refer to the names that the first device and its targets receive.
 */
#include "SettingsFileGenerator.h"

#include <cstdio>

#include <tinyxml.h>

namespace tervox {
namespace bench {

namespace {

// Reals in the file's own form: six digits after the point.
void setReal(TiXmlElement* element, const char* name, double value) {
    char text[64];
    // snprintf would cut a longer text rather than overrun the buffer, and the values passed here
    // stay far below 64 characters: 0.063 becomes "0.063000".
    std::snprintf(text, sizeof text, "%f", value);
    element->SetAttribute(name, text);
}

TiXmlElement* append(TiXmlNode* parent, const char* name) {
    // The parent takes ownership of the new element, so the returned pointer is borrowed: callers
    // must not delete it, and it is gone once the document is cleared or destroyed.
    return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
}

// A position and a rotation that are not the defaults, so every value is read and
// written as a real with all its digits.
void appendPose(TiXmlElement* owner, int seed) {
    TiXmlElement* position = append(owner, "Position");
    setReal(position, "x", 0.125 * seed);
    setReal(position, "y", -0.25 * seed);
    setReal(position, "z", 1.5 + 0.001 * seed);
    TiXmlElement* rotation = append(owner, "Rotation");
    static const char* const names[9] = {"m00", "m01", "m02", "m10", "m11",
                                         "m12", "m20", "m21", "m22"};
    // The names run row by row, so i % 4 == 0 picks m00, m11 and m22, the diagonal. The remainder
    // keeps the added part below 0.001 while it still shows in the sixth decimal: seed 1002 adds
    // 0.000002, giving 0.998002 on the diagonal and 0.012002 elsewhere.
    for (int i = 0; i < 9; ++i)
        setReal(rotation, names[i], (i % 4 == 0 ? 0.998 : 0.012) + 0.000001 * (seed % 1000));
}

void appendCalibration(TiXmlElement* hardware) {
    TiXmlElement* calibration = append(hardware, "Calibration");
    // Flags are passed as text because SetAttribute has no form for bool: a bool would be taken as
    // an integer and written as 1 or 0.
    calibration->SetAttribute("auto_recalibrate", "true");
    calibration->SetAttribute("client_pinging", "false");
    append(calibration, "Rate")->SetAttribute("milli_seconds", 250);
    TiXmlElement* stylus = append(calibration, "Stylus");
    stylus->SetAttribute("algorithm", "KALMAN");
    stylus->SetAttribute("exposure", 7);
    stylus->SetAttribute("illumination", 0);
    stylus->SetAttribute("threshold", 200);
    TiXmlElement* glasses = append(calibration, "Glasses");
    glasses->SetAttribute("exposure", 25);
    glasses->SetAttribute("illumination", 15);
    glasses->SetAttribute("threshold", 200);
}

void appendDisplays(TiXmlElement* hardware, const FileShape& shape) {
    TiXmlElement* displays = append(hardware, "Displays");
    displays->SetAttribute("primary_id", 1);
    char name[64];
    for (int i = 0; i < shape.displays; ++i) {
        TiXmlElement* display = append(displays, "Display");
        // Ids count from 1, so the primary_id of 1 set above names the first display; it needs a
        // shape with at least one.
        display->SetAttribute("id", i + 1);
        std::snprintf(name, sizeof name, "Stereo display %d", i + 1);
        display->SetAttribute("name", name);
        TiXmlElement* angle = append(display, "Angle");
        setReal(angle, "x", 30.0);
        setReal(angle, "y", 0.0);
        TiXmlElement* offset = append(display, "Offset");
        setReal(offset, "x", 0.5 * i);
        setReal(offset, "y", 0.0);
        setReal(offset, "z", -0.05);
        TiXmlElement* size = append(display, "Size");
        setReal(size, "width", 0.521);
        setReal(size, "height", 0.293);
    }
}

void appendIdentities(TiXmlElement* hardware, const FileShape& shape) {
    TiXmlElement* identities = append(hardware, "DisplayTervoxEdids");
    char text[64];
    for (int i = 0; i < shape.identities; ++i) {
        TiXmlElement* identity = append(identities, "DisplayTervoxEdid");
        // The remainder holds the number to four digits, so these strings repeat after 10000
        // identities: index 10000 gives TVX0000 again, and only the comment attribute, which uses
        // the full index, tells the two apart.
        std::snprintf(text, sizeof text, "TVX%04d", i % 10000);
        identity->SetAttribute("string", text);
        std::snprintf(text, sizeof text, "Stereo panel, revision %d", i);
        identity->SetAttribute("comment", text);
    }
}

void appendDevice(TiXmlElement* devices, const FileShape& shape, int index) {
    char text[96];
    TiXmlElement* device = append(devices, "Device");
    // appendTracker writes the name of device 0 out as a literal, so a change to this format or
    // its padding must be made there too.
    std::snprintf(text, sizeof text, "TrackerDevice%05d", index);
    device->SetAttribute("name", text);
    appendPose(device, index);
    static const char* const platforms[2] = {"Win32", "Win64"};
    for (int p = 0; p < 2; ++p) {
        TiXmlElement* plugin = append(device, "Plugin");
        plugin->SetAttribute("platform", platforms[p]);
        std::snprintf(text, sizeof text, "TrackerPlugin%s%05d_d.dll", platforms[p], index);
        plugin->SetAttribute("debug_name", text);
        std::snprintf(text, sizeof text, "TrackerPlugin%s%05d.dll", platforms[p], index);
        plugin->SetAttribute("release_name", text);
    }
    static const char* const types[3] = {"HEAD", "PRIMARY", "SECONDARY"};
    for (int t = 0; t < shape.targetsPerDevice; ++t) {
        TiXmlElement* target = append(device, "Target");
        std::snprintf(text, sizeof text, "Target%05d_%d", index, t);
        target->SetAttribute("name", text);
        target->SetAttribute("id", t);
        // The types repeat from HEAD when a device has more than three targets.
        target->SetAttribute("type", types[t % 3]);
        // With three targets per device each target gets a seed of its own: device 2 uses 6, 7 and
        // 8, and device 3 starts at 9. With more targets the seeds overlap those of the next
        // device.
        appendPose(target, index * 3 + t);
    }
}

void appendTracker(TiXmlElement* hardware, const FileShape& shape) {
    TiXmlElement* tracker = append(hardware, "Tracker");
    tracker->SetAttribute("tracking_server_hidden", "false");
    TiXmlElement* defaults = append(tracker, "Default");
    static const char* const types[3] = {"HEAD", "PRIMARY", "SECONDARY"};
    char text[64];
    // These entries point at targets 0 to 2 of device 0, as appendDevice names them, with the
    // types in the same order: Target00000_1 is PRIMARY in both places. They match real records
    // only when the shape has at least one device with three targets.
    for (int t = 0; t < 3; ++t) {
        TiXmlElement* target = append(defaults, "Target");
        target->SetAttribute("type", types[t]);
        std::snprintf(text, sizeof text, "Target00000_%d", t);
        target->SetAttribute("name", text);
        target->SetAttribute("device_name", "TrackerDevice00000");
    }
    TiXmlElement* devices = append(tracker, "Devices");
    for (int i = 0; i < shape.devices; ++i) appendDevice(devices, shape, i);
}

void appendControlPanel(TiXmlElement* root) {
    TiXmlElement* panel = append(append(root, "Software"), "ControlPanel");
    TiXmlElement* size = append(panel, "Size");
    size->SetAttribute("x", 640);
    size->SetAttribute("y", 480);
    TiXmlElement* location = append(panel, "Location");
    location->SetAttribute("mode", "point");
    location->SetAttribute("x", 100);
    location->SetAttribute("y", 80);
}

void appendUser(TiXmlElement* root) {
    TiXmlElement* user = append(root, "User");
    setReal(user, "ipd", 0.063);
    setReal(user, "scale", 1.0);
    user->SetAttribute("hand", "left");
    user->SetAttribute("saw_tlc", "true");
    user->SetAttribute("stylus_led_enabled", "true");
    user->SetAttribute("stylus_motor_enabled", "false");
    TiXmlElement* buttons = append(user, "ButtonMap");
    buttons->SetAttribute("first", 0);
    buttons->SetAttribute("second", 2);
    buttons->SetAttribute("third", 1);
    TiXmlElement* audio = append(user, "Audio");
    audio->SetAttribute("output_device", "Speakers (High Definition Audio Device)");
    audio->SetAttribute("listening", "headphones");
}

}  // namespace

FileShape shapeFor(int size) {
    // TYPICAL has to be caught first, since as an ordinary size 0 would give empty lists. The
    // values follow the field order of FileShape, so size 1000 becomes 1000 devices, 3 targets
    // each, 1000 displays and 1000 identities.
    if (size == TYPICAL) return FileShape{1, 3, 2, 5};
    return FileShape{size, 3, size, size};
}

std::string sizeLabel(int size) {
    return size == TYPICAL ? std::string("typical") : std::to_string(size);
}

void buildSettingsDocument(const FileShape& shape, TiXmlDocument& document) {
    // Deletes the nodes of an earlier use, which would otherwise stay in front of the new ones and
    // leave two Settings elements; pointers into the old tree become invalid.
    document.Clear();
    // Linked before the root because an XML declaration has to stand at the very start of the
    // file.
    document.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
    TiXmlElement* root = append(&document, "Settings");
    root->SetAttribute("version", "1.0.0");
    root->SetAttribute("log_dir", "c:\\Tervox\\logs\\");
    root->SetAttribute("calibration_file", "c:\\Tervox\\calibration");
    TiXmlElement* hardware = append(root, "Hardware");
    appendCalibration(hardware);
    appendDisplays(hardware, shape);
    appendIdentities(hardware, shape);
    appendTracker(hardware, shape);
    appendControlPanel(root);
    appendUser(root);
}

bool writeSettingsFile(const FileShape& shape, const std::string& path) {
    // Owns the whole tree and frees it on return, whether or not the save succeeds.
    TiXmlDocument document;
    buildSettingsDocument(shape, document);
    return document.SaveFile(path);
}

}  // namespace bench
}  // namespace tervox
