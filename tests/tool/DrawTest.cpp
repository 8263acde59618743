// draw: the SVG picture of the set-up is well-formed XML, renders, and puts each display
// and device where its values say; bad values are left out and listed.
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <sstream>

#include <tinyxml.h>

#include "ToolTest.h"

namespace tervox {
namespace test {


namespace {

const char* const MISSING_PROGRAM = "not found when the build was configured; run: bash scripts/install-deps tool";

struct Image {
    unsigned int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

bool readPng(const std::string& path, Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGB;
    image.width = png.width;
    image.height = png.height;
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
}

struct Area {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The value of the attribute `name` of the element that starts at `at`.
std::string attribute(const std::string& svg, std::size_t at, const std::string& name) {
    const std::size_t end = svg.find('>', at);
    const std::size_t start = svg.find(" " + name + "=\"", at);
    if (start == std::string::npos || start > end) return "";
    const std::size_t value = start + name.size() + 3;
    return svg.substr(value, svg.find('"', value) - value);
}

// Where a view draws the room: the rectangle its clip path names in the SVG.
Area viewArea(const std::string& svg, const std::string& view) {
    const std::size_t clip = svg.find("<clipPath id=\"clip-" + view + "\">");
    const std::size_t rect = svg.find("<rect", clip);
    if (clip == std::string::npos || rect == std::string::npos) return {};
    const int x = std::stoi(attribute(svg, rect, "x")), y = std::stoi(attribute(svg, rect, "y"));
    return {x, y, x + std::stoi(attribute(svg, rect, "width")), y + std::stoi(attribute(svg, rect, "height"))};
}

// The first attribute of the geometry whose value is not plain decimals ("12.5", "1,2 3,4"),
// as name="value"; empty when there is none.
std::string notPlainNumber(const std::string& svg) {
    for (std::size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1))
        for (const char* name : {"x", "y", "x1", "y1", "x2", "y2", "cx", "cy", "r", "width", "height", "points",
                                 "stroke-width"}) {
            const std::string value = attribute(svg, at, name);
            if (value.find_first_not_of("0123456789.-, ") != std::string::npos) return std::string(name) + "=" + value;
        }
    return "";
}

std::string escapedQuotes(std::string text) {
    for (std::size_t at = 0; (at = text.find('"', at)) != std::string::npos; at += 6) text.replace(at, 1, "&quot;");
    return text;
}

// The pixels of one colour inside an area: their bounds, centre, and the row and column
// that hold most of them (where a display seen edge on lies).
struct Blob {
    int count = 0;
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    double sumX = 0, sumY = 0;
    int busiestRow = -1, busiestColumn = -1;
    double centreX() const { return (left + right) / 2; }
    double centreY() const { return (top + bottom) / 2; }
    double meanX() const { return sumX / count; }
    double meanY() const { return sumY / count; }
};

Blob find(const Image& image, const Area& area, unsigned int colour) {
    Blob blob;
    std::map<int, int> rows, columns;
    const int want[3] = {static_cast<int>(colour >> 16), static_cast<int>((colour >> 8) & 0xFF),
                         static_cast<int>(colour & 0xFF)};
    for (int y = area.top; y < area.bottom && y < static_cast<int>(image.height); ++y)
        for (int x = area.left; x < area.right && x < static_cast<int>(image.width); ++x) {
            const unsigned char* pixel = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
            bool same = true;
            for (int c = 0; c < 3; ++c) same = same && std::abs(pixel[c] - want[c]) <= 10;
            if (!same) continue;
            ++blob.count;
            blob.left = std::min<double>(blob.left, x);
            blob.right = std::max<double>(blob.right, x);
            blob.top = std::min<double>(blob.top, y);
            blob.bottom = std::max<double>(blob.bottom, y);
            blob.sumX += x;
            blob.sumY += y;
            ++rows[y];
            ++columns[x];
        }
    for (const auto& [row, n] : rows)
        if (blob.busiestRow < 0 || n > rows[blob.busiestRow]) blob.busiestRow = row;
    for (const auto& [column, n] : columns)
        if (blob.busiestColumn < 0 || n > columns[blob.busiestColumn]) blob.busiestColumn = column;
    return blob;
}

// The colours of the marks, as the legend shows them.
const unsigned int PRIMARY = 0x7b3fb5, DISPLAY = 0xe08a00, DEVICE = 0x8c564b, TARGET = 0xd4409c;
const unsigned int X_AXIS = 0xd62728, Z_AXIS = 0x1f77b4;

std::string readAll(const std::string& path) { return fileExists(path) ? readFile(path) : ""; }

}  // namespace

class Draw : public ToolTest {
protected:
    // Draws a fixture into the test's folder, checks that the SVG parses as XML and
    // renders it with rsvg-convert: the SVG's text and the picture's pixels.
    void drawAndRender(const std::string& name, std::string& svg, Image& image) {
        ASSERT_STRNE(TERVOX_RSVG_CONVERT, "") << "rsvg-convert " << MISSING_PROGRAM;
        ASSERT_STRNE(TERVOX_XMLLINT, "") << "xmllint " << MISSING_PROGRAM;
        const std::string svgPath = root + "/" + name + ".svg", pngPath = root + "/" + name + ".png";
        const ToolResult drawn = onFile(fixture(name), {"draw", "-o", svgPath});
        ASSERT_EQ(drawn.code, 0) << drawn.err;
        const ToolResult parsed = runProcess({TERVOX_XMLLINT, "--noout", svgPath});
        ASSERT_EQ(parsed.code, 0) << parsed.err;
        const ToolResult rendered = runProcess({TERVOX_RSVG_CONVERT, "-o", pngPath, svgPath});
        ASSERT_EQ(rendered.code, 0) << rendered.err;
        ASSERT_TRUE(readPng(pngPath, image));
        svg = readFile(svgPath);
    }
};

// Two displays 4 m apart (the primary one listed second), 1 m apart in height and depth,
// and a device between them turned a quarter turn about y with a target 0.2 m ahead of it
// along its own z. Every distance on the page must be the distance in the file times one
// scale, in every view, and the views must line up.
TEST_F(Draw, RendersEachDisplayAndDeviceWhereItsValuesPutThem) {
    std::string svg;
    Image image;
    ASSERT_NO_FATAL_FAILURE(drawAndRender("draw-far-apart.xml", svg, image));

    const Area frontArea = viewArea(svg, "front"), topArea = viewArea(svg, "top"), sideArea = viewArea(svg, "side");
    ASSERT_GT(frontArea.right, 0) << svg;
    const Blob left = find(image, frontArea, PRIMARY), right = find(image, frontArea, DISPLAY);
    const Blob device = find(image, frontArea, DEVICE), target = find(image, frontArea, TARGET);
    ASSERT_GT(left.count, 0);
    ASSERT_GT(right.count, 0);
    ASSERT_GT(device.count, 0);
    ASSERT_GT(target.count, 0);
    const double scale = (right.centreX() - left.centreX()) / 4.0;  // pixels per metre
    ASSERT_GT(scale, 20);
    // Front view: x to the right, y up.
    EXPECT_NEAR(right.centreY() - left.centreY(), -1.0 * scale, 2);
    EXPECT_NEAR(device.centreX() - left.centreX(), 2.0 * scale, 2);
    EXPECT_NEAR(device.centreY() - left.centreY(), -1.5 * scale, 2);
    EXPECT_NEAR(target.centreX() - device.centreX(), 0.2 * scale, 2);  // the device's z is the room's x
    EXPECT_NEAR(target.centreY(), device.centreY(), 2);
    // The rectangles have their sizes (the outlines add their width, 4 and 3 pixels).
    EXPECT_NEAR(left.right - left.left, 0.6 * scale + 3, 2);
    EXPECT_NEAR(left.bottom - left.top, 0.4 * scale + 3, 2);
    EXPECT_NEAR(right.right - right.left, 0.4 * scale + 2, 2);
    EXPECT_NEAR(right.bottom - right.top, 0.3 * scale + 2, 2);

    // Top view, above the front view: the same x; z toward the bottom of the page. The
    // displays are seen edge on.
    const Blob topLeft = find(image, topArea, PRIMARY), topRight = find(image, topArea, DISPLAY);
    const Blob topDevice = find(image, topArea, DEVICE);
    EXPECT_NEAR(topLeft.centreX(), left.centreX(), 1);
    EXPECT_NEAR(topRight.centreX(), right.centreX(), 1);
    EXPECT_NEAR(topDevice.centreX(), device.centreX(), 1);
    EXPECT_NEAR(topRight.busiestRow - topLeft.busiestRow, -1.0 * scale, 2);
    EXPECT_NEAR(topDevice.centreY() - topLeft.busiestRow, 1.0 * scale, 2);
    // The device's axes are the columns of its rotation: its x points along the room's -z
    // (up the page), its z along the room's x (to the right).
    const Blob xAxis = find(image, topArea, X_AXIS), zAxis = find(image, topArea, Z_AXIS);
    EXPECT_LT(xAxis.meanY(), topDevice.centreY() - 10);
    EXPECT_NEAR(xAxis.meanX(), topDevice.centreX() + 0.1 * scale, 0.1 * scale + 3);  // its own and its target's
    EXPECT_GT(zAxis.meanX(), topDevice.centreX() + 10);
    EXPECT_NEAR(zAxis.meanY(), topDevice.centreY(), 3);

    // Side view, beside the front view: the same y; seen from the right, z points left.
    const Blob sideLeft = find(image, sideArea, PRIMARY), sideRight = find(image, sideArea, DISPLAY);
    const Blob sideDevice = find(image, sideArea, DEVICE);
    EXPECT_NEAR(sideLeft.centreY(), left.centreY(), 1);
    EXPECT_NEAR(sideRight.centreY(), right.centreY(), 1);
    EXPECT_NEAR(sideDevice.centreY(), device.centreY(), 1);
    EXPECT_NEAR(sideRight.busiestColumn - sideLeft.busiestColumn, 1.0 * scale, 2);
    EXPECT_NEAR(sideDevice.centreX() - sideLeft.busiestColumn, -1.0 * scale, 2);
}

// A display turned a quarter turn about y (angle.y 90) and one tilted a quarter turn
// about x (angle.x 90), 2 m apart: the first turns its width into the depth and faces
// +x, the second lies flat, its height along the depth, facing down. The arrows show the
// way each screen faces.
TEST_F(Draw, TurnsEachDisplayByItsAngles) {
    std::string svg;
    Image image;
    ASSERT_NO_FATAL_FAILURE(drawAndRender("draw-angles.xml", svg, image));
    const Area frontArea = viewArea(svg, "front"), topArea = viewArea(svg, "top");
    const Blob turned = find(image, frontArea, PRIMARY), tilted = find(image, frontArea, DISPLAY);
    ASSERT_GT(turned.count, 0);
    ASSERT_GT(tilted.count, 0);
    // Front view: the turned display is seen edge on, a vertical line 0.5 m tall with its
    // arrow to the right (+x); the tilted one a horizontal line 0.6 m wide, arrow down.
    const double scale = (tilted.centreX() - turned.busiestColumn) / 2.0;  // pixels per metre
    ASSERT_GT(scale, 20);
    EXPECT_NEAR(turned.bottom - turned.top, 0.5 * scale + 3, 2);
    EXPECT_LT(turned.busiestColumn - turned.left, 4);
    EXPECT_GT(turned.right - turned.busiestColumn, 10);
    EXPECT_NEAR(tilted.right - tilted.left, 0.6 * scale + 2, 2);
    EXPECT_LT(tilted.busiestRow - tilted.top, 4);
    EXPECT_GT(tilted.bottom - tilted.busiestRow, 10);
    // Top view: the turned display's width runs along z, the tilted one is seen whole
    // (0.6 m by its 1 m height, now along z), both centred on z = 0.
    const Blob topTurned = find(image, topArea, PRIMARY), topTilted = find(image, topArea, DISPLAY);
    EXPECT_NEAR(topTurned.bottom - topTurned.top, 1.0 * scale + 3, 2);
    EXPECT_NEAR(topTurned.busiestColumn, turned.busiestColumn, 1);
    EXPECT_GT(topTurned.right - topTurned.busiestColumn, 10);  // facing +x
    EXPECT_NEAR(topTilted.right - topTilted.left, 0.6 * scale + 2, 2);
    EXPECT_NEAR(topTilted.bottom - topTilted.top, 1.0 * scale + 2, 2);
    EXPECT_NEAR(topTilted.centreY(), (topTurned.top + topTurned.bottom) / 2, 2);
}

// The same picture in a web browser: it must load as SVG with no parse error and no
// complaint about an attribute in the console.
TEST_F(Draw, OpensInChromiumWithoutErrors) {
    ASSERT_STRNE(TERVOX_CHROMIUM, "") << "chromium " << MISSING_PROGRAM;
    const std::string svgPath = root + "/far-apart.svg";
    ASSERT_EQ(onFile(fixture("draw-far-apart.xml"), {"draw", "-o", svgPath}).code, 0);
    std::vector<std::string> command = {"timeout", "120", TERVOX_CHROMIUM, "--headless", "--disable-gpu",
                                        "--no-first-run", "--disable-background-networking",
                                        "--disable-component-update", "--disable-sync",
                                        "--user-data-dir=" + root + "/chromium-profile", "--enable-logging=stderr",
                                        "--v=0", "--dump-dom", "file://" + svgPath};
    if (::geteuid() == 0) command.insert(command.begin() + 3, "--no-sandbox");  // root has no sandbox
    const ToolResult result = runProcess(command);
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out.rfind("<svg", 0), 0u) << result.out.substr(0, 2000);
    EXPECT_EQ(result.out.find("parsererror"), std::string::npos) << result.out.substr(0, 2000);
    EXPECT_NE(result.out.find("Left (id 7, primary)"), std::string::npos);
    for (const std::string& line : lines(result.err)) EXPECT_EQ(line.find(":CONSOLE"), std::string::npos) << line;
}

TEST_F(Draw, LeavesOutValuesThatCannotBeDrawnAndListsThem) {
    ASSERT_STRNE(TERVOX_XMLLINT, "") << "xmllint " << MISSING_PROGRAM;
    const ToolResult result = onFile(fixture("draw-bad-values.xml"), {"draw"});
    ASSERT_EQ(result.code, 0) << result.err;
    for (const char* listed : {
             "display.display[0] \"Not a number\" (the primary display): offset.x nan is not a number",
             "display.display[1] \"Huge\": size.width 1e+30 lies beyond \u00b11000",
             "display.display[2] \"Bad angles\": angle.x -inf is infinite",
             "display.display[2] \"Bad angles\": angle.y inf is infinite",  // 1e300 does not fit a float
             "tracker.device[0] \"Infinite rotation\": rotation.m00 inf is infinite",
             "tracker.device[0] \"Infinite rotation\": its targets, placed by the device",
             "tracker.device[1].target[0] \"Pushed away\": its position in the room lies beyond \u00b11000",
         })
        EXPECT_NE(result.out.find(escapedQuotes(listed) + "</text>"), std::string::npos) << listed;
    EXPECT_NE(result.out.find("Drawn (id 4)"), std::string::npos);
    EXPECT_NE(result.out.find("Far rotation"), std::string::npos);
    for (const char* name : {"Not a number (id", "Huge (id", "Bad angles (id", "Carried along", ">Pushed away<"})
        EXPECT_EQ(result.out.find(name), std::string::npos) << name;
    // No number in the picture's geometry is anything but a plain decimal.
    EXPECT_EQ(notPlainNumber(result.out), "");
    putFile(root + "/bad.svg", result.out);
    const ToolResult parsed = runProcess({TERVOX_XMLLINT, "--noout", root + "/bad.svg"});
    EXPECT_EQ(parsed.code, 0) << parsed.err;
}

TEST_F(Draw, NamesFromTheFileCannotBreakTheXml) {
    ASSERT_STRNE(TERVOX_XMLLINT, "") << "xmllint " << MISSING_PROGRAM;
    // Markup, a control character (as older saves wrote it) and bytes that are not UTF-8
    // in a display's and a device's name.
    const std::string file = root + "/names.xml";
    putFile(file, "<?xml version=\"1.0\" ?>\n<Settings><Hardware><Displays primary_id=\"1\">"
                  "<Display id=\"1\" name=\"&lt;/text&gt;&amp;&quot;]]&gt; &#x01; caf\xe9 \xff\xfe\">"
                  "<Size width=\"0.5\" height=\"0.3\" /></Display></Displays>"
                  "<Tracker><Devices><Device name=\"&lt;script&gt;\xc3\"/></Devices></Tracker>"
                  "</Hardware></Settings>\n");
    const std::string svgPath = root + "/names.svg";
    const ToolResult result = onFile(file, {"draw", "-o", svgPath});
    ASSERT_EQ(result.code, 0) << result.err;
    const ToolResult parsed = runProcess({TERVOX_XMLLINT, "--noout", svgPath});
    EXPECT_EQ(parsed.code, 0) << parsed.err;
    const std::string svg = readAll(svgPath);
    EXPECT_NE(svg.find("&lt;/text&gt;&amp;&quot;]]&gt;"), std::string::npos);
    EXPECT_NE(svg.find("&lt;script&gt;\xef\xbf\xbd"), std::string::npos);  // U+FFFD for the stray byte
}

TEST_F(Draw, AFileWithNoDisplaysOrDevicesGivesAPictureThatSaysSo) {
    const std::string file = root + "/empty.xml";
    putFile(file, "<?xml version=\"1.0\" ?>\n<Settings version=\"1.0\"><Hardware><Displays primary_id=\"1\"/>"
                  "<Tracker/></Hardware></Settings>\n");
    const ToolResult result = onFile(file, {"draw"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out.rfind("<?xml", 0), 0u);
    EXPECT_NE(result.out.find("No displays and no tracker devices in this file: nothing to draw."), std::string::npos);
    EXPECT_NE(result.out.find("0 displays"), std::string::npos);
}

namespace {

struct Rect {
    double left, top, right, bottom;
    bool overlaps(const Rect& o) const {
        // Touching edges and rounding of two decimals aside.
        return left < o.right - 0.1 && o.left < right - 0.1 && top < o.bottom - 0.1 && o.top < bottom - 0.1;
    }
};

double number(const TiXmlElement* e, const char* name) {
    double value = 0;
    e->QueryDoubleAttribute(name, &value);
    return value;
}

// What a view's element covers of the page, as a name (a label: a text with its white
// halo) or as a mark (a display, an arrow with its letter, a device's square, a
// target's ring); false for the grid and the lines that lead from a name to its mark.
bool coverOf(const TiXmlElement* e, Rect& rect, bool& label) {
    const std::string name = e->ValueStr();
    const std::string stroke = e->Attribute("stroke") ? e->Attribute("stroke") : "";
    const double half = number(e, "stroke-width") / 2;
    label = name == "text" && e->Attribute("paint-order");
    if (name == "text") {
        const double x = number(e, "x"), y = number(e, "y");
        const double characters = static_cast<double>(std::string(e->GetText() ? e->GetText() : "").size());
        rect = label ? Rect{x, y - 10, x + characters * 0.62 * 11, y + 3} : Rect{x - 1, y - 9, x + 7, y + 2};
        return true;
    }
    if (name == "line") {
        if (stroke == "#e4e4e4" || stroke == "#9a9a9a") return false;
        const double x1 = number(e, "x1"), y1 = number(e, "y1"), x2 = number(e, "x2"), y2 = number(e, "y2");
        rect = {std::min(x1, x2) - half, std::min(y1, y2) - half, std::max(x1, x2) + half, std::max(y1, y2) + half};
        return true;
    }
    if (name == "circle") {
        const double r = number(e, "r") + half;
        rect = {number(e, "cx") - r, number(e, "cy") - r, number(e, "cx") + r, number(e, "cy") + r};
        return true;
    }
    if (name == "rect") {
        rect = {number(e, "x"), number(e, "y"), number(e, "x") + number(e, "width"), number(e, "y") + number(e, "height")};
        return true;
    }
    if (name != "polygon") return false;
    rect = {1e9, 1e9, -1e9, -1e9};
    std::istringstream points(e->Attribute("points"));
    double x = 0, y = 0;
    char comma = 0;
    while (points >> x >> comma >> y)
        rect = {std::min(rect.left, x - half), std::min(rect.top, y - half), std::max(rect.right, x + half),
                std::max(rect.bottom, y + half)};
    return true;
}

}  // namespace

// No name sits on another name or on any mark of its view (a display, an axis, a
// device, a target), in the sample and in fixtures that crowd the marks together.
TEST_F(Draw, LabelsNeverSitOnAnotherMark) {
    for (const std::string& file : {std::string(TERVOX_TOOL_SAMPLE), fixture("draw-angles.xml"),
                                    fixture("draw-far-apart.xml"), fixture("full.xml")}) {
        const ToolResult drawn = onFile(file, {"draw"});
        ASSERT_EQ(drawn.code, 0) << drawn.err;
        TiXmlDocument svg;
        svg.Parse(drawn.out.c_str());
        ASSERT_FALSE(svg.Error()) << file;
        for (const TiXmlElement* g = svg.RootElement()->FirstChildElement("g"); g; g = g->NextSiblingElement("g")) {
            std::vector<std::pair<Rect, std::string>> labels;
            std::vector<Rect> marks;
            for (const TiXmlElement* e = g->FirstChildElement(); e; e = e->NextSiblingElement()) {
                Rect rect{};
                bool label = false;
                if (!coverOf(e, rect, label)) continue;
                if (label) labels.push_back({rect, e->GetText()});
                else marks.push_back(rect);
            }
            ASSERT_FALSE(labels.empty()) << file << " " << g->Attribute("id");
            for (std::size_t i = 0; i < labels.size(); ++i) {
                for (const Rect& mark : marks)
                    EXPECT_FALSE(labels[i].first.overlaps(mark))
                        << file << " " << g->Attribute("id") << ": " << labels[i].second << " on a mark at " << mark.left
                        << "," << mark.top;
                for (std::size_t j = 0; j < i; ++j)
                    EXPECT_FALSE(labels[i].first.overlaps(labels[j].first))
                        << file << " " << g->Attribute("id") << ": " << labels[i].second << " on " << labels[j].second;
            }
        }
    }
}

TEST_F(Draw, WritesTheFileNamedByOutputAndNeverTheSettingsFile) {
    const std::string settings = place("draw-far-apart.xml", root + "/Settings.xml");
    const ToolResult toStdout = onFile(settings, {"draw"});
    ASSERT_EQ(toStdout.code, 0) << toStdout.err;
    const ToolResult toFile = onFile(settings, {"draw", "--output", root + "/picture.svg"});
    ASSERT_EQ(toFile.code, 0) << toFile.err;
    EXPECT_TRUE(toFile.out.empty());
    EXPECT_EQ(readAll(root + "/picture.svg"), toStdout.out);

    const std::string before = readFile(settings);
    const ToolResult over = onFile(settings, {"draw", "-o", root + "/./Settings.xml"});
    EXPECT_EQ(over.code, 2);
    EXPECT_NE(over.err.find("is the settings file being drawn"), std::string::npos) << over.err;
    EXPECT_EQ(readFile(settings), before);

    const ToolResult nowhere = onFile(settings, {"draw", "-o", root + "/no/such/folder/picture.svg"});
    EXPECT_EQ(nowhere.code, 5);
    EXPECT_NE(nowhere.err.find("no/such/folder/picture.svg: "), std::string::npos) << nowhere.err;
}

// The picture of the sample file in the README is what draw makes of it, run from the
// top of the tree: docs/sample-setup.svg is made again whenever the drawing changes.
TEST_F(Draw, TheReadmePictureOfTheSampleIsUpToDate) {
    const std::string sample = TERVOX_TOOL_SAMPLE, shown = "examples/sample/Settings.xml";
    ASSERT_EQ(sample.compare(sample.size() - shown.size(), shown.size(), shown), 0) << sample;
    const std::string top = sample.substr(0, sample.size() - shown.size());
    ToolResult result = onFile(sample, {"draw"});
    ASSERT_EQ(result.code, 0) << result.err;
    for (std::size_t at = 0; (at = result.out.find(sample, at)) != std::string::npos; at += shown.size())
        result.out.replace(at, sample.size(), shown);
    EXPECT_TRUE(readAll(top + "docs/sample-setup.svg") == result.out)
        << "make it again: tervox-settings --file " << shown << " draw -o docs/sample-setup.svg";
}

}  // namespace test
}  // namespace tervox
