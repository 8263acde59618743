/*
 * Fits the scene into one shared layout and draws each panel from it. computeLayout grows a
 * room-aligned extent over the scene's points, then derives the scale, axis length and grid step;
 * makeView combines that with a projection and a panel box. drawView then draws frame, title,
 * grid, axes, displays and devices, with the names last. The room-to-page mapping lives in
 * View::pageX and View::pageY, which work in signed view coordinates, so the view's centre must
 * carry the same signs.
 */
#include "drawing/DrawingPanels.h"

#include <algorithm>
#include <cmath>

#include "drawing/DrawingMarks.h"

namespace tool {

const char* const INK = "#111111";

// Right, up and toward form a right-handed set in each view, which is where the minus signs come
// from. Seen from above, +z runs down the page; seen from +x, +z runs to the left. Flipping one
// sign alone would mirror the view.
const Projection TOP_VIEW = {"top", "Top view, seen from above (+y)", 0, 2, 1, 1, -1, 1};
const Projection FRONT_VIEW = {"front", "Front view, seen from in front (+z)", 0, 1, 2, 1, 1, 1};
const Projection SIDE_VIEW = {"side", "Side view, seen from the right (+x)", 2, 1, 0, -1, 1, 1};

namespace {

const double INSET = 10, TITLE_HEIGHT = 26, FOOT_HEIGHT = 30;
const char* const GRID = "#e4e4e4";
const char* const ROOM_AXIS = "#404040";

double component(const Point3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// The largest of 1, 2 and 5 times a power of ten that is not above `value`.
double roundDown(double value) {
    // Needs a value above zero, because of the logarithm. For 0.24 the power is 0.1 and the
    // mantissa 2.4, so the result is 0.2.
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    const double mantissa = value / power;
    return (mantissa >= 5 ? 5 : mantissa >= 2 ? 2 : 1) * power;
}

// A 460 by 360 panel leaves an area of 440 by 304, with the title strip above it and the scale
// bar's strip below.
Box drawingArea(const Box& panel) {
    return {panel.x + INSET, panel.y + TITLE_HEIGHT, panel.width - 2 * INSET,
            panel.height - TITLE_HEIGHT - FOOT_HEIGHT};
}

void drawGrid(SvgWriter& svg, const View& view, double step) {
    const Box& a = view.area;
    const double halfWidth = a.width / 2 / view.scale, halfHeight = a.height / 2 / view.scale;
    // Lines sit at whole multiples of the step, so the grid passes through the origin wherever the
    // view is centred. With centre 0.3, half width 2 and step 0.5, k runs from ceil(-3.4) = -3 to
    // 4, giving lines from -1.5 to 2.
    for (double k = std::ceil((view.centreRight - halfWidth) / step); k * step <= view.centreRight + halfWidth; ++k) {
        const double x = a.x + a.width / 2 + view.scale * (k * step - view.centreRight);
        svg.line(x, a.y, x, a.y + a.height, GRID, 1);
    }
    for (double k = std::ceil((view.centreUp - halfHeight) / step); k * step <= view.centreUp + halfHeight; ++k) {
        // Subtracted because page y grows downward while the view's up coordinate grows upward.
        const double y = a.y + a.height / 2 - view.scale * (k * step - view.centreUp);
        svg.line(a.x, y, a.x + a.width, y, GRID, 1);
    }
}

// The room's two axes of this view, from the origin, one grid step long.
void drawRoomAxes(SvgWriter& svg, const View& view, double step, Labels& labels) {
    const Point3 origin;
    const char* const names[3] = {"x", "y", "z"};
    for (const int axis : {view.projection.right, view.projection.up}) {
        Point3 tip;
        (axis == 0 ? tip.x : axis == 1 ? tip.y : tip.z) = step;
        // The arrow's box is registered as an obstacle so that names placed later keep off it.
        labels.avoid(drawArrow(svg, view, origin, tip, ROOM_AXIS, 1.5, names[axis]));
    }
    svg.circle(view.pageX(origin), view.pageY(origin), 2.5, ROOM_AXIS, "none", 0);
}

// The bar lies 12 pixels above the panel's bottom edge, in the foot strip outside the drawing
// area, so it must be drawn outside the clipped group.
void drawScaleBar(SvgWriter& svg, const View& view, const Layout& layout) {
    const double x = view.area.x, y = view.panel.y + view.panel.height - 12;
    const double length = layout.gridStep * view.scale;
    svg.line(x, y, x + length, y, INK, 2);
    svg.line(x, y - 4, x, y + 4, INK, 1.5);
    svg.line(x + length, y - 4, x + length, y + 4, INK, 1.5);
    svg.text(x + length + 6, y + 4, shortNumber(layout.gridStep) + " m (grid spacing)");
}

}  // namespace

double View::pageX(const Point3& p) const {
    return area.x + area.width / 2 + scale * (projection.rightSign * component(p, projection.right) - centreRight);
}

double View::pageY(const Point3& p) const {
    return area.y + area.height / 2 - scale * (projection.upSign * component(p, projection.up) - centreUp);
}

double View::depth(const Point3& p) const { return projection.towardSign * component(p, projection.toward); }

Layout computeLayout(const Scene& scene) {
    Layout layout;  // starts at the origin, which is always in view
    // Extends the extent on each room axis to take in one point. Positions are taken as they
    // stand, so device and target poses must already be in room coordinates.
    auto add = [&layout](const Point3& p) {
        for (int i = 0; i < 3; ++i) {
            layout.low[i] = std::min(layout.low[i], component(p, i));
            layout.high[i] = std::max(layout.high[i], component(p, i));
        }
    };
    for (const DisplayShape& display : scene.displays)
        for (const Point3& corner : display.corners) add(corner);
    for (const DeviceShape& device : scene.devices) {
        add(device.pose.position);
        for (const TargetShape& target : device.targets) add(target.pose.position);
    }
    // The floor of 0.2 m keeps a scene with no extent from reaching roundDown as zero. With
    // nothing but the origin, each axis ends up 0.108 m long and the grid step 0.02 m.
    double largest = 0.2;
    for (int i = 0; i < 3; ++i) largest = std::max(largest, layout.high[i] - layout.low[i]);
    layout.axisLength = roundDown(0.12 * largest);
    // Room around the edges for axes and names, and no view squeezed flat.
    const double pad = std::max(0.08 * largest, 1.2 * layout.axisLength);
    for (int i = 0; i < 3; ++i) {
        // Measured before low and high move, and split evenly so that the middle stays put. With a
        // largest extent of 4 m, an axis spanning 0.4 m gains 0.4 m on each side and reaches 1.2 m
        // before padding.
        const double grow = std::max(0.0, 0.3 * largest - (layout.high[i] - layout.low[i])) / 2;
        layout.low[i] -= pad + grow;
        layout.high[i] += pad + grow;
    }
    const Box area = drawingArea({0, 0, PANEL_WIDTH, PANEL_HEIGHT});
    layout.scale = 1e9;
    for (const Projection* view : {&TOP_VIEW, &FRONT_VIEW, &SIDE_VIEW}) {
        // The tightest fit over the three views wins, so one scale suits them all. The padding
        // above keeps these extents from being zero.
        layout.scale = std::min(layout.scale, area.width / (layout.high[view->right] - layout.low[view->right]));
        layout.scale = std::min(layout.scale, area.height / (layout.high[view->up] - layout.low[view->up]));
    }
    // Aims at a sixth of the area's width, rounded down. At 100 pixels per metre the area spans
    // 4.4 m, a sixth is 0.73, and the step becomes 0.5 m.
    layout.gridStep = roundDown(area.width / layout.scale / 6);
    return layout;
}

View makeView(const Projection& projection, const Box& panel, const Layout& layout) {
    View view;
    view.projection = projection;
    view.panel = panel;
    view.area = drawingArea(panel);
    view.scale = layout.scale;
    // The sign is applied here because pageX subtracts this from a signed coordinate. In the side
    // view, z from -1 to 3 gives a centre of -1, and z = 1 lands in the middle.
    view.centreRight = projection.rightSign * (layout.low[projection.right] + layout.high[projection.right]) / 2;
    view.centreUp = projection.upSign * (layout.low[projection.up] + layout.high[projection.up]) / 2;
    return view;
}

void drawView(SvgWriter& svg, const View& view, const Scene& scene, const Layout& layout) {
    svg.rect(view.panel, "#fcfcfc", "#b0b0b0", 1);
    svg.text(view.panel.x + INSET, view.panel.y + 17, view.projection.title, "font-weight=\"bold\"");
    // The clip name must match the clipPath ids that drawSvg writes from the same projection id.
    svg.raw("<g id=\"view-" + std::string(view.projection.id) + "\" clip-path=\"url(#clip-" + view.projection.id +
            ")\">\n");
    drawGrid(svg, view, layout.gridStep);
    Labels labels(view);
    drawRoomAxes(svg, view, layout.gridStep, labels);
    drawDisplays(svg, view, scene, layout, labels);
    drawDevices(svg, view, scene, layout, labels);
    // Comes after the displays and devices have registered their marks and names, since placement
    // depends on the complete set of obstacles.
    labels.draw(svg);
    svg.raw("</g>\n");
    drawScaleBar(svg, view, layout);
}

}  // namespace tool
