/*
 * Turns the display and tracker records of the settings into shapes in room coordinates. Each
 * record is read by key, its values are checked, and only then is its geometry worked out, so
 * broken numbers never enter the calculations. A target is placed through its device's pose, which
 * therefore has to be read first. Whatever is rejected on the way adds its lines to the scene's
 * one leftOut list, while the counts of the file include rejected records too.
 */
#include "drawing/Drawing.h"

#include <cmath>

#include <tervox/SettingsKeys.h>

#include "drawing/Svg.h"

namespace tool {

using tervox::internal::SettingsKeys;

namespace {

const double DEGREES = 3.14159265358979323846 / 180;

// The attribute names of a vector and of a rotation, row by row, as the file has them.
const char* const VECTOR_NAMES[3] = {"x", "y", "z"};
const char* const ROTATION_NAMES[9] = {"m00", "m01", "m02", "m10", "m11", "m12", "m20", "m21", "m22"};

Point3 plus(const Point3& a, const Point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point3 times(const Point3& a, double k) { return {a.x * k, a.y * k, a.z * k}; }

// Why `value` cannot be drawn, or null when it can.
const char* whyNotDrawn(double value) {
    // NaN needs its own test: it compares false with everything, so the range test below would let
    // it through. The limit itself is still drawn: 1000 passes, -1000.5 does not.
    if (std::isnan(value)) return "is not a number";
    if (std::isinf(value)) return "is infinite";
    if (std::fabs(value) > LARGEST_DRAWN_VALUE) return "lies beyond \u00b11000";
    return nullptr;
}

// Collects the values of one record that cannot be drawn, under the record's name.
class Checker {
public:
    Checker(std::vector<std::string>& leftOut, std::string record) : leftOut_(leftOut), record_(std::move(record)) {}
    // Checking goes on after a bad value, so a record with two of them gets two lines; once false,
    // ok_ stays false.
    void check(const std::string& name, double value) {
        const char* why = whyNotDrawn(value);
        if (!why) return;
        leftOut_.push_back(record_ + ": " + name + " " + shortNumber(value) + " " + why);
        ok_ = false;
    }
    void checkAll(const std::string& name, const char* const* parts, const float* values, int count) {
        for (int i = 0; i < count; ++i) check(name + "." + parts[i], values[i]);
    }
    bool ok() const { return ok_; }

private:
    std::vector<std::string>& leftOut_;
    std::string record_;
    bool ok_ = true;
};

std::string recordName(const std::string& key, const std::string& name) {
    return name.empty() ? key : key + " \"" + name + "\"";
}

std::string labelOf(const std::string& name, const std::string& otherwise) {
    return name.empty() ? otherwise : name;
}

// The display's own axes in the room: tilted about x by angle x, then turned about y by
// angle y (right-handed rotations, degrees).
void displayAxes(const float angle[2], Point3& across, Point3& up, Point3& facing) {
    // Each axis is the display's own unit vector after the tilt and then the turn. With angles 0
    // and 90, across becomes (0, 0, -1), up stays (0, 1, 0) and facing becomes (1, 0, 0).
    const double cx = std::cos(angle[0] * DEGREES), sx = std::sin(angle[0] * DEGREES);
    const double cy = std::cos(angle[1] * DEGREES), sy = std::sin(angle[1] * DEGREES);
    across = {cy, 0, -sy};
    up = {sy * sx, cx, cy * sx};
    facing = {sy * cx, -sx, cy * cx};
}

// The values of one record of a list, read by their keys: "display.display[1]" and
// "offset" give "display.display[1].offset". A value that cannot be read stays as it was.
class Record {
public:
    Record(SettingsKeys& keys, std::string key) : keys_(keys), key_(std::move(key)) {}
    const std::string& key() const { return key_; }
    std::string text(const char* field) const {
        std::string value;
        keys_.get((key_ + "." + field).c_str(), value);
        return value;
    }
    // An unreadable number comes back as 0, which the caller cannot tell from a stored 0.
    int number(const char* field) const {
        int value = 0;
        keys_.getInt((key_ + "." + field).c_str(), value);
        return value;
    }
    // `values` must hold `count` floats, already set to the defaults wanted for a field that
    // cannot be read.
    void floats(const char* field, float* values, unsigned int count) const {
        keys_.getFloats((key_ + "." + field).c_str(), values, count);
    }

private:
    SettingsKeys& keys_;
    std::string key_;
};

void addDisplay(Scene& scene, const Record& display, bool primary) {
    const std::string name = display.text("name");
    float angle[2] = {0, 0}, offset[3] = {0, 0, 0}, width = 0, height = 0;
    display.floats("angle", angle, 2);
    display.floats("offset", offset, 3);
    display.floats("size.width", &width, 1);
    display.floats("size.height", &height, 1);
    Checker checker(scene.leftOut, recordName(display.key(), name) + (primary ? " (the primary display)" : ""));
    const char* const angleParts[2] = {"x", "y"};
    checker.checkAll("angle", angleParts, angle, 2);
    checker.checkAll("offset", VECTOR_NAMES, offset, 3);
    checker.check("size.width", width);
    checker.check("size.height", height);
    // A rejected display gets no shape, yet buildScene has already counted it and may have taken
    // it as the primary one.
    if (!checker.ok()) return;

    DisplayShape shape;
    shape.id = display.number("id");
    shape.label = labelOf(name, "display id " + std::to_string(shape.id));
    shape.primary = primary;
    shape.centre = {offset[0], offset[1], offset[2]};
    Point3 across, up;
    displayAxes(angle, across, up, shape.facing);
    // Corners are reached from the centre by half the size each way. A display 2 wide and 1 high
    // at (0, 1, 0), without angles, gets (-1, 0.5, 0), (1, 0.5, 0), (1, 1.5, 0) and (-1, 1.5, 0).
    // The signs run around the rectangle; another order would make the outline cross itself.
    const Point3 halfAcross = times(across, width / 2.0), halfUp = times(up, height / 2.0);
    const double signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i)
        shape.corners[i] = plus(shape.centre, plus(times(halfAcross, signs[i][0]), times(halfUp, signs[i][1])));
    scene.displays.push_back(shape);
}

// The pose of a device or target, as read from the record, or false when a value of it
// cannot be drawn.
bool readPose(const Record& record, Checker& checker, Pose& pose) {
    float position[3] = {0, 0, 0};
    // Starts as the identity, so a record whose rotation cannot be read keeps the axes of its
    // surroundings; zeros would give axes of no length.
    float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    record.floats("position", position, 3);
    record.floats("rotation", rotation, 9);
    checker.checkAll("position", VECTOR_NAMES, position, 3);
    for (int i = 0; i < 9; ++i) checker.check(std::string("rotation.") + ROTATION_NAMES[i], rotation[i]);
    if (!checker.ok()) return false;
    pose.position = {position[0], position[1], position[2]};
    // The nine values lie row by row, so a column is every third one: axis 1 takes entries 1, 4
    // and 7, that is m01, m11 and m21.
    for (int column = 0; column < 3; ++column)
        pose.axes[column] = {rotation[column], rotation[3 + column], rotation[6 + column]};
    return true;
}

// `inner` taken in the frame of `outer`: outer's rotation and position applied to it.
Pose compose(const Pose& outer, const Pose& inner) {
    auto apply = [&outer](const Point3& p) {
        return plus(plus(times(outer.axes[0], p.x), times(outer.axes[1], p.y)), times(outer.axes[2], p.z));
    };
    Pose result;
    // Only the position is shifted by outer's position; axes are directions and are just rotated.
    // With outer at (1, 0, 0) and turned 90 degrees about y, an inner position (0, 0, 2) rotates
    // to (2, 0, 0) and ends at (3, 0, 0).
    result.position = plus(outer.position, apply(inner.position));
    for (int i = 0; i < 3; ++i) result.axes[i] = apply(inner.axes[i]);
    return result;
}

void addTarget(DeviceShape& device, const Record& target, std::vector<std::string>& leftOut) {
    const std::string name = target.text("name");
    Checker checker(leftOut, recordName(target.key(), name));
    Pose own;
    if (!readPose(target, checker, own)) return;
    TargetShape shape;
    shape.label = labelOf(name, "target id " + std::to_string(target.number("id")));
    shape.pose = compose(device.pose, own);
    // Values that pass one by one can still add up too far: a device at x 900 with an unturned
    // target at x 200 puts the target at 1100. The first such coordinate drops the target, with
    // one line.
    const Point3& p = shape.pose.position;
    for (const double value : {p.x, p.y, p.z})
        if (whyNotDrawn(value)) {
            leftOut.push_back(recordName(target.key(), name) + ": its position in the room lies beyond \u00b11000");
            return;
        }
    device.targets.push_back(shape);
}

void addDevice(Scene& scene, SettingsKeys& keys, const Record& device, unsigned int index) {
    const std::string name = device.text("name");
    unsigned int targets = 0;
    keys.getRecordCount((device.key() + ".target").c_str(), targets);
    // Counted before the device is checked, so the targets of a rejected device stay in the total.
    scene.targetsInFile += targets;
    Checker checker(scene.leftOut, recordName(device.key(), name));
    DeviceShape shape;
    if (!readPose(device, checker, shape.pose)) {
        // One line covers all the targets: without the device's pose they have no place in the
        // room, and they are not read.
        if (targets > 0) scene.leftOut.push_back(recordName(device.key(), name) + ": its targets, placed by the device");
        return;
    }
    shape.label = labelOf(name, "device " + std::to_string(index));
    for (unsigned int t = 0; t < targets; ++t)
        addTarget(shape, Record(keys, device.key() + ".target[" + std::to_string(t) + "]"), scene.leftOut);
    scene.devices.push_back(shape);
}

}  // namespace

Scene buildScene(Settings& settings, const std::string& file) {
    SettingsKeys keys(settings);
    Scene scene;
    scene.file = file;
    keys.getInt("display.primary_id", scene.primaryId);
    keys.getRecordCount("display.display", scene.displaysInFile);
    // The primary display is the first with the primary id, as the library finds it.
    for (unsigned int i = 0; i < scene.displaysInFile; ++i) {
        const Record display(keys, "display.display[" + std::to_string(i) + "]");
        // Only the first match counts; a later display with the same id is drawn as an ordinary
        // one. An unreadable id reads as 0 and so matches a primary id of 0.
        const bool primary = !scene.primaryFound && display.number("id") == scene.primaryId;
        scene.primaryFound = scene.primaryFound || primary;
        addDisplay(scene, display, primary);
    }
    keys.getRecordCount("tracker.device", scene.devicesInFile);
    for (unsigned int i = 0; i < scene.devicesInFile; ++i)
        addDevice(scene, keys, Record(keys, "tracker.device[" + std::to_string(i) + "]"), i);
    return scene;
}

}  // namespace tool
