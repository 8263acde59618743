/*
 * Turns coordinates, colours and text into SVG elements appended to one string. Text goes through
 * decode, which replaces malformed bytes, then through an optional cut, and then through encode,
 * which escapes it and writes UTF-8 again. Numbers go through to_chars, so the locale's decimal
 * mark cannot get into the markup. Box tests and segment clipping are separate helpers that hold
 * no state.
 */
#include "drawing/Svg.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace tool {

namespace {

const char32_t REPLACEMENT = 0xFFFD;

// The length of the UTF-8 character at `at` and its code point, or 0 when the bytes
// there are not a well-formed character that XML allows.
std::size_t decodeOne(const std::string& text, std::size_t at, char32_t& code) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    // Lead bytes 0x80 to 0xC1 are continuation bytes or could only start overlong forms, and those
    // from 0xF5 up would exceed U+10FFFF, so both give length 0.
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                         : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    // Keeps the payload bits of the lead byte; each continuation byte then adds six. For C3 A9, 3
    // shifted by six plus 0x29 gives 0xE9.
    code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length: a code below its entry was written with more bytes than it needs, such as
    // E0 80 80, and is refused. Surrogates are refused with it.
    const char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return 0;
    if (code == 0xFFFE || code == 0xFFFF || (code < 0x20 && code != '\t' && code != '\n' && code != '\r')) return 0;
    return length;
}

// One element per character, so the sizes seen by xmlText and textLength count characters and not
// bytes.
std::vector<char32_t> decode(const std::string& text) {
    std::vector<char32_t> codes;
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t length = decodeOne(text, at, code);
        // Tab, newline and carriage return are the only codes below 0x20 that decodeOne lets
        // through, and they become spaces.
        codes.push_back(length == 0 ? REPLACEMENT : code < 0x20 ? U' ' : code);
        // A bad byte advances by one only, so decoding resumes at the very next byte. A three-byte
        // character cut after two bytes yields two replacements.
        at += length == 0 ? 1 : length;
    }
    return codes;
}

// Expects a valid code point and does not check it. U+2026, for example, becomes E2 80 A6.
void encode(char32_t code, std::string& out) {
    switch (code) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    case '\'': out += "&apos;"; return;
    default: break;
    }
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

bool Box::overlaps(const Box& other) const {
    // Strict comparisons: boxes that merely share an edge do not overlap.
    return x < other.x + other.width && other.x < x + width && y < other.y + other.height && other.y < y + height;
}

bool Box::contains(const Box& other) const {
    // Edges count as inside, so a box contains itself.
    return other.x >= x && other.y >= y && other.x + other.width <= x + width && other.y + other.height <= y + height;
}

std::string xmlText(const std::string& text, std::size_t limit) {
    std::vector<char32_t> codes = decode(text);
    const bool cut = codes.size() > limit;
    // Leaves one place for the ellipsis: "abcdefg" with limit 5 becomes "abcd…". Cutting before
    // escaping means that an entity such as &amp;amp; is never split.
    if (cut) codes.resize(limit > 0 ? limit - 1 : 0);
    std::string out;
    for (const char32_t code : codes) encode(code, out);
    if (cut) encode(0x2026, out);  // ellipsis
    return out;
}

std::size_t textLength(const std::string& text, std::size_t limit) {
    const std::size_t length = decode(text).size();
    // A cut text has exactly `limit` characters, its ellipsis included, and an escaped character
    // counts as one.
    return length > limit ? limit : length;
}

std::string shortNumber(double value) {
    // Narrowed first because the shortest text depends on the type: 0.1 read as a float and
    // widened would otherwise print as 0.10000000149011612.
    const float single = static_cast<float>(value);
    if (std::isnan(single)) return "nan";
    if (std::isinf(single)) return single < 0 ? "-inf" : "inf";
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, single);
    return std::string(buffer, result.ptr);
}

std::string svgNumber(double value) {
    if (!std::isfinite(value)) value = 0;  // never reached: callers draw finite values only
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    std::string text(buffer, result.ptr);
    // Trims zeros only while a decimal point remains, and stops once it is removed, so "12.50"
    // becomes "12.5" and "100.00" becomes "100", not "1".
    while (text.find('.') != std::string::npos && (text.back() == '0' || text.back() == '.')) {
        const bool point = text.back() == '.';
        text.pop_back();
        if (point) break;
    }
    // A small negative such as -0.001 is rounded to "-0.00" and trimmed to "-0"; the sign is
    // dropped.
    return text == "-0" ? "0" : text;
}

bool clipSegment(const Box& box, double& x1, double& y1, double& x2, double& y2) {
    // Liang-Barsky: the part of the segment, as t from 0 to 1, inside each edge in turn.
    const double dx = x2 - x1, dy = y2 - y1;
    // In the order left, right, top, bottom: p is the movement toward the outside of that edge,
    // and q the distance of the start point inside it.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - box.x, box.x + box.width - x1, y1 - box.y, box.y + box.height - y1};
    double from = 0, to = 1;
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge, so it is wholly inside or wholly outside it. A segment of zero
        // length takes this path for each edge and is tested as a point.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        // Negative p means the segment enters across this edge, positive that it leaves. For a box
        // from 0 to 10 and a segment from (-5, 5) to (15, 5), t is 0.25 on entering and 0.75 on
        // leaving, giving (0, 5) to (10, 5).
        if (p[i] < 0) from = std::max(from, t);
        else to = std::min(to, t);
        if (from > to) return false;
    }
    // The new start is held back because the end point is still computed from the old x1 and y1.
    // The arguments change only when the result is true.
    const double startX = x1 + from * dx, startY = y1 + from * dy;
    x2 = x1 + to * dx;
    y2 = y1 + to * dy;
    x1 = startX;
    y1 = startY;
    return true;
}

// Here and in the other shapes, colours and `extra` are inserted as they are, so callers must pass
// valid attribute text.
void SvgWriter::line(double x1, double y1, double x2, double y2, const std::string& stroke, double width,
                     const std::string& extra) {
    out_ += "<line x1=\"" + svgNumber(x1) + "\" y1=\"" + svgNumber(y1) + "\" x2=\"" + svgNumber(x2) + "\" y2=\"" +
            svgNumber(y2) + "\" stroke=\"" + stroke + "\" stroke-width=\"" + svgNumber(width) + "\"" +
            (extra.empty() ? "" : " " + extra) + "/>\n";
}

void SvgWriter::circle(double x, double y, double r, const std::string& fill, const std::string& stroke,
                       double width) {
    out_ += "<circle cx=\"" + svgNumber(x) + "\" cy=\"" + svgNumber(y) + "\" r=\"" + svgNumber(r) + "\" fill=\"" +
            fill + "\" stroke=\"" + stroke + "\" stroke-width=\"" + svgNumber(width) + "\"/>\n";
}

void SvgWriter::rect(const Box& box, const std::string& fill, const std::string& stroke, double width,
                     const std::string& extra) {
    out_ += "<rect x=\"" + svgNumber(box.x) + "\" y=\"" + svgNumber(box.y) + "\" width=\"" + svgNumber(box.width) +
            "\" height=\"" + svgNumber(box.height) + "\" fill=\"" + fill + "\" stroke=\"" + stroke +
            "\" stroke-width=\"" + svgNumber(width) + "\"" + (extra.empty() ? "" : " " + extra) + "/>\n";
}

// Only `content` is escaped; y is the baseline of the text, not its top.
void SvgWriter::text(double x, double y, const std::string& content, const std::string& extra, std::size_t limit) {
    out_ += "<text x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(y) + "\"" + (extra.empty() ? "" : " " + extra) + ">" +
            xmlText(content, limit) + "</text>\n";
}

}  // namespace tool
