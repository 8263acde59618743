/*
 * Checks keys and values from the command line against a Settings object built without a file, so
 * a bad argument is refused before a settings file is opened. Keys are reduced to their pattern
 * first, which leaves the existence of a record out of the question. The checks that print do so
 * themselves, and callers need only pass the false on.
 */
#include "session/KeyArguments.h"

#include <tervox/Settings.h>
#include <tervox/SettingsKeys.h>

#include "output/Report.h"

namespace tool {

using tervox::internal::Settings;
using tervox::internal::SettingsKeys;

namespace {

// The description of a value key or of a list's record key, whatever the file holds;
// null for neither.
const SettingsKeys::Description* describePattern(SettingsKeys& keys, const std::string& key) {
    const std::string pattern = SettingsKeys::getPattern(key.c_str());
    if (const SettingsKeys::Description* value = keys.describe(pattern.c_str())) return value;
    const SettingsKeys::ListDescription* list = keys.describeList(pattern.c_str());
    // A list is no value itself, so its record key's description stands in: for display.display
    // with record key id, that of display.display[N].id.
    return list ? keys.describe((pattern + "[N]." + list->recordKey).c_str()) : nullptr;
}

}  // namespace

bool isKeyOfTheSettings(const std::string& key) {
    Settings defaults(false);
    SettingsKeys keys(defaults);
    const std::string pattern = SettingsKeys::getPattern(key.c_str());
    return !pattern.empty() && keys.getKind(pattern.c_str()) != SettingsKeys::KEY_KIND_NONE;
}

bool isKnownKey(const std::string& key) {
    if (isKeyOfTheSettings(key)) return true;
    if (!key.empty() && SettingsKeys::getPattern(key.c_str()).empty()) {
        // A malformed bracket: the library says what is wrong with it.
        Settings defaults(false);
        SettingsKeys keys(defaults);
        // Called only for the error it leaves behind, which getLastErrorReason reads next.
        keys.getKind(key.c_str());
        printError("", std::string(keys.getLastErrorReason()) + " (tervox-settings keys lists the keys)");
        return false;
    }
    const std::string meant = SettingsKeys::suggestKey(key.c_str());
    printError("", "unknown key " + (key.empty() ? std::string("\"\" (an empty key)") : key) +
                       (meant.empty() ? "" : " (did you mean " + meant + "?)") + "; tervox-settings keys lists them");
    return false;
}

bool argumentValue(const std::string& key, const std::string& given, std::string& value) {
    value = given;
    // The size test keeps a lone quote character from counting as both opening and closing quote;
    // it passes as bare text.
    if (given.size() < 2 || given.front() != '"' || given.back() != '"') return true;
    Settings defaults(false);
    SettingsKeys keys(defaults);
    const SettingsKeys::Description* d = describePattern(keys, key);
    // unquote runs only for text keys; for other types the quotes stay in the value.
    if (!d || d->type != SettingsKeys::VALUE_TYPE_TEXT || SettingsKeys::unquote(given.c_str(), value)) return true;
    printError("", key + ": " + given + " is in quotes but no quoted text: inside the quotes a \" is written \\\", a "
                   "backslash \\\\, and escapes are \\n \\r \\t \\xHH (show prints texts so); a text without quotes "
                   "around it is taken as it stands");
    return false;
}

bool keyValuePairs(const std::string& key, const std::string& value, const std::vector<std::string>& more,
                   std::vector<std::string>& pairs) {
    // With an even count here, pairs[i + 1] below stays in range.
    if (more.size() % 2 != 0) {
        printError("", more.back() + " has no value (set takes KEY VALUE pairs)");
        return false;
    }
    pairs = {key, value};
    pairs.insert(pairs.end(), more.begin(), more.end());
    // The key is checked before its value, and the first refusal ends the loop.
    for (std::size_t i = 0; i < pairs.size(); i += 2)
        if (!isKnownKey(pairs[i]) || !argumentValue(pairs[i], pairs[i + 1], pairs[i + 1])) return false;
    return true;
}

}  // namespace tool
