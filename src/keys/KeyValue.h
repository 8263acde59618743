// One value of a key, typed, and its text form: what get() prints and set() parses; and
// whether the file's number form holds a float.
#ifndef TERVOX_KEYS_KEYVALUE_H
#define TERVOX_KEYS_KEYVALUE_H

#include <string>

#include <tervox/SettingsKeys.h>

namespace tervox {
namespace internal {
namespace keys {

using ValueType = SettingsKeys::ValueType;

struct Value {
    ValueType type = SettingsKeys::VALUE_TYPE_TEXT;
    bool flag = false;       // bool
    int integer = 0;         // int
    unsigned int count = 0;  // floats used: 1 for a float, 2 or 3 for a vector, 9 for a matrix
    float floats[9] = {};
    std::string text;        // text, and the name of a choice

    static Value ofBool(bool value);
    static Value ofInt(int value);
    static Value ofFloat(float value);
    static Value ofText(const std::string& value);
    static Value ofChoice(const std::string& name);
    // A vector of `count` floats, or a matrix of nine when `count` is 9.
    static Value ofFloats(const float* values, unsigned int count);

    float real() const { return floats[0]; }
};

// Same type and same content (floats compared as numbers: 0 equals -0; not-a-number
// equals not-a-number).
bool operator==(const Value& a, const Value& b);
inline bool operator!=(const Value& a, const Value& b) { return !(a == b); }

// The text form: "true", "-5", "0.065", the text or name itself, "(1, 2, 3)",
// "(1, 0, 0; 0, 1, 0; 0, 0, 1)".
std::string formatValue(const Value& value);

// The shortest text that reads back as the same float ("0.06", "1", "-2.5", "1e-07").
std::string shortestFloat(float value);

// The double nearest the float's shortest text (0.06 for the float nearest 0.06).
double floatAsDouble(float value);

// Parses the text form of a value of `type` with `components` floats. Choices are taken
// as texts (the caller matches them against the names). False, with `why` saying what
// the text is not, when it is not a value of the type; a float beyond the 32-bit range
// is refused there too.
bool parseValue(ValueType type, unsigned int components, const std::string& text, Value& value,
                std::string& why);

// Whether the file's six-decimal form of `value` reads back as `value` itself; when not,
// `readBack` is what it would read back as. Infinite and not-a-number values never fit.
bool fitsFileForm(float value, float& readBack);

// `text` in double quotes, with backslash escapes for quotes, backslashes, control
// characters and bytes that are not UTF-8 ("\x93"), for messages.
std::string quoted(const std::string& text);

// Reads the quoted form that quoted() writes, from the double quote at `at`: the text it
// stands for goes to `text`, and the position after its closing quote is returned. The
// escapes are \", \\, \n, \r, \t and \xHH. std::string::npos, with `why` saying what
// is wrong, for a form that is not closed or holds another escape.
std::size_t readQuoted(const std::string& form, std::size_t at, std::string& text, std::string& why);

// Whether `a` and `b` are equal without regard to the case of the letters A to Z.
bool equalIgnoringCase(const std::string& a, const std::string& b);

}  // namespace keys
}  // namespace internal
}  // namespace tervox

#endif
