// The drawing of a scene: a header, the top view above the front view (both with x to
// the right), the side view beside the front view (both with y up), a legend, and the
// list of what was left out. The three views share one scale.
#include <algorithm>
#include <cmath>

#include "drawing/Drawing.h"
#include "drawing/DrawingMarks.h"
#include "output/Report.h"
#include "drawing/Svg.h"

namespace tool {

namespace {

// Two panel columns with a margin before, between and after them: 980 pixels.
const double PAGE_WIDTH = 2 * PANEL_WIDTH + 3 * MARGIN;
const double HEADER_HEIGHT = 64;
const std::size_t LEFT_OUT_LIMIT = 100;
const std::size_t LEFT_OUT_TEXT_LIMIT = 140;


std::string plural(std::size_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The counts are those of the file, so displays and devices that could not be drawn are still
// included.
std::string summary(const Scene& scene) {
    std::string text = plural(scene.displaysInFile, "display", "displays");
    if (scene.displaysInFile > 0) {
        text += ", primary_id " + std::to_string(scene.primaryId);
        // Searches only the displays that are drawn. When the primary exists in the file but was
        // left out, primaryFound is true and neither remark is added, so the text does not wrongly
        // claim that the id is missing.
        const auto primary = std::find_if(scene.displays.begin(), scene.displays.end(),
                                          [](const DisplayShape& d) { return d.primary; });
        if (primary != scene.displays.end()) text += " (" + primary->label + ")";
        else if (!scene.primaryFound) text += " (no display has this id)";
    }
    text += "; " + plural(scene.devicesInFile, "tracker device", "tracker devices") + " with " +
            plural(scene.targetsInFile, "target", "targets") + ".";
    if (!scene.leftOut.empty())
        text += " " + plural(scene.leftOut.size(), "value is", "values are") + " left out, listed below.";
    return text;
}

void drawHeader(SvgWriter& svg, const Scene& scene) {
    const std::string file = scene.file.empty() ? "the library's defaults (no settings file)" : scene.file;
    // The last argument caps the characters, so a long file name ends in an ellipsis.
    svg.text(MARGIN, 28, "Displays and tracker devices of " + file, "font-size=\"15\" font-weight=\"bold\"", 110);
    svg.text(MARGIN, 48, summary(scene), "", 150);
}

// Says that nothing could be drawn, in large letters across the top views.
void drawNothingNotice(SvgWriter& svg, const Scene& scene) {
    // One drawn display or device is enough to suppress the notice. The file's counts then tell an
    // empty file from one whose entries were all left out.
    if (!scene.displays.empty() || !scene.devices.empty()) return;
    const std::string notice = scene.displaysInFile == 0 && scene.devicesInFile == 0
                                   ? "No displays and no tracker devices in this file: nothing to draw."
                                   : "Nothing could be drawn: every display and device has a value listed below.";
    // Centred on the gap between the two rows of panels; the extra 5 pixels lower the baseline so
    // that the letters straddle the middle of the gap.
    svg.text(PAGE_WIDTH / 2, HEADER_HEIGHT + PANEL_HEIGHT + MARGIN / 2 + 5, notice,
             "font-size=\"16\" font-weight=\"bold\" text-anchor=\"middle\" fill=\"#b00020\"");
}

// These two adapters fix the `primary` argument, because LegendEntry holds a plain function
// pointer taking only the writer and a position.
void primarySample(SvgWriter& svg, double x, double y) { drawDisplaySample(svg, x, y, true); }
void displaySample(SvgWriter& svg, double x, double y) { drawDisplaySample(svg, x, y, false); }

struct LegendEntry {
    void (*sample)(SvgWriter&, double, double);  // null: text only
    std::string text;
};

// The convention the drawing assumes, since the file fixes neither units nor frame.
void drawLegend(SvgWriter& svg, const Box& box, const Layout& layout) {
    // The legend quotes the length computed for this scene, so it agrees with the axes drawn in
    // the views.
    const std::string axisLength = shortNumber(layout.axisLength);
    const LegendEntry entries[] = {
        {nullptr, "Units: the file gives lengths and angles without a unit. Lengths are drawn as metres, angles "
                  "as degrees."},
        {nullptr, "Room axes, right-handed: x to the right, y up, z toward the person in front of the displays. "
                  "The dot is the file's origin 0, 0, 0."},
        {displaySample, "Display: a size.width by size.height rectangle centred on its offset. angle.x tilts it "
                        "about the x axis (a positive angle brings its top edge toward +z), then angle.y turns it "
                        "about the y axis (a positive angle turns its front toward +x). The short arrow shows the "
                        "way its screen faces."},
        {primarySample, "Primary display: the first display whose id is primary_id."},
        {drawDeviceSample, "Tracker device, at its position. Its axes x, y, z (red, green, blue) are the columns "
                           "of its rotation, drawn " + axisLength + " m long for one unit."},
        {drawTargetSample, "Target: placed in its device's frame (the device's pose, then the target's own), "
                           "with its axes."},
        {nullptr, "An arrow seen end on: \u2299 points at you, \u2297 away from you. The three views share one "
                  "scale."},
    };
    svg.rect(box, "#fcfcfc", "#b0b0b0", 1);
    svg.text(box.x + 10, box.y + 17, "How to read this drawing: the convention it assumes", "font-weight=\"bold\"");
    // Baseline of the next text line; it moves down 14 pixels per line and 5 more between entries.
    double y = box.y + 38;
    for (const LegendEntry& entry : entries) {
        // Raised 4 pixels from the baseline so that the mark is level with the middle of the first
        // line's letters.
        if (entry.sample) entry.sample(svg, box.x + 20, y - 4);
        const std::string lines = wrapped(entry.text, 62);
        std::size_t start = 0;
        // Splits at newlines, with the end of the string closing the last line. For "ab\ncd" the
        // pieces end at 2 and 5, then start becomes 6, past the size of 5, and the loop stops. The
        // `<=` means an empty text still takes one line.
        for (std::size_t end; start <= lines.size(); start = end + 1) {
            end = std::min(lines.find('\n', start), lines.size());
            svg.text(box.x + 38, y, lines.substr(start, end - start));
            y += 14;
        }
        y += 5;
    }
}

// Returns the lower edge of what it wrote, from which drawSvg sets the page height; with nothing
// left out that is `top` unchanged. For two entries below top = 804, the heading is at 819, the
// entries at 834 and 849, and the result is 856.5.
double drawLeftOut(SvgWriter& svg, const Scene& scene, double top) {
    if (scene.leftOut.empty()) return top;
    double y = top + LINE_HEIGHT;
    svg.text(MARGIN, y, "Left out of the drawing: values that are not numbers, infinite, or beyond \u00b11000",
             "font-weight=\"bold\"");
    // Bounds the page's length: with 103 entries, 100 are listed and a last line says "and 3
    // more".
    const std::size_t shown = std::min(scene.leftOut.size(), LEFT_OUT_LIMIT);
    for (std::size_t i = 0; i < shown; ++i) {
        y += LINE_HEIGHT;
        svg.text(MARGIN + 10, y, "\u2022 " + scene.leftOut[i], "", LEFT_OUT_TEXT_LIMIT);
    }
    if (shown < scene.leftOut.size()) {
        y += LINE_HEIGHT;
        svg.text(MARGIN + 10, y, "\u2026 and " + std::to_string(scene.leftOut.size() - shown) + " more");
    }
    return y + LINE_HEIGHT / 2;
}

}  // namespace

// Builds the page in two passes. The content goes into its own writer first, because the root
// element states the page height and that is known only once the left-out list has been laid out.
// The second writer then puts the root, clip paths and background in front of that content.
std::string drawSvg(const Scene& scene) {
    // Computed once and handed to the views and the legend, which is what keeps their scale and
    // stated lengths the same.
    const Layout layout = computeLayout(scene);
    const double row1 = HEADER_HEIGHT, row2 = HEADER_HEIGHT + PANEL_HEIGHT + MARGIN;
    const double column2 = 2 * MARGIN + PANEL_WIDTH;
    const View views[3] = {
        makeView(TOP_VIEW, {MARGIN, row1, PANEL_WIDTH, PANEL_HEIGHT}, layout),
        makeView(FRONT_VIEW, {MARGIN, row2, PANEL_WIDTH, PANEL_HEIGHT}, layout),
        makeView(SIDE_VIEW, {column2, row2, PANEL_WIDTH, PANEL_HEIGHT}, layout),
    };
    SvgWriter body;
    drawHeader(body, scene);
    for (const View& view : views) drawView(body, view, scene, layout);
    drawLegend(body, {column2, row1, PANEL_WIDTH, PANEL_HEIGHT}, layout);
    // Written after the panels because later SVG elements paint over earlier ones; drawn sooner,
    // the notice would be hidden behind their filled frames.
    drawNothingNotice(body, scene);
    const double height = drawLeftOut(body, scene, row2 + PANEL_HEIGHT) + MARGIN;

    SvgWriter svg;
    svg.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    // Width and height equal the viewBox, so one drawing unit is one pixel at natural size.
    svg.raw("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + svgNumber(PAGE_WIDTH) +
            "\" height=\"" + svgNumber(height) + "\" viewBox=\"0 0 " + svgNumber(PAGE_WIDTH) + " " +
            svgNumber(height) + "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\" font-size=\"" +
            svgNumber(FONT_SIZE) + "\" fill=\"" + INK + "\">\n");
    // raw() does not escape, so the file name has to pass through xmlText here.
    svg.raw("<title>" + xmlText("Displays and tracker devices of " + (scene.file.empty() ? "the defaults" : scene.file)) +
            "</title>\n");
    svg.raw("<defs>\n");
    // One clip rectangle per view, covering its drawing area; the group opened in drawView refers
    // to it by id.
    for (const View& view : views) {
        svg.raw("<clipPath id=\"clip-" + std::string(view.projection.id) + "\">");
        svg.rect(view.area, "none", "none", 0);
        svg.raw("</clipPath>\n");
    }
    svg.raw("</defs>\n");
    // The background must precede the body, or it would paint over the drawing.
    svg.rect({0, 0, PAGE_WIDTH, height}, "#ffffff", "none", 0);
    // Already finished markup, so it is appended raw; escaping it again would turn its tags into
    // visible text.
    svg.raw(body.str());
    svg.raw("</svg>\n");
    return svg.str();
}

}  // namespace tool
