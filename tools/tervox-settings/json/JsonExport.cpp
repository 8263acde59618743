// Writing the settings as JSON, key by key, as the key model describes each value.
#include <cmath>

#include "json/Json.h"
#include "json/JsonKeys.h"

namespace tool {

namespace {

// A float as JSON: the double nearest its shortest form, or a text for infinities and
// not-a-number, which JSON has no number for.
Json number(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    return value;
}

// Every byte as the character of its code: lossless, and valid UTF-8 whatever the bytes.
std::string bytesAsCharacters(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

Json text(const std::string& value) {
    if (SettingsKeys::isUtf8(value.data(), value.size())) return value;
    return Json{{"bytes", bytesAsCharacters(value)}};
}

}  // namespace

std::string dumpJson(const Json& document) {
    return document.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::string dumpJsonLine(const Json& document) {
    return document.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json valueJson(SettingsKeys& keys, const std::string& key) {
    const SettingsKeys::Description* d = keys.describe(key.c_str());
    if (!d) return Json();
    std::string shown;
    double numbers[9] = {};
    switch (d->type) {
        case SettingsKeys::VALUE_TYPE_BOOL: {
            bool value = false;
            keys.getBool(key.c_str(), value);
            return value;
        }
        case SettingsKeys::VALUE_TYPE_INT: {
            int value = 0;
            keys.getInt(key.c_str(), value);
            return value;
        }
        case SettingsKeys::VALUE_TYPE_FLOAT:
            keys.getDoubles(key.c_str(), numbers, 1);
            return number(numbers[0]);
        case SettingsKeys::VALUE_TYPE_TEXT:
        case SettingsKeys::VALUE_TYPE_CHOICE:
            keys.get(key.c_str(), shown);
            return text(shown);
        case SettingsKeys::VALUE_TYPE_VECTOR:
        case SettingsKeys::VALUE_TYPE_MATRIX: break;
    }
    keys.getDoubles(key.c_str(), numbers, d->components);
    Json values = Json::array();
    if (d->type == SettingsKeys::VALUE_TYPE_MATRIX) {
        for (int row = 0; row < 3; ++row)
            values.push_back({number(numbers[3 * row]), number(numbers[3 * row + 1]), number(numbers[3 * row + 2])});
    } else {
        for (unsigned int i = 0; i < d->components; ++i) values.push_back(number(numbers[i]));
    }
    return values;
}

Json exportJson(SettingsKeys& keys, const std::string& prefix) {
    Json document = Json::object();
    for (const std::string& key : keys.getKeys(prefix.c_str())) slotOf(document, key) = valueJson(keys, key);
    for (const std::string& list : listsOf(keys, prefix)) {
        unsigned int count = 0;
        if (keys.getRecordCount(list.c_str(), count) && count == 0) slotOf(document, list) = Json::array();
    }
    // Below a record (tracker.device[1].target[0]) the records around it and before it
    // are there only to place it: each holds its record key, so that import matches it
    // with the same record of the file (the n-th with a key the n-th).
    for (const std::string& list : listsOf(keys, "")) {
        const Json::json_pointer at(pointerOf(list));
        const SettingsKeys::ListDescription* d = keys.describeList(list.c_str());
        if (!d || !document.contains(at) || !document[at].is_array()) continue;
        Json& records = document[at];
        for (std::size_t r = 0; r < records.size(); ++r)
            if (records[r].is_object() && !records[r].contains(d->recordKey))
                records[r][d->recordKey] = valueJson(keys, list + "[" + std::to_string(r) + "]." + d->recordKey);
    }
    return document;
}

}  // namespace tool
