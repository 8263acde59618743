/*
 * Turns typed setting values into text and back. parseValue picks a parser by type, and
 * formatValue goes the other way, with shortestFloat writing the numbers so that they read back as
 * the same floats. A parser that refuses its text returns false with the reason in `why` and
 * leaves the caller's value untouched. quoted and readQuoted are a matching pair for text in
 * double quotes, and quoted also shows the offending text in the parsers' messages. The functions
 * share no changing state, so no order of calls is needed.
 */
#include "keys/KeyValue.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "util/ValueText.h"
#include "util/XmlText.h"

namespace tervox {
namespace internal {
namespace keys {

namespace {

// Both word lists are matched without regard to case, so "Yes" and "ON" are accepted too.
// formatValue writes back just "true" or "false", whichever word was read.
const char* const TRUE_WORDS[] = {"true", "yes", "on", "1"};
const char* const FALSE_WORDS[] = {"false", "no", "off", "0"};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A text of blanks alone gives an empty string: `first` runs up to `last`, and the second loop
// then has nothing left to do.
std::string trimmed(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && isBlank(text[first])) ++first;
    while (last > first && isBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// Reads the whole text as a decimal int and writes `value` only on success. Blanks are not
// skipped, so " 5" is refused.
bool parseInt(const std::string& text, int& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars takes a leading minus but no plus, so the plus is stepped over here.
    if (first != last && *first == '+') ++first;
    if (first == last) return false;
    int parsed = 0;
    const std::from_chars_result result = std::from_chars(first, last, parsed);
    // from_chars stops at the first character that does not belong to the number, so "12abc" ends
    // before `last` and is refused. A number too large for int is caught by the error code.
    if (result.ec != std::errc() || result.ptr != last) return false;
    value = parsed;
    return true;
}

// A finite float written in decimal, fixed or with an exponent. "range" tells a number
// beyond the 32-bit range from a text that is no number.
enum class FloatText { OK, NOT_A_NUMBER, OUT_OF_RANGE };

FloatText parseFloat(const std::string& text, float& value) {
    // The texts the library writes for infinite and not-a-number floats, so that a value
    // read from the file can be named; set() refuses to store them.
    for (const char* word : {"inf", "-inf", "nan"}) {
        // These words are matched exactly, in lower case, before the number parser runs; its
        // finite check further down would refuse them.
        if (text != word) continue;
        value = word[0] == 'n' ? std::numeric_limits<float>::quiet_NaN()
                               : (word[0] == '-' ? -1 : 1) * std::numeric_limits<float>::infinity();
        return FloatText::OK;
    }
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    if (first == last) return FloatText::NOT_A_NUMBER;
    float parsed = 0.0f;
    const std::from_chars_result result =
        std::from_chars(first, last, parsed, std::chars_format::general);
    // The end is tested before the range, so that trailing characters decide first: "1e99" is
    // OUT_OF_RANGE, but "1e99x" is NOT_A_NUMBER. On a range error from_chars still sets `ptr` past
    // the number, which makes this order work.
    if (result.ptr != last) return FloatText::NOT_A_NUMBER;
    if (result.ec == std::errc::result_out_of_range) return FloatText::OUT_OF_RANGE;
    // from_chars reads spellings such as "infinity" without an error, so the finite check has to
    // turn them away.
    if (result.ec != std::errc() || !std::isfinite(parsed)) return FloatText::NOT_A_NUMBER;  // "infinity", ...
    value = parsed;
    return FloatText::OK;
}

// Splits "(1, 2; 3)" into its numbers: the parentheses are optional, and commas,
// semicolons and blanks all separate.
std::vector<std::string> numbersOf(const std::string& text) {
    std::string inner = trimmed(text);
    // The size is tested first because front() and back() must not be called on an empty string.
    // Parentheses are dropped only as a pair; a single one stays in its part and fails later as no
    // number.
    if (inner.size() >= 2 && inner.front() == '(' && inner.back() == ')')
        inner = inner.substr(1, inner.size() - 2);
    std::vector<std::string> parts;
    std::string part;
    for (const char c : inner) {
        if (c == ',' || c == ';' || isBlank(c)) {
            // Runs of separators make no empty parts. In "1, 2" the comma stores "1", and the
            // blank after it finds `part` empty and adds nothing.
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    // The last number has no separator behind it, so it is stored here.
    if (!part.empty()) parts.push_back(part);
    return parts;
}

}  // namespace

Value Value::ofBool(bool value) {
    Value v;
    v.type = SettingsKeys::VALUE_TYPE_BOOL;
    v.flag = value;
    return v;
}

Value Value::ofInt(int value) {
    Value v;
    v.type = SettingsKeys::VALUE_TYPE_INT;
    v.integer = value;
    return v;
}

Value Value::ofFloat(float value) {
    Value v;
    v.type = SettingsKeys::VALUE_TYPE_FLOAT;
    v.count = 1;
    v.floats[0] = value;
    return v;
}

Value Value::ofText(const std::string& value) {
    Value v;
    v.type = SettingsKeys::VALUE_TYPE_TEXT;
    v.text = value;
    return v;
}

Value Value::ofChoice(const std::string& name) {
    Value v;
    v.type = SettingsKeys::VALUE_TYPE_CHOICE;
    v.text = name;
    return v;
}

// The count alone decides the type: nine floats make a matrix, another count a vector. The values
// are copied, so the caller's array need not outlive the call.
Value Value::ofFloats(const float* values, unsigned int count) {
    Value v;
    v.type = count == 9 ? SettingsKeys::VALUE_TYPE_MATRIX : SettingsKeys::VALUE_TYPE_VECTOR;
    v.count = count;
    for (unsigned int i = 0; i < count && i < 9; ++i) v.floats[i] = values[i];
    return v;
}

// Only the members that the type uses are compared, so leftovers in the others cannot make two
// values differ.
bool operator==(const Value& a, const Value& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
        case SettingsKeys::VALUE_TYPE_BOOL: return a.flag == b.flag;
        case SettingsKeys::VALUE_TYPE_INT: return a.integer == b.integer;
        case SettingsKeys::VALUE_TYPE_TEXT:
        case SettingsKeys::VALUE_TYPE_CHOICE: return a.text == b.text;
        default: break;
    }
    // Floats, vectors and matrices get here. The count keeps a vector of two apart from one of
    // three that starts with the same numbers.
    if (a.count != b.count) return false;
    for (unsigned int i = 0; i < a.count; ++i)
        if (!(a.floats[i] == b.floats[i]) && !(std::isnan(a.floats[i]) && std::isnan(b.floats[i]))) return false;
    return true;
}

std::string shortestFloat(float value) {
    char text[64];
    // Without a precision argument to_chars writes the shortest text that reads back exactly. It
    // adds no terminating null, so the string is built from the end pointer it returns.
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Going through the text drops the float's rounding error: a plain conversion of the float nearest
// 0.06 gives about 0.0599999987, while reading "0.06" as a double gives the double nearest 0.06.
double floatAsDouble(float value) {
    const std::string text = shortestFloat(value);
    double nearest = value;
    std::from_chars(text.data(), text.data() + text.size(), nearest);
    return nearest;
}

std::string formatValue(const Value& value) {
    switch (value.type) {
        case SettingsKeys::VALUE_TYPE_BOOL: return value.flag ? "true" : "false";
        case SettingsKeys::VALUE_TYPE_INT: return std::to_string(value.integer);
        case SettingsKeys::VALUE_TYPE_FLOAT: return shortestFloat(value.real());
        case SettingsKeys::VALUE_TYPE_TEXT:
        case SettingsKeys::VALUE_TYPE_CHOICE: return value.text;
        default: break;
    }
    // Matrices row by row, the rows separated by semicolons.
    const unsigned int row = value.count == 9 ? 3 : value.count;
    std::string text = "(";
    // For a matrix `row` is 3, so "; " comes before items 3 and 6. For a vector `row` equals the
    // count, so `i % row` is not 0 after the first item and commas are used throughout. With a
    // count of 0 the loop is skipped and the result is "()".
    for (unsigned int i = 0; i < value.count; ++i)
        text += (i == 0 ? "" : (i % row == 0 ? "; " : ", ")) + shortestFloat(value.floats[i]);
    return text + ")";
}

namespace {

bool parseBool(const std::string& text, Value& value, std::string& why) {
    for (const char* word : TRUE_WORDS)
        if (equalIgnoringCase(text, word)) return (value = Value::ofBool(true)), true;
    for (const char* word : FALSE_WORDS)
        if (equalIgnoringCase(text, word)) return (value = Value::ofBool(false)), true;
    why = quoted(text) + " is not true or false";
    return false;
}

// Parses an int; the second, wider parse serves only to choose the message when that fails.
bool parseWhole(const std::string& text, Value& value, std::string& why) {
    int parsed = 0;
    if (parseInt(text, parsed)) return (value = Value::ofInt(parsed)), true;
    long long wide = 0;
    // The test is whether the digits reach the end of the text, not whether they fit a long long:
    // "3000000000" is reported as out of range, "3x" as no whole number. An empty text would also
    // end where it starts, hence the last condition.
    const bool isNumber = std::from_chars(text.data(), text.data() + text.size(), wide).ptr ==
                          text.data() + text.size() && !text.empty();
    why = quoted(text) + (isNumber ? " is outside the range of a 32-bit whole number" : " is not a whole number");
    return false;
}

// A float, or the `components` floats of a vector or matrix.
bool parseFloats(ValueType type, unsigned int components, const std::string& text, Value& value,
                 std::string& why) {
    // A single float is not split, so "(1)" and "1 2" are refused as they stand and not taken
    // apart into numbers.
    const std::vector<std::string> parts =
        type == SettingsKeys::VALUE_TYPE_FLOAT ? std::vector<std::string>{text} : numbersOf(text);
    if (parts.size() != components) {
        why = quoted(text) + " is not " + std::to_string(components) + " numbers" +
              (components == 9 ? " (a 3x3 matrix, row by row)" : "");
        return false;
    }
    // The floats are collected in a local Value, so a bad third number does not leave the caller
    // with two new ones.
    Value parsed;
    parsed.type = type;
    parsed.count = components;
    for (unsigned int i = 0; i < components; ++i) {
        const FloatText result = parseFloat(parts[i], parsed.floats[i]);
        if (result == FloatText::OUT_OF_RANGE) {
            why = quoted(parts[i]) + " is outside the range of a 32-bit float";
            return false;
        }
        if (result != FloatText::OK) {
            why = quoted(parts[i]) + " is not a number";
            return false;
        }
    }
    value = parsed;
    return true;
}

}  // namespace

// Texts and choices always succeed; float, vector and matrix types share the default branch, where
// `components` sets how many numbers are required.
bool parseValue(ValueType type, unsigned int components, const std::string& text, Value& value,
                std::string& why) {
    switch (type) {
        case SettingsKeys::VALUE_TYPE_BOOL: return parseBool(text, value, why);
        case SettingsKeys::VALUE_TYPE_INT: return parseWhole(text, value, why);
        case SettingsKeys::VALUE_TYPE_TEXT: value = Value::ofText(text); return true;
        case SettingsKeys::VALUE_TYPE_CHOICE: value = Value::ofChoice(text); return true;
        default: return parseFloats(type, components, text, value, why);
    }
}

bool fitsFileForm(float value, float& readBack) {
    double read = 0.0;
    // For a value that is not finite the first test ends the condition before anything is
    // formatted, and `readBack` is the value itself.
    if (!std::isfinite(value) || !readDouble(formatFloat(static_cast<double>(value)).c_str(), read)) {
        readBack = value;
        return false;
    }
    // Compared as floats, not doubles: 0.06 is written as 0.060000 and rounds to the same float,
    // so it fits. 1e-07 becomes 0.000000, reads back as 0 and does not fit.
    readBack = roundToFloat(read);
    return readBack == value;
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        // The byte must be unsigned here: where char is signed, 0x93 would be negative, pass for a
        // control character and print with extra leading digits.
        const unsigned char u = static_cast<unsigned char>(c);
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
        const std::size_t length = utf8Length(bytes + at, bytes + text.size());
        char escape[8];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (length == 0 || u < 0x20 || u == 0x7F) {
            // The escape takes four characters and a null, such as \x93. A carriage return is
            // written this way too, as \x0D.
            std::snprintf(escape, sizeof escape, "\\x%02X", u);
            out += escape;
        } else {
            // A valid UTF-8 character is copied whole and skipped by its length; the `continue`
            // avoids the single-byte step below.
            out.append(text, at, length);
            at += length;
            continue;
        }
        ++at;
    }
    return out + "\"";
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The character of the escape at `form[at]` (after its backslash); -1 for none.
int escaped(const std::string& form, std::size_t& at) {
    switch (form[at]) {
        case '"': return '"';
        case '\\': return '\\';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case 'x': {
            // Both hex digits must lie inside the form before they are read.
            if (at + 2 >= form.size()) return -1;
            const int high = hexDigit(form[at + 1]), low = hexDigit(form[at + 2]);
            if (high < 0 || low < 0) return -1;
            // Leaves `at` on the second digit, as the caller's loop steps on by one. For \x93 the
            // result is 9 * 16 + 3 = 147; returning an int keeps byte 255 distinct from -1.
            at += 2;
            return high * 16 + low;
        }
    }
    return -1;
}

}  // namespace

// Takes form[at] to be the opening quote without looking at it. `text` is set only once the
// closing quote is found.
std::size_t readQuoted(const std::string& form, std::size_t at, std::string& text, std::string& why) {
    std::string read;
    for (std::size_t i = at + 1; i < form.size(); ++i) {
        const char c = form[i];
        if (c == '"') {
            text = read;
            return i + 1;
        }
        if (c != '\\') {
            read += c;
            continue;
        }
        const std::size_t start = i;
        // A backslash at the very end has nothing after it and counts as a bad escape.
        const int character = ++i < form.size() ? escaped(form, i) : -1;
        if (character < 0) {
            // Picks how much of the form to show in the message: four characters for a \x escape,
            // two for another. substr cuts this short at the end of the form.
            const std::size_t length = start + 1 < form.size() && form[start + 1] == 'x' ? 4 : 2;
            why = form.substr(start, length) +
                  " is no escape of a quoted text (\\\" \\\\ \\n \\r \\t \\xHH)";
            return std::string::npos;
        }
        read += static_cast<char>(character);
    }
    why = "the quoted text has no closing \"";
    return std::string::npos;
}

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    // With equal sizes one index can run over both texts. Only A to Z are folded, so bytes of
    // other letters must match exactly.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace keys
}  // namespace internal
}  // namespace tervox
