#include "session/KeyArguments.h"

#include <tervox/Settings.h>
#include <tervox/SettingsKeys.h>

#include "output/Report.h"

namespace tool {

using tervox::internal::Settings;
using tervox::internal::SettingsKeys;

std::string patternOf(const std::string& key, std::vector<std::string>& indices) {
    std::string pattern;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const std::size_t close = key[i] == '[' ? key.find(']', i) : std::string::npos;
        if (close == std::string::npos) {
            pattern += key[i];
            continue;
        }
        indices.push_back(key.substr(i, close - i + 1));
        pattern += "[N]";
        i = close;
    }
    return pattern;
}

bool isKeyOfTheSettings(const std::string& key) {
    Settings defaults(false);
    SettingsKeys keys(defaults);
    std::vector<std::string> indices;
    return keys.getKind(patternOf(key, indices).c_str()) != SettingsKeys::KEY_KIND_NONE;
}

bool isKnownKey(const std::string& key) {
    if (isKeyOfTheSettings(key)) return true;
    const std::string meant = SettingsKeys::suggestKey(key.c_str());
    printError("", "unknown key " + (key.empty() ? std::string("\"\" (an empty key)") : key) +
                       (meant.empty() ? "" : " (did you mean " + meant + "?)") + "; tervox-settings keys lists them");
    return false;
}

bool keyValuePairs(const std::string& key, const std::string& value, const std::vector<std::string>& more,
                   std::vector<std::string>& pairs) {
    if (more.size() % 2 != 0) {
        printError("", more.back() + " has no value (set takes KEY VALUE pairs)");
        return false;
    }
    pairs = {key, value};
    pairs.insert(pairs.end(), more.begin(), more.end());
    for (std::size_t i = 0; i < pairs.size(); i += 2)
        if (!isKnownKey(pairs[i])) return false;
    return true;
}

}  // namespace tool
