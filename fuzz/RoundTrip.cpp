#include "RoundTrip.h"

#include <tervox/Settings.h>

#include <cmath>
#include <cstdio>

#include <locale.h>

namespace tervox {
namespace fuzz {

namespace {

using internal::Settings;
using internal::SettingsBase;

// "%f" in the "C" locale, and the file's three texts for the other floats.
std::string sixDecimals(float value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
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
    Snapshot& lines_;
};

void root(Settings& settings, Writer& out) {
    out.text("version", settings.getVersion());
    out.text("log_dir", settings.getLogFileDirectory());
    out.text("calibration_file", settings.getCalibrationFilePath());
}

std::string readBytes(const std::string& path) {
    std::string bytes;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
        char chunk[65536];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.append(chunk, got);
        std::fclose(in);
    }
    return bytes;
}

// Saves every section, then the document. Empty when every save succeeded.
std::string saveAll(Settings& settings) {
    for (int type = SettingsBase::TYPE_CALIBRATION; type <= SettingsBase::TYPE_USER; ++type) {
        SettingsBase* section = settings.getSettings(static_cast<SettingsBase::Type>(type));
        if (!section) return "no section of type " + std::to_string(type) + " on a loaded document";
        if (!section->save()) return "the save of the section of type " + std::to_string(type) + " failed";
    }
    if (!settings.save()) return "the document's save failed";
    return std::string();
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

std::string firstDifference(const Snapshot& before, const Snapshot& after) {
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (before[i] != after[i]) return before[i] + "\n" + after[i];
    if (before.size() != after.size())
        return std::to_string(before.size()) + " values before, " + std::to_string(after.size()) + " after";
    return std::string();
}

std::string checkRoundTrip(const std::string& path, bool* loaded) {
    Settings settings(path.c_str());
    const bool read = settings.load();
    if (loaded) *loaded = read;
    const Snapshot values = snapshot(settings);
    if (!read) return std::string();
    std::string problem = saveAll(settings);
    if (!problem.empty()) return problem;
    // Saving the saved file must give the same bytes, or every save changes the file.
    std::string saved = readBytes(path);
    for (int round = 0; round < 2; ++round) {
        Settings again(path.c_str());
        if (!again.load()) return "the saved file does not load:\n" + saved;
        problem = firstDifference(values, snapshot(again));
        if (!problem.empty()) return "a value reads back differently:\n" + problem + "\nsaved file:\n" + saved;
        problem = saveAll(again);
        if (!problem.empty()) return problem;
        const std::string resaved = readBytes(path);
        if (resaved != saved) return "saving the saved file changes it:\n" + saved + "\n----\n" + resaved;
    }
    return std::string();
}

}  // namespace fuzz
}  // namespace tervox
