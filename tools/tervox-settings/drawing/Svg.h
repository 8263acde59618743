// Writing SVG text: numbers in a fixed, locale-free form, texts from the settings file
// made safe for XML, and the few elements a drawing uses.
#ifndef TERVOX_TOOL_SVG_H
#define TERVOX_TOOL_SVG_H

#include <string>

namespace tool {

struct Box {
    double x = 0, y = 0, width = 0, height = 0;
    bool overlaps(const Box& other) const;
    bool contains(const Box& other) const;
};

// `text` as XML character data or attribute text: well-formed UTF-8 (a byte that is not
// part of a UTF-8 character, and a control character, becomes U+FFFD), the five XML
// characters escaped, and cut to `limit` characters with an ellipsis when longer.
std::string xmlText(const std::string& text, std::size_t limit = std::string::npos);

// The number of characters `text` has once made safe by xmlText.
std::size_t textLength(const std::string& text, std::size_t limit = std::string::npos);

// A value for people to read: the shortest text that gives back the same 32-bit float
// ("0.5", "1e+30", "nan", "-inf"), as the file's values are floats.
std::string shortNumber(double value);

// A coordinate with at most two decimals, "." as the decimal mark whatever the locale.
std::string svgNumber(double value);

// Clips the segment from (x1, y1) to (x2, y2) to `box`; false when nothing of it is
// inside.
bool clipSegment(const Box& box, double& x1, double& y1, double& x2, double& y2);

// Appends elements to an SVG document held in memory.
class SvgWriter {
public:
    void raw(const std::string& text) { out_ += text; }
    void line(double x1, double y1, double x2, double y2, const std::string& stroke, double width,
              const std::string& extra = "");
    void circle(double x, double y, double r, const std::string& fill, const std::string& stroke,
                double width);
    void rect(const Box& box, const std::string& fill, const std::string& stroke, double width,
              const std::string& extra = "");
    // `content` is plain text, made safe here; `extra` holds further attributes.
    void text(double x, double y, const std::string& content, const std::string& extra = "",
              std::size_t limit = std::string::npos);
    const std::string& str() const { return out_; }

private:
    std::string out_;
};

}  // namespace tool

#endif
