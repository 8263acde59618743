// Attribute texts through the value readers and writers, against the C library's own
// conversions in the "C" locale as the reference, with the process in a locale that
// writes decimals with a comma (where one is installed).
//
// The input, up to its first NUL byte, is one attribute text. Its first eight bytes
// also serve as a float and an int for the writers.
#include <tervox/StringUtil.h>
#include <tervox/TiXmlUtil.h>

#include <tinyxml.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <locale.h>

using tervox::internal::StringUtil;
using tervox::internal::TiXmlUtil;

namespace {

void fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "%s: attribute text \"%s\"\n", what, text.c_str());
    std::abort();
}

// Runs the C library's conversions in the "C" locale on this thread.
class CLocale {
public:
    CLocale() : previous_(::uselocale(cLocale())) {}
    ~CLocale() { ::uselocale(previous_); }
    CLocale(const CLocale&) = delete;
    CLocale& operator=(const CLocale&) = delete;

private:
    static locale_t cLocale() {
        static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        return locale;
    }
    locale_t previous_;
};

void setCommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
        if (std::setlocale(LC_ALL, name)) return;
}

// The float nearest to `value` under IEEE rounding to nearest, ties to even.
float nearestFloat(double value) {
    if (std::isnan(value) || std::fabs(value) <= static_cast<double>(FLT_MAX))
        return static_cast<float>(value);
    // Beyond FLT_MAX: up to the midpoint between FLT_MAX and 2^128 the result is FLT_MAX;
    // the midpoint itself rounds to the even neighbour, infinity.
    const double midpoint = 0x1.ffffffp127;
    const float magnitude = std::fabs(value) >= midpoint ? INFINITY : FLT_MAX;
    return value < 0 ? -magnitude : magnitude;
}

bool sameFloat(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void checkInteger(TiXmlElement& element, const std::string& text) {
    const int untouched = 0x5EED;
    int value = untouched;
    TiXmlUtil::getAttribute(&element, "v", value);
    int reference = untouched;
    {
        CLocale c;
        if (std::sscanf(text.c_str(), "%d", &reference) != 1) reference = untouched;
    }
    if (value != reference) fail("integer differs from sscanf %d", text);
}

void checkFloat(TiXmlElement& element, const std::string& text) {
    const float untouched = 1234.5f;
    float value = untouched;
    TiXmlUtil::getAttribute(&element, "v", value);
    float reference = untouched;
    {
        CLocale c;
        double number = 0;
        if (std::sscanf(text.c_str(), "%lf", &number) == 1) reference = nearestFloat(number);
    }
    if (!sameFloat(value, reference)) fail("float differs from sscanf %lf", text);
}

void checkBoolean(TiXmlElement& element, const std::string& text) {
    std::string lowered = text;
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    bool reference = false;
    for (const char* truth : {"true", "t", "yes", "y", "on", "enabled", "1"})
        if (lowered == truth) reference = true;
    for (bool before : {false, true}) {
        bool value = before;
        TiXmlUtil::getAttribute(&element, "v", value);
        if (value != reference) fail("boolean differs from the seven true texts", text);
    }
    bool missing = true;
    TiXmlUtil::getAttribute(&element, "absent", missing);
    if (missing) fail("a missing boolean reads as true", text);
}

// Fields are 128 characters: the text lands cut to 127, and never past the field.
void checkText(TiXmlElement& element, const std::string& text) {
    const std::size_t size = StringUtil::FIELD_SIZE;
    std::unique_ptr<char[]> field(new char[size]);
    std::memset(field.get(), 'x', size);
    TiXmlUtil::getAttribute(&element, "v", field.get());
    const std::string expected = text.substr(0, size - 1);
    if (std::strlen(field.get()) != expected.size() || expected != field.get())
        fail("text field differs from the attribute", text);

    std::unique_ptr<char[]> upper(new char[size]);
    const int count = StringUtil::toUpper(text.c_str(), upper.get());
    if (count != static_cast<int>(expected.size())) fail("toUpper count", text);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const char c = expected[i];
        const char want = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper[i] != want) fail("toUpper changed a byte it should not", text);
    }
}

// A float written in the file's form reads back as the same six-decimal text.
void checkFloatWriter(const uint8_t* data, std::size_t size, const std::string& text) {
    if (size < 4) return;
    float written[2];
    std::memcpy(&written[0], data, 4);
    written[1] = -written[0];
    TiXmlElement element("Vector");
    TiXmlUtil::setAttribute(&element, TiXmlUtil::ATTRIBUTE_TYPE_VECTOR2, written);
    const char* x = element.Attribute("x");
    if (!x) fail("float writer wrote no \"x\"", text);
    std::string reference;
    if (std::isnan(written[0])) {
        reference = "nan";
    } else if (std::isinf(written[0])) {
        reference = written[0] < 0 ? "-inf" : "inf";
    } else {
        CLocale c;
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(written[0]));
        reference = buffer;
    }
    if (reference != x) fail("float writer differs from printf %f", x);

    float back[2] = {0.5f, 0.5f};
    TiXmlUtil::getAttribute(&element, TiXmlUtil::ATTRIBUTE_TYPE_VECTOR2, back);
    TiXmlElement again("Vector");
    TiXmlUtil::setAttribute(&again, TiXmlUtil::ATTRIBUTE_TYPE_VECTOR2, back);
    if (std::string(again.Attribute("x")) != x || std::string(again.Attribute("y")) != element.Attribute("y"))
        fail("float read back is written differently", x);
}

// TinyXML's integer setter gives the "%d" form, which reads back as the same value.
void checkIntegerWriter(const uint8_t* data, std::size_t size) {
    if (size < 8) return;
    int written = 0;
    std::memcpy(&written, data + 4, sizeof written);
    TiXmlElement element("Integer");
    element.SetAttribute("i", written);
    char reference[32];
    std::snprintf(reference, sizeof reference, "%d", written);
    if (std::string(element.Attribute("i")) != reference) fail("integer writer", reference);
    int back = written ^ 1;
    TiXmlUtil::getAttribute(&element, "i", back);
    if (back != written) fail("integer read back", reference);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool locale = (setCommaLocale(), true);
    (void)locale;
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    TiXmlElement element("Value");
    element.SetAttribute("v", text.c_str());
    checkInteger(element, text);
    checkFloat(element, text);
    checkBoolean(element, text);
    checkText(element, text);
    checkFloatWriter(data, size, text);
    checkIntegerWriter(data, size);
    return 0;
}
