/*
 * Takes typed values out of a parsed JSON object and turns whatever does not fit into an error
 * carrying the path of the value. The readers share one pattern: look the key up with member(),
 * stop quietly if it is absent, check the type through wrongType(), then any range, and assign the
 * output last. Because problems are collected in a list, a caller can go on to the next member and
 * gather several of them in one pass.
 */
#include "JsonReader.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace tool {

namespace {

const std::size_t TEXT_FIELD_MAX = 127;  // the fixed text fields of the display records

// The order matters: is_number() is also true for whole numbers, so they must be tested first to
// get the narrower name.
std::string typeName(const Json& value) {
    if (value.is_boolean()) return "true or false";
    if (value.is_number_integer()) return "a whole number";
    if (value.is_number()) return "a number";
    if (value.is_string()) return "a text";
    if (value.is_array()) return "a list";
    if (value.is_object()) return "an object";
    return "null";
}

// A key as a JSON pointer token.
std::string escape(const std::string& key) {
    // Working character by character keeps an inserted "~" from being escaped again: "a/b~c"
    // becomes "a~1b~0c".
    std::string out;
    for (const char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

}  // namespace

bool Reader::wrongType(const Json& value, const std::string& path, const char* expected) {
    error(path, std::string("expected ") + expected + ", found " + typeName(value));
    return false;
}

void Reader::unknownKeys(const Json& value, const std::string& path, const char* const* names, std::size_t count) {
    for (auto it = value.begin(); it != value.end(); ++it) {
        bool isKnown = false;
        for (std::size_t i = 0; i < count; ++i) isKnown = isKnown || it.key() == names[i];
        if (!isKnown) error(path + "/" + escape(it.key()), "unknown key");
    }
}

// Unknown keys are recorded but do not make the result false, so the caller still reads the known
// members. An empty path means the document itself and is reported as "/".
bool Reader::object(const Json& value, const std::string& path, std::initializer_list<const char*> known) {
    if (!value.is_object()) return wrongType(value, path.empty() ? "/" : path, "an object");
    unknownKeys(value, path, known.begin(), known.size());
    return true;
}

const Json* Reader::member(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool Reader::flag(const Json& object, const std::string& path, const char* key, bool& out) {
    const Json* value = member(object, key);
    if (!value) return false;
    if (!value->is_boolean()) return wrongType(*value, path + "/" + key, "true or false");
    out = value->get<bool>();
    return true;
}

bool Reader::integer(const Json& object, const std::string& path, const char* key, int& out) {
    const Json* value = member(object, key);
    if (!value) return false;
    if (!value->is_number_integer()) return wrongType(*value, path + "/" + key, "a whole number");
    // Unsigned values are compared as unsigned: read as a long long, 18446744073709551615 would
    // typically turn into -1 and pass. So 2147483648 is refused, while -2147483648 still fits.
    const bool fits = value->is_number_unsigned()
                          ? value->get<unsigned long long>() <= static_cast<unsigned long long>(std::numeric_limits<int>::max())
                          : value->get<long long>() >= std::numeric_limits<int>::min() &&
                                value->get<long long>() <= std::numeric_limits<int>::max();
    if (!fits) {
        error(path + "/" + key, "out of the range of a 32-bit whole number");
        return false;
    }
    out = static_cast<int>(value->get<long long>());
    return true;
}

bool Reader::real(const Json& object, const std::string& path, const char* key, float& out) {
    const Json* value = member(object, key);
    if (!value) return false;
    if (!value->is_number()) return wrongType(*value, path + "/" + key, "a number");
    const double number = value->get<double>();
    // The check is made on the double, because converting a value beyond the float range is
    // undefined; 1e39 stops here.
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
        error(path + "/" + key, "out of the range of a 32-bit float");
        return false;
    }
    out = static_cast<float>(number);
    return true;
}

bool Reader::text(const Json& object, const std::string& path, const char* key, std::string& out) {
    const Json* value = member(object, key);
    if (!value) return false;
    if (!value->is_string()) return wrongType(*value, path + "/" + key, "a text");
    const std::string& text = value->get_ref<const std::string&>();
    if (text.find('\0') != std::string::npos) {
        error(path + "/" + key, "holds a NUL character");
        return false;
    }
    out = text;
    return true;
}

void Reader::field(const Json& object, const std::string& path, const char* key, char (&out)[128]) {
    std::string value;
    if (!text(object, path, key, value)) return;
    if (value.size() > TEXT_FIELD_MAX) {
        error(path + "/" + key, "longer than 127 characters");
        return;
    }
    // The extra byte is the terminating NUL, so 127 bytes of text fill the 128 exactly. The size
    // counts bytes, so a UTF-8 letter of two bytes counts twice.
    std::memcpy(out, value.c_str(), value.size() + 1);
}

void Reader::floats(const Json& object, const std::string& path, const char* key, const char* const* names,
                    int count, float* out) {
    const Json* value = member(object, key);
    if (!value) return;
    const std::string here = path + "/" + key;
    if (!value->is_object()) {
        wrongType(*value, here, "an object");
        return;
    }
    unknownKeys(*value, here, names, static_cast<std::size_t>(count));
    // names[i] fills out[i], so both arrays need `count` entries. A wrong component records its
    // error while the others are still stored.
    for (int i = 0; i < count; ++i) real(*value, here, names[i], out[i]);
}

const Json* Reader::list(const Json& object, const std::string& path, const char* key) {
    const Json* value = member(object, key);
    if (!value) return nullptr;
    if (!value->is_array()) {
        wrongType(*value, path + "/" + key, "a list");
        return nullptr;
    }
    return value;
}

}  // namespace tool
