#include "drawing/DrawingMarks.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tool {

const char* const PRIMARY_COLOUR = "#7b3fb5";
const char* const DISPLAY_COLOUR = "#e08a00";
const char* const DEVICE_COLOUR = "#8c564b";
const char* const TARGET_COLOUR = "#d4409c";
const char* const AXIS_COLOURS[3] = {"#d62728", "#2ca02c", "#1f77b4"};

namespace {

const double CHAR_WIDTH = 0.62 * FONT_SIZE;  // an estimate: the viewer picks the font
const double LABEL_HEIGHT = 13;
const std::size_t LABEL_LIMIT = 40;      // characters of a name shown
const std::size_t LABELLED_LIMIT = 300;  // names per view; more would only cover each other
const std::size_t CROWDED_LIMIT = 40;    // names per view that are looked for a free place
const double DEVICE_SIZE = 8, TARGET_RADIUS = 7;
const double RING_STROKE = 2.5;  // a target's ring, around its radius

Point3 along(const Point3& from, const Point3& direction, double length) {
    return {from.x + direction.x * length, from.y + direction.y * length, from.z + direction.z * length};
}

// The circle with a dot (toward the eye) or a cross (away) of an arrow seen end on.
void drawEndOn(SvgWriter& svg, double x, double y, bool toward, const std::string& colour) {
    svg.circle(x, y, 4.5, "#ffffff", colour, 1.5);
    if (toward) {
        svg.circle(x, y, 1.6, colour, "none", 0);
    } else {
        svg.line(x - 3, y - 3, x + 3, y + 3, colour, 1.3);
        svg.line(x - 3, y + 3, x + 3, y - 3, colour, 1.3);
    }
}

void drawHead(SvgWriter& svg, double x1, double y1, double x2, double y2, const std::string& colour) {
    const double length = std::hypot(x2 - x1, y2 - y1);
    if (length < 8) return;
    const double dx = (x2 - x1) / length, dy = (y2 - y1) / length;
    svg.raw("<polygon points=\"" + svgNumber(x2) + "," + svgNumber(y2) + " " + svgNumber(x2 - 7 * dx + 3 * dy) + "," +
            svgNumber(y2 - 7 * dy - 3 * dx) + " " + svgNumber(x2 - 7 * dx - 3 * dy) + "," +
            svgNumber(y2 - 7 * dy + 3 * dx) + "\" fill=\"" + colour + "\"/>\n");
}

template <typename Shape>
std::vector<std::size_t> farthestFirst(const std::vector<Shape>& shapes, const View& view,
                                       Point3 (*placeOf)(const Shape&)) {
    std::vector<std::size_t> order(shapes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return view.depth(placeOf(shapes[a])) < view.depth(placeOf(shapes[b]));
    });
    return order;
}

// The part of the page a mark covers, with the half of its stroke that lies outside its
// outline and a little room: a display seen edge on is a line of no width.
Box widened(const Box& box, double by) { return {box.x - by, box.y - by, box.width + 2 * by, box.height + 2 * by}; }

Point3 centreOf(const DisplayShape& display) { return display.centre; }
Point3 positionOf(const DeviceShape& device) { return device.pose.position; }

void drawDisplay(SvgWriter& svg, const View& view, const DisplayShape& display, const Layout& layout,
                 Labels& labels) {
    const char* colour = display.primary ? PRIMARY_COLOUR : DISPLAY_COLOUR;
    std::string points;
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (const Point3& corner : display.corners) {
        const double x = view.pageX(corner), y = view.pageY(corner);
        points += (points.empty() ? "" : " ") + svgNumber(x) + "," + svgNumber(y);
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    labels.avoid(widened({left, top, right - left, bottom - top}, display.primary ? 3 : 2.5));
    svg.raw("<polygon points=\"" + points + "\" fill=\"" + colour + "\" fill-opacity=\"0.15\" stroke=\"" + colour +
            "\" stroke-width=\"" + (display.primary ? "4" : "3") +
            "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"/>\n");
    labels.avoid(drawArrow(svg, view, display.centre, along(display.centre, display.facing, 0.6 * layout.axisLength),
                           colour, 1.5, ""));
    labels.add(right, top,
               display.label + " (id " + std::to_string(display.id) + (display.primary ? ", primary)" : ")"),
               display.primary);
}

// Where a name may go, as offsets of its baseline from the mark's corner: beside the mark
// to the right or the left, then ever farther below and above it.
std::vector<std::pair<double, double>> labelPlaces(double width) {
    std::vector<std::pair<double, double>> places;
    for (int k = 0; k <= 8; ++k)
        for (const double row : {k * LABEL_HEIGHT, -(k + 1) * LABEL_HEIGHT})
            for (const double x : {6.0, -6 - width}) places.push_back({x, -4 + row});
    return places;
}

// Every place of `area` for a box of `width`, on a grid, the nearest to (x, y) first:
// where no place beside its mark is free, a name goes to the nearest free one.
std::vector<Box> placesInArea(const Box& area, double width, double x, double y) {
    std::vector<Box> places;
    const double step = LABEL_HEIGHT / 2;
    for (double top = area.y; top + LABEL_HEIGHT <= area.y + area.height; top += step)
        for (double left = area.x; left + width <= area.x + area.width; left += step)
            places.push_back({left, top, width, LABEL_HEIGHT});
    const auto distance = [&](const Box& b) { return std::hypot(b.x + b.width / 2 - x, b.y + b.height / 2 - y); };
    std::stable_sort(places.begin(), places.end(), [&](const Box& a, const Box& b) { return distance(a) < distance(b); });
    return places;
}

// The point of `box` nearest to (x, y).
std::pair<double, double> nearestPoint(const Box& box, double x, double y) {
    return {std::max(box.x, std::min(x, box.x + box.width)), std::max(box.y, std::min(y, box.y + box.height))};
}

void drawAxes(SvgWriter& svg, const View& view, const Pose& pose, const Layout& layout, Labels& labels) {
    const char* const names[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i)
        labels.avoid(drawArrow(svg, view, pose.position, along(pose.position, pose.axes[i], layout.axisLength),
                               AXIS_COLOURS[i], 2, names[i]));
}

}  // namespace

Box drawArrow(SvgWriter& svg, const View& view, const Point3& from, const Point3& to, const std::string& colour,
              double width, const std::string& name) {
    double x1 = view.pageX(from), y1 = view.pageY(from), x2 = view.pageX(to), y2 = view.pageY(to);
    const double seen = std::hypot(x2 - x1, y2 - y1);
    const double depth = view.depth(to) - view.depth(from);
    if (seen < 3) {
        if (std::fabs(depth) * view.scale < 3) return {};
        drawEndOn(svg, x1, y1, depth > 0, colour);
        return {x1 - 5, y1 - 5, 10, 10};
    }
    const double tipX = x2, tipY = y2;
    if (!clipSegment(view.area, x1, y1, x2, y2)) return {};
    svg.line(x1, y1, x2, y2, colour, width, "stroke-linecap=\"round\"");
    Box covered{std::min(x1, x2) - 3, std::min(y1, y2) - 3, std::fabs(x2 - x1) + 6, std::fabs(y2 - y1) + 6};
    if (x2 != tipX || y2 != tipY) return covered;  // the tip lies outside the view
    drawHead(svg, x1, y1, x2, y2, colour);
    if (name.empty()) return covered;
    const double nameX = x2 + 4 * (x2 - x1) / seen - 3, nameY = y2 + 4 * (y2 - y1) / seen + 3;
    svg.text(nameX, nameY, name, "font-size=\"9\" fill=\"" + colour + "\"");
    // The name's letter, one character of the small font, is part of the mark.
    const double left = std::min(covered.x, nameX - 1), top = std::min(covered.y, nameY - 9);
    const double right = std::max(covered.x + covered.width, nameX + 7), bottom = std::max(covered.y + covered.height, nameY + 2);
    covered = {left, top, right - left, bottom - top};
    return covered;
}

void Labels::add(double x, double y, const std::string& text, bool bold) {
    if (labels_.size() < LABELLED_LIMIT) labels_.push_back({x, y, text, bold});
}

// Where the name of `label` goes: beside its mark, else the nearest place that covers no
// mark and no name; where none is free (a view crowded past reading), beside the mark.
Box Labels::place(const Label& label, const std::vector<Box>& taken) const {
    const Box& area = view_.area;
    const double width = std::min(static_cast<double>(textLength(label.text, LABEL_LIMIT)) * CHAR_WIDTH, area.width);
    const auto free = [&](const Box& box) {
        return area.contains(box) && std::none_of(taken.begin(), taken.end(), [&](const Box& b) { return b.overlaps(box); });
    };
    for (const auto& place : labelPlaces(width)) {
        const Box box{label.x + place.first, label.y + place.second - 10, width, LABEL_HEIGHT};
        if (free(box)) return box;
    }
    if (labels_.size() <= CROWDED_LIMIT)
        for (const Box& box : placesInArea(area, width, label.x, label.y))
            if (free(box)) return box;
    Box chosen{label.x + 6, label.y - 14, width, LABEL_HEIGHT};
    chosen.x = std::max(area.x, std::min(chosen.x, area.x + area.width - width));
    chosen.y = std::max(area.y, std::min(chosen.y, area.y + area.height - LABEL_HEIGHT));
    return chosen;
}

void Labels::draw(SvgWriter& svg) const {
    std::vector<Box> taken = obstacles_;
    for (const Label& label : labels_) {
        const Box chosen = place(label, taken);
        taken.push_back(chosen);
        const auto near = nearestPoint(chosen, label.x, label.y);
        if (std::hypot(near.first - label.x, near.second - label.y) > LABEL_HEIGHT)
            svg.line(label.x, label.y, near.first, near.second, "#9a9a9a", 0.8);
        svg.text(chosen.x, chosen.y + 10, label.text,
                 std::string("stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\"") +
                     (label.bold ? " font-weight=\"bold\"" : ""),
                 LABEL_LIMIT);
    }
}

void drawDisplays(SvgWriter& svg, const View& view, const Scene& scene, const Layout& layout, Labels& labels) {
    for (const std::size_t i : farthestFirst(scene.displays, view, centreOf))
        drawDisplay(svg, view, scene.displays[i], layout, labels);
}

void drawDevices(SvgWriter& svg, const View& view, const Scene& scene, const Layout& layout, Labels& labels) {
    for (const std::size_t i : farthestFirst(scene.devices, view, positionOf)) {
        const DeviceShape& device = scene.devices[i];
        drawAxes(svg, view, device.pose, layout, labels);
        for (const TargetShape& target : device.targets) drawAxes(svg, view, target.pose, layout, labels);
        // Targets often sit where their device is: the rings go around the device's mark.
        for (const TargetShape& target : device.targets)
            drawTargetSample(svg, view.pageX(target.pose.position), view.pageY(target.pose.position));
        const double x = view.pageX(device.pose.position), y = view.pageY(device.pose.position);
        drawDeviceSample(svg, x, y);
        labels.avoid(widened({x - TARGET_RADIUS, y - TARGET_RADIUS, 2 * TARGET_RADIUS, 2 * TARGET_RADIUS}, RING_STROKE));
        labels.add(x + DEVICE_SIZE / 2, y - DEVICE_SIZE / 2, device.label, true);
        for (const TargetShape& target : device.targets) {
            const double tx = view.pageX(target.pose.position), ty = view.pageY(target.pose.position);
            labels.avoid(widened({tx - TARGET_RADIUS, ty - TARGET_RADIUS, 2 * TARGET_RADIUS, 2 * TARGET_RADIUS}, RING_STROKE));
            labels.add(tx + TARGET_RADIUS, ty - TARGET_RADIUS, target.label, false);
        }
    }
}

void drawDisplaySample(SvgWriter& svg, double x, double y, bool primary) {
    const char* colour = primary ? PRIMARY_COLOUR : DISPLAY_COLOUR;
    svg.rect({x - 9, y - 6, 18, 12}, colour, colour, primary ? 4 : 3, "fill-opacity=\"0.15\"");
}

void drawDeviceSample(SvgWriter& svg, double x, double y) {
    svg.rect({x - DEVICE_SIZE / 2, y - DEVICE_SIZE / 2, DEVICE_SIZE, DEVICE_SIZE}, DEVICE_COLOUR, "#ffffff", 1);
}

void drawTargetSample(SvgWriter& svg, double x, double y) {
    svg.circle(x, y, TARGET_RADIUS, "none", TARGET_COLOUR, RING_STROKE);
}

}  // namespace tool
