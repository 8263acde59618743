// The panels of the drawing: one view of the room (an orthographic projection of it), and
// the legend that states the convention the drawing assumes.
#ifndef TERVOX_TOOL_DRAWINGPANELS_H
#define TERVOX_TOOL_DRAWINGPANELS_H

#include "drawing/Drawing.h"
#include "drawing/Svg.h"

namespace tool {

// Sizes on the page, in pixels.
const double MARGIN = 20;
const double PANEL_WIDTH = 460, PANEL_HEIGHT = 360;
const double LINE_HEIGHT = 15;
const double FONT_SIZE = 11;
extern const char* const INK;

// What one view shows: the room axis (0 x, 1 y, 2 z) drawn to the right, the one drawn
// upward and the one toward the eye, each with its sign.
struct Projection {
    const char* id;
    const char* title;
    int right, up, toward;
    double rightSign, upSign, towardSign;
};

extern const Projection TOP_VIEW, FRONT_VIEW, SIDE_VIEW;

// The scale shared by the views and the room's extent (metres, per room axis).
struct Layout {
    double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    double scale = 1;       // pixels per metre
    double axisLength = 1;  // metres drawn for one unit of a rotation's axis
    double gridStep = 1;    // metres between grid lines, and the length of the scale bar
};

struct View {
    Projection projection;
    Box panel;
    Box area;  // where the room is drawn; nothing is drawn outside it
    double scale = 1;
    double centreRight = 0, centreUp = 0;  // the room point at the middle of the area

    double pageX(const Point3& p) const;
    double pageY(const Point3& p) const;
    double depth(const Point3& p) const;  // larger is nearer the eye
};

Layout computeLayout(const Scene& scene);
View makeView(const Projection& projection, const Box& panel, const Layout& layout);

// The view's frame, title, grid, room axes, displays, devices and targets with their
// names, and its scale bar.
void drawView(SvgWriter& svg, const View& view, const Scene& scene, const Layout& layout);

}  // namespace tool

#endif
