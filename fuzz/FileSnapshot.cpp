/*
 * Turns values of a settings object into text lines and compares two such lists. snapshot() passes
 * a Writer over its list to the helper that reads the values, and the Writer appends one line per
 * value. expectSame() pairs lines by position, so both lists must come from the same sequence of
 * Writer calls.
 */
#include "FileSnapshot.h"

#include <tervox/Settings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <locale.h>

namespace tervox {
namespace fuzz {

namespace {

using internal::Settings;
using internal::SettingsBase;

// "%f" in the "C" locale, and the three texts of the file for the other floats.
std::string sixDecimals(float value) {
    // Both special cases are settled before printf, whose text for them can vary, for instance
    // with a sign before nan.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // Created once and reused by later calls. uselocale switches the calling thread alone, and the
    // previous locale must be put back before returning; without the switch a host locale could
    // turn 0.5 into "0,500000".
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const locale_t previous = ::uselocale(c);
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    ::uselocale(previous);
    return buffer;
}

class Writer {
public:
    explicit Writer(Snapshot& lines) : lines_(lines) {}
    void text(const std::string& name, const char* value) {
        // Quotes surround real texts only, so a null pointer stays distinct from an empty text and
        // from the text "(null)".
        lines_.push_back(name + "=" + (value ? "\"" + std::string(value) + "\"" : "(null)"));
    }
    void integer(const std::string& name, long long value) {
        lines_.push_back(name + "=" + std::to_string(value));
    }
    void boolean(const std::string& name, bool value) {
        lines_.push_back(name + "=" + (value ? "true" : "false"));
    }
    void real(const std::string& name, float value) { lines_.push_back(name + "=" + sixDecimals(value)); }
    void reals(const std::string& name, const float* values, int count) {
        for (int i = 0; i < count; ++i) real(name + "[" + std::to_string(i) + "]", values[i]);
    }

private:
    // Held by reference, so the list must outlive the Writer.
    Snapshot& lines_;
};

void root(Settings& settings, Writer& out) {
    out.text("version", settings.getVersion());
    out.text("log_dir", settings.getLogFileDirectory());
    out.text("calibration_file", settings.getCalibrationFilePath());
}

}  // namespace

Snapshot snapshot(Settings& settings) {
    Snapshot lines;
    Writer out(lines);
    root(settings, out);
    for (int type = SettingsBase::TYPE_CALIBRATION; type <= SettingsBase::TYPE_USER; ++type)
        settings.getSettings(static_cast<SettingsBase::Type>(type));
    return lines;
}

void expectSame(const Snapshot& first, const Snapshot& second, const std::string& file) {
    // Stops at the end of the shorter list, so a differing value is reported by name before a mere
    // difference in length, which is checked afterwards.
    for (std::size_t i = 0; i < first.size() && i < second.size(); ++i) {
        if (first[i] != second[i]) {
            std::fprintf(stderr, "a value reads back differently after a save:\n  %s\n  %s\nsaved file:\n%s\n",
                         first[i].c_str(), second[i].c_str(), file.c_str());
            std::abort();
        }
    }
    if (first.size() != second.size()) {
        std::fprintf(stderr, "%zu values before the save, %zu after:\n%s\n", first.size(), second.size(),
                     file.c_str());
        std::abort();
    }
}

}  // namespace fuzz
}  // namespace tervox
