/*
 * Turns keys into places in a JSON document, and the key model's list patterns into the lists a
 * file really has. stepsOf cuts a key into names and indices, which slotOf follows through a
 * document and pointerOf writes as a pointer. listsOf hands each pattern to expand, which fills in
 * record indices from the left and keeps what isWithin accepts.
 */
#include "json/JsonKeys.h"

#include <algorithm>

namespace tool {

namespace {

// A step of a key: a name, and the index that follows it (-1 for none, and for what
// stands between the brackets of a pattern, "[N]", or of a key that is no key).
struct Step {
    std::string name;
    long index = -1;
};

// The index between brackets: up to nine digits, else -1.
long indexOf(const std::string& text) {
    // Nine digits reach 999999999 at most, which fits a 32-bit long, so the sum below cannot
    // overflow.
    if (text.empty() || text.size() > 9) return -1;
    long index = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return -1;
        index = index * 10 + (c - '0');
    }
    return index;
}

std::vector<Step> stepsOf(const std::string& key) {
    std::vector<Step> steps(1);
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (c == '.') {
            steps.emplace_back();
        } else if (c == '[') {
            // Without a closing bracket the rest of the key counts as the index, and the loop
            // ends.
            const std::size_t close = std::min(key.find(']', i), key.size());
            steps.back().index = indexOf(key.substr(i + 1, close - i - 1));
            i = close;
        } else {
            steps.back().name += c;
        }
    }
    return steps;
}

void expand(SettingsKeys& keys, const std::string& pattern, const std::string& prefix, std::vector<std::string>& out) {
    const std::size_t at = pattern.find("[N]");
    if (at == std::string::npos) {
        if (isWithin(pattern, prefix)) out.push_back(pattern);
        return;
    }
    const std::string list = pattern.substr(0, at);
    // A prefix below the list, such as "tracker.device[1]" for "tracker.device", must pass too;
    // the full key is tested once no "[N]" is left.
    if (!isWithin(list, prefix) && !isWithin(prefix, list)) return;
    unsigned int count = 0;
    if (!keys.getRecordCount(list.c_str(), count)) return;
    for (unsigned int r = 0; r < count; ++r)
        expand(keys, list + "[" + std::to_string(r) + "]" + pattern.substr(at + 3), prefix, out);
}

}  // namespace

bool isWithin(const std::string& key, const std::string& prefix) {
    if (prefix.empty() || key == prefix) return true;
    // The next character must end a name, so "user.ipd2" is not within "user.ipd".
    return key.compare(0, prefix.size(), prefix) == 0 && (key[prefix.size()] == '.' || key[prefix.size()] == '[');
}

Json& slotOf(Json& document, const std::string& key) {
    Json* node = &document;
    for (const Step& step : stepsOf(key)) {
        // A value of another kind is replaced. The returned reference lasts only until members or
        // elements are added around it, as ordered_json keeps both in vectors.
        if (!node->is_object()) *node = Json::object();
        node = &(*node)[step.name];
        if (step.index < 0) continue;
        // Index 2 in an empty array makes three empty objects.
        if (!node->is_array()) *node = Json::array();
        while (node->size() <= static_cast<std::size_t>(step.index)) node->push_back(Json::object());
        node = &(*node)[static_cast<std::size_t>(step.index)];
    }
    return *node;
}

std::string pointerToken(const std::string& name) {
    std::string out;
    for (const char c : name) {
        // One pass keeps the new "~" from being escaped again: "a/b~" becomes "a~1b~0".
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

std::string pointerOf(const std::string& key) {
    std::string pointer;
    for (const Step& step : stepsOf(key)) {
        pointer += "/" + pointerToken(step.name);
        if (step.index >= 0) pointer += "/" + std::to_string(step.index);
    }
    return pointer;
}

std::vector<std::string> listsOf(SettingsKeys& keys, const std::string& prefix) {
    std::vector<std::string> lists;
    for (unsigned int i = 0; i < SettingsKeys::getListCount(); ++i)
        expand(keys, SettingsKeys::getListDescription(i).pattern, prefix, lists);
    return lists;
}

}  // namespace tool
