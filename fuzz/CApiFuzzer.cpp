// Arbitrary bytes as a series of calls of the C functions on the sample settings, as a
// host in C, Python or C# makes them: no call crashes or leaks, every result is TVX_OK or
// one of the documented codes with a sentence, a refused change changes nothing, and a
// save writes a file that opens again with the same values and is stable on a second
// save (RoundTrip.h).
//
// The input is lines; a line's first byte picks the function, the rest is its key, a tab,
// and its value. The settings lie in a file of their own (Workspace.h).
#include <tervox/tvx_settings.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "RoundTrip.h"
#include "Workspace.h"

namespace {

struct Workspace {
    std::string file = tervox::fuzz::makeWorkspace("capi");
    std::string sample = tervox::fuzz::readSample(TERVOX_FUZZ_SAMPLE);
};

[[noreturn]] void fail(const char* what, const std::string& key, int result, tvx_settings* s) {
    std::fprintf(stderr, "%s: key \"%s\", result %d, error \"%s\"\n", what, key.c_str(), result, tvx_settings_error(s));
    std::abort();
}

bool isChanged(tvx_settings* s) {
    int changed = -1;
    if (tvx_settings_is_changed(s, &changed) != TVX_OK || (changed != 0 && changed != 1)) std::abort();
    return changed == 1;
}

// One call: its result, checked against the rules every function keeps.
int call(tvx_settings* s, unsigned char op, const std::string& key, const std::string& value) {
    const char* k = key.c_str();
    const char* v = value.c_str();
    char buffer[32];
    float floats[16] = {0};
    double real = 0;
    int number = 0;
    std::size_t count = 0;
    tvx_key_description description;
    std::memset(&description, 0, sizeof description);
    description.size = sizeof description;
    const std::size_t small = value.size() % 33;  // 0 to 32: too small buffers too
    for (std::size_t i = 0; i < 16; ++i) floats[i] = static_cast<float>(static_cast<unsigned char>(v[i % (value.size() + 1)])) / 8;
    const bool changedBefore = isChanged(s);
    bool changes = false;
    int result = TVX_OK;
    switch (op % 20) {
        case 0: result = tvx_settings_get(s, k, buffer, small); break;
        case 1: result = tvx_settings_get_bool(s, k, &number); break;
        case 2: result = tvx_settings_get_int(s, k, &number); break;
        case 3: result = tvx_settings_get_double(s, k, &real); break;
        case 4: result = tvx_settings_get_floats(s, k, small ? floats : nullptr, small % 17); break;
        case 5: changes = true; result = tvx_settings_set(s, k, v); break;
        case 6: changes = true; result = tvx_settings_set_forced(s, k, v); break;
        case 7: changes = true; result = tvx_settings_set_bool(s, k, static_cast<int>(value.size()) % 3 - 1); break;
        case 8: changes = true; result = tvx_settings_set_int(s, k, std::atoi(v)); break;
        case 9: changes = true; result = tvx_settings_set_double(s, k, std::strtod(v, nullptr)); break;
        case 10: changes = true; result = tvx_settings_set_floats(s, k, floats, small % 17); break;
        case 11: changes = true; result = tvx_settings_reset(s, k); break;
        case 12: changes = true; result = tvx_settings_add_record(s, k, value.empty() ? nullptr : v, &count); break;
        case 13: changes = true; result = tvx_settings_remove_record(s, k); break;
        case 14: result = tvx_settings_describe(s, k, &description); break;
        case 15: result = tvx_settings_record_count(s, k, &count); break;
        case 16:
            result = tvx_settings_key_count(s, key.empty() ? nullptr : k, &count);
            if (result == TVX_OK) result = tvx_settings_key_name(s, small % (count + 1), buffer, sizeof buffer);
            break;
        case 17: result = tvx_settings_reload(s); break;
        case 18: result = tvx_settings_save(s); break;
        default: result = tvx_settings_file_path(s, buffer, small); break;
    }
    if (result > TVX_OK || result < TVX_ERROR_INTERNAL) fail("a result outside the documented codes", key, result, s);
    if (result == TVX_ERROR_INTERNAL || result == TVX_ERROR_NO_MEMORY) fail("an internal failure", key, result, s);
    if (tvx_settings_last_error(s) != result) fail("last_error is not the call's result", key, result, s);
    const char* error = tvx_settings_error(s);
    if (!error || (result != TVX_OK) != (error[0] != '\0')) fail("the sentence does not match the result", key, result, s);
    if (changes && result != TVX_OK && isChanged(s) != changedBefore) fail("a refused change changed something", key, result, s);
    return result;
}

// Every key with its value, as the C functions give them.
std::string valuesOf(tvx_settings* s) {
    std::string values;
    size_t count = 0;
    if (tvx_settings_key_count(s, "", &count) != TVX_OK) std::abort();
    char key[512];
    std::string value(256, '\0');
    for (size_t i = 0; i < count; ++i) {
        if (tvx_settings_key_name(s, i, key, sizeof key) != TVX_OK) std::abort();
        int result;
        while ((result = tvx_settings_get(s, key, &value[0], value.size())) == TVX_ERROR_BUFFER_TOO_SMALL)
            value.resize(2 * value.size());
        values += std::string(key) + "=" + (result == TVX_OK ? value.c_str() : "(" + std::to_string(result) + ")") + "\n";
    }
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const Workspace workspace;
    std::ofstream(workspace.file, std::ios::binary | std::ios::trunc) << workspace.sample;
    tvx_settings* s = tvx_settings_open(workspace.file.c_str());
    if (!s || tvx_settings_last_error(s) != TVX_OK) std::abort();
    tvx_settings_set_lock_wait(s, 0);
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0; start < input.size();) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        const std::string line = input.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        const std::size_t tab = line.find('\t', 1);
        const std::string key = line.substr(1, tab == std::string::npos ? std::string::npos : tab - 1);
        const std::string value = tab == std::string::npos ? std::string() : line.substr(tab + 1);
        // The C functions see texts up to their first NUL, as a C host passes them.
        call(s, static_cast<unsigned char>(line[0]), key.substr(0, key.find('\0')), value.substr(0, value.find('\0')));
    }
    const int saved = call(s, 18, "", "");
    const std::string values = saved == TVX_OK ? valuesOf(s) : std::string();
    tvx_settings_close(s);
    if (saved == TVX_OK) {
        tvx_settings* again = tvx_settings_open(workspace.file.c_str());
        if (!again || tvx_settings_last_error(again) != TVX_OK) {
            std::fprintf(stderr, "the saved file does not open: %s\n", again ? tvx_settings_error(again) : "NULL");
            std::abort();
        }
        const std::string reread = valuesOf(again);
        tvx_settings_close(again);
        if (reread != values) {
            std::fprintf(stderr, "the saved file reads back differently:\n%s----\n%s", values.c_str(), reread.c_str());
            std::abort();
        }
        const std::string problem = tervox::fuzz::checkRoundTrip(workspace.file);
        if (!problem.empty()) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            std::abort();
        }
    }
    return 0;
}
