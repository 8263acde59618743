// The set-up of the displays and tracker devices as the settings place them, in room
// coordinates, ready to be drawn: each display as the rectangle its offset, angle and
// size give, each device and target at its position with its axes. The file gives no
// units and no frame; the drawing assumes the convention stated in CONVENTION below.
#ifndef TERVOX_TOOL_DRAWING_H
#define TERVOX_TOOL_DRAWING_H

#include <string>
#include <vector>

#include <tervox/Settings.h>

namespace tool {

using tervox::internal::Settings;

// Room coordinates, in metres: x to the right, y up, z toward the person in front of the
// displays (right-handed).
struct Point3 {
    double x = 0, y = 0, z = 0;
};

// A position and the three axes of a rotation: axes[i] is column i of the rotation,
// where the rotation takes the record's own axis i (one unit long).
struct Pose {
    Point3 position;
    Point3 axes[3];
};

struct DisplayShape {
    std::string label;  // the name, or "display id N" for a display without a name
    int id = 0;
    bool primary = false;
    Point3 centre;
    Point3 corners[4];  // around the rectangle: bottom left, bottom right, top right, top left
    Point3 facing;      // one unit along the way the screen faces (its own +z)
};

struct TargetShape {
    std::string label;
    Pose pose;  // in room coordinates: the device's pose, then the target's
};

struct DeviceShape {
    std::string label;
    Pose pose;
    std::vector<TargetShape> targets;
};

struct Scene {
    std::string file;  // the settings file drawn ("" for the library's defaults)
    int primaryId = 0;
    bool primaryFound = false;  // some display has the primary id
    unsigned int displaysInFile = 0, devicesInFile = 0, targetsInFile = 0;
    std::vector<DisplayShape> displays;
    std::vector<DeviceShape> devices;
    // What could not be drawn, one line each: which record, which value, and why.
    std::vector<std::string> leftOut;
};

// Values beyond this magnitude (metres, degrees, or entries of a rotation) are taken as
// broken and left out of the drawing, as are NaN and infinite values.
const double LARGEST_DRAWN_VALUE = 1000;

// The displays and devices of `settings` (read from `file`, "" for the defaults), in room
// coordinates, read through the keys of the settings. A record with a value that cannot
// be drawn is left out (a device with its targets) and listed.
Scene buildScene(Settings& settings, const std::string& file);

// The scene as one self-contained SVG document.
std::string drawSvg(const Scene& scene);

}  // namespace tool

#endif
