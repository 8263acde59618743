// The marks drawn in a view of the room: displays, tracker devices and targets with their
// axes, arrows, and the names beside them, placed so that names do not cover each other.
#ifndef TERVOX_TOOL_DRAWINGMARKS_H
#define TERVOX_TOOL_DRAWINGMARKS_H

#include <string>
#include <vector>

#include "drawing/DrawingPanels.h"

namespace tool {

extern const char* const PRIMARY_COLOUR;
extern const char* const DISPLAY_COLOUR;
extern const char* const DEVICE_COLOUR;
extern const char* const TARGET_COLOUR;
extern const char* const AXIS_COLOURS[3];  // x, y, z

// An arrow from `from` to `to` (room points), cut at the edge of the view, with `name`
// beside its tip. An arrow that points straight at the eye is drawn as a circle with a
// dot, one that points straight away as a circle with a cross. Returns the part of the
// page it covers (empty when nothing was drawn).
Box drawArrow(SvgWriter& svg, const View& view, const Point3& from, const Point3& to, const std::string& colour,
              double width, const std::string& name);

// The names of one view, written after every mark so that they stay readable.
class Labels {
public:
    explicit Labels(const View& view) : view_(view) {}
    // A name for the mark whose upper right corner is at (x, y) on the page.
    void add(double x, double y, const std::string& text, bool bold);
    // A mark that no name may cover.
    void avoid(const Box& box) { obstacles_.push_back(box); }
    // Places each name beside its mark where it covers no mark and no name placed before
    // it, else at the nearest free place in the view (with a line to its mark).
    void draw(SvgWriter& svg) const;

private:
    struct Label {
        double x, y;
        std::string text;
        bool bold;
    };
    Box place(const Label& label, const std::vector<Box>& taken) const;
    const View& view_;
    std::vector<Label> labels_;
    std::vector<Box> obstacles_;
};

// The displays of the scene, the farthest first, and their names.
void drawDisplays(SvgWriter& svg, const View& view, const Scene& scene, const Layout& layout, Labels& labels);

// The devices, each followed by its targets, the farthest first, and their names.
void drawDevices(SvgWriter& svg, const View& view, const Scene& scene, const Layout& layout, Labels& labels);

// Samples of the marks for the legend, centred at (x, y).
void drawDisplaySample(SvgWriter& svg, double x, double y, bool primary);
void drawDeviceSample(SvgWriter& svg, double x, double y);
void drawTargetSample(SvgWriter& svg, double x, double y);

}  // namespace tool

#endif
