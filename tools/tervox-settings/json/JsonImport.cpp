// Applying an imported JSON document through the key model: each member names a key, a
// list or a group of the model; values are set in their text form, records matched by
// their key.
#include <algorithm>
#include <climits>
#include <deque>
#include <map>
#include <set>

#include "json/Json.h"
#include "json/JsonKeys.h"

namespace tool {

namespace {

std::string kindOf(const Json& value) {
    if (value.is_boolean()) return "true or false";
    if (value.is_number_integer()) return "a whole number";
    if (value.is_number()) return "a number";
    if (value.is_string()) return "a text";
    if (value.is_array()) return "a list";
    if (value.is_object()) return "an object";
    return "null";
}

// The bytes of a {"bytes": "..."} text: each character stands for the byte of its code.
bool bytesOf(const std::string& characters, std::string& bytes) {
    bytes.clear();
    for (std::size_t at = 0; at < characters.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(characters[at]);
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && at + 1 < characters.size()) {
            bytes += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(characters[++at]) & 0x3F));
        } else {
            return false;  // a character above U+00FF
        }
    }
    return true;
}

// "the number 1e39" and the like, as the model reads numbers: JSON's own shortest form,
// or one of the texts of the non-finite floats.
bool numberText(const Json& value, std::string& text) {
    if (value.is_number()) {
        text = value.dump();
        return true;
    }
    if (value.is_string()) {
        const std::string& word = value.get_ref<const std::string&>();
        if (word == "inf" || word == "-inf" || word == "nan") {
            text = word;
            return true;
        }
    }
    return false;
}

class Importer {
public:
    Importer(SettingsKeys& keys, bool replace, bool force, ImportOutcome& outcome)
        : keys_(keys), replace_(replace), force_(force), outcome_(outcome) {}

    void run(const Json& document) {
        object(document, "", "");
        if (!outcome_.errors.empty()) return;
        applyPending();
        if (replace_ && outcome_.errors.empty()) removeWhatIsNotNamed();
    }

private:
    // The key of each record of a list, and the records of each key not yet matched,
    // first first.
    struct Records {
        std::vector<std::string> keys;
        std::map<std::string, std::deque<unsigned int>> unmatched;
    };

    struct Pending {
        std::string key;
        std::string text;
        std::string path;
        bool reset;
    };

    void error(const std::string& path, const std::string& reason) {
        outcome_.errors.push_back({path.empty() ? "/" : path, reason});
    }

    void object(const Json& value, const std::string& prefix, const std::string& path) {
        if (!value.is_object()) return error(path, "expected an object, found " + kindOf(value));
        for (auto member = value.begin(); member != value.end(); ++member) {
            const std::string key = prefix.empty() ? member.key() : prefix + "." + member.key();
            this->member(member.value(), key, path + "/" + pointerToken(member.key()));
        }
    }

    void member(const Json& value, const std::string& key, const std::string& path) {
        if (const SettingsKeys::Description* d = keys_.describe(key.c_str())) return this->value(value, key, *d, path);
        if (const SettingsKeys::ListDescription* list = keys_.describeList(key.c_str()))
            return records(value, key, *list, path);
        keys_.getKeys(key.c_str());
        if (keys_.getLastError() != SettingsKeys::ERROR_UNKNOWN_KEY) return object(value, key, path);
        // The model's reason names the key meant; say it as a path.
        const std::string reason = keys_.getLastErrorReason();
        const std::size_t meant = reason.find("(did you mean ");
        std::string hint;
        if (meant != std::string::npos) hint = " (did you mean " + pointerOf(reason.substr(meant + 14, reason.size() - meant - 16)) + "?)";
        error(path, "unknown key" + hint);
    }

    // The text form of a JSON value for a key of the description's type.
    bool textOf(const Json& value, const SettingsKeys::Description& d, const std::string& path, std::string& text) {
        switch (d.type) {
            case SettingsKeys::VALUE_TYPE_BOOL:
                if (!value.is_boolean()) return wrong(value, path, "true or false");
                text = value.get<bool>() ? "true" : "false";
                return true;
            case SettingsKeys::VALUE_TYPE_INT: return intText(value, path, text);
            case SettingsKeys::VALUE_TYPE_FLOAT: return numberText(value, text) || wrong(value, path, "a number");
            case SettingsKeys::VALUE_TYPE_TEXT:
            case SettingsKeys::VALUE_TYPE_CHOICE: return plainText(value, path, text);
            case SettingsKeys::VALUE_TYPE_VECTOR:
            case SettingsKeys::VALUE_TYPE_MATRIX: break;
        }
        return componentsText(value, d, path, text);
    }

    // Says that `value` at `path` is not what a key expects; false.
    bool wrong(const Json& value, const std::string& path, const char* expected) {
        error(path, std::string("expected ") + expected + ", found " + kindOf(value));
        return false;
    }

    // A whole number within 32 bits, in decimal.
    bool intText(const Json& value, const std::string& path, std::string& text) {
        if (!value.is_number_integer()) return wrong(value, path, "a whole number");
        if ((value.is_number_unsigned() && value.get<unsigned long long>() > INT_MAX) ||
            (!value.is_number_unsigned() && (value.get<long long>() < INT_MIN || value.get<long long>() > INT_MAX))) {
            error(path, value.dump() + " is outside the range of a 32-bit whole number");
            return false;
        }
        text = value.dump();
        return true;
    }

    // A text: a JSON string, or {"bytes": ...} for one that is not UTF-8.
    bool plainText(const Json& value, const std::string& path, std::string& text) {
        if (value.is_string()) {
            text = value.get<std::string>();
            return true;
        }
        if (value.is_object() && value.size() == 1 && value.contains("bytes") && value["bytes"].is_string()) {
            if (bytesOf(value["bytes"].get<std::string>(), text)) return true;
            error(path + "/bytes", "holds a character above U+00FF, which stands for no byte");
            return false;
        }
        return wrong(value, path, "a text");
    }

    // A vector, or a matrix as its rows (or as nine numbers), in the form "(x, y, z)".
    bool componentsText(const Json& value, const SettingsKeys::Description& d, const std::string& path,
                        std::string& text) {
        std::vector<const Json*> numbers;
        if (value.is_array()) {
            for (const Json& item : value) {
                if (d.type == SettingsKeys::VALUE_TYPE_MATRIX && item.is_array())
                    for (const Json& inner : item) numbers.push_back(&inner);
                else numbers.push_back(&item);
            }
        }
        const char* expected = d.type == SettingsKeys::VALUE_TYPE_MATRIX ? "a list of 3 rows of 3 numbers"
                                                                        : d.components == 2 ? "a list of 2 numbers"
                                                                                            : "a list of 3 numbers";
        if (!value.is_array() || numbers.size() != d.components) return wrong(value, path, expected);
        text = "(";
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            std::string one;
            if (!numberText(*numbers[i], one)) return wrong(value, path, expected);
            text += (i == 0 ? "" : (d.components == 9 && i % 3 == 0) ? "; " : ", ") + one;
        }
        text += ")";
        return true;
    }

    void value(const Json& value, const std::string& key, const SettingsKeys::Description& d, const std::string& path) {
        std::string text;
        if (!textOf(value, d, path, text)) return;
        named_.insert(key);
        std::string current;
        if (keys_.get(key.c_str(), current) && current == text) return;  // unchanged, whatever the setters take
        pending_.push_back({key, text, path, false});
    }

    // The records of a list: each matched by its key with one of the file, or added.
    void records(const Json& value, const std::string& list, const SettingsKeys::ListDescription& d,
                 const std::string& path) {
        if (!value.is_array()) return error(path, "expected a list, found " + kindOf(value));
        if (d.readOnly) {
            Json current = exportJson(keys_, list);
            if (slotOf(current, list) != value)
                outcome_.warnings.push_back({path, std::string("the library never writes these (") + d.description +
                                                       "); left as they are"});
            return;
        }
        const std::string keyPattern = std::string(d.pattern) + "[N]." + d.recordKey;
        const SettingsKeys::Description* keyField = keys_.describe(keyPattern.c_str());
        unsigned int count = 0;
        keys_.getRecordCount(list.c_str(), count);
        Records fileKeys;
        fileKeys.keys.resize(count);
        for (unsigned int r = 0; r < count; ++r) {
            keys_.get(recordKey(list, r, d).c_str(), fileKeys.keys[r]);
            fileKeys.unmatched[fileKeys.keys[r]].push_back(r);
        }
        std::set<unsigned int>& matched = matched_[list];
        for (std::size_t i = 0; i < value.size(); ++i) {
            const Json& item = value[i];
            const std::string here = path + "/" + std::to_string(i);
            if (!item.is_object()) {
                error(here, "expected an object, found " + kindOf(item));
                continue;
            }
            unsigned int record = 0;
            if (!match(item, list, d, *keyField, here, fileKeys, matched, i, record)) continue;
            matched.insert(record);
            const std::string prefix = list + "[" + std::to_string(record) + "]";
            named_.insert(prefix + "." + d.recordKey);
            for (auto member = item.begin(); member != item.end(); ++member)
                if (member.key() != d.recordKey)
                    this->member(member.value(), prefix + "." + member.key(), here + "/" + pointerToken(member.key()));
        }
    }

    static std::string recordKey(const std::string& list, unsigned int record, const SettingsKeys::ListDescription& d) {
        return list + "[" + std::to_string(record) + "]." + d.recordKey;
    }

    // The record of the file an item stands for: the next one with its key not yet
    // matched; else a slot that takes its key (fixed lists) or a new record. Without a
    // key, an item of a fixed list takes the slot at its position.
    bool match(const Json& item, const std::string& list, const SettingsKeys::ListDescription& d,
               const SettingsKeys::Description& keyField, const std::string& path, Records& fileKeys,
               const std::set<unsigned int>& matched, std::size_t position, unsigned int& record) {
        const auto key = item.find(d.recordKey);
        if (key == item.end()) {
            if (d.fixedSize && position < fileKeys.keys.size() && !matched.count(static_cast<unsigned int>(position))) {
                record = static_cast<unsigned int>(position);
                return true;
            }
            error(path, std::string("a record names its ") + d.recordKey + ", by which it is matched with one of the file");
            return false;
        }
        std::string text;
        if (!textOf(*key, keyField, path + "/" + pointerToken(d.recordKey), text)) return false;
        std::deque<unsigned int>& withKey = fileKeys.unmatched[text];
        while (!withKey.empty() && matched.count(withKey.front())) withKey.pop_front();
        if (!withKey.empty()) {
            record = withKey.front();
            withKey.pop_front();
            return true;
        }
        if (d.fixedSize) {
            for (unsigned int r = 0; r < fileKeys.keys.size(); ++r) {
                if (matched.count(r) || !keys_.set(recordKey(list, r, d).c_str(), text.c_str(), force_)) continue;
                keys_.get(recordKey(list, r, d).c_str(), fileKeys.keys[r]);
                record = r;
                ++outcome_.changes;
                return true;
            }
            error(path + "/" + pointerToken(d.recordKey), std::string("no slot takes it: ") + keys_.getLastErrorReason());
            return false;
        }
        if (!keys_.addRecord(list.c_str(), text.c_str(), &record)) {
            std::string reason = keys_.getLastErrorReason();
            if (reason.compare(0, list.size() + 2, list + ": ") == 0) reason = reason.substr(list.size() + 2);
            error(path + "/" + pointerToken(d.recordKey), reason);
            return false;
        }
        fileKeys.keys.push_back(text);
        ++outcome_.changes;
        return true;
    }

    // Sets (or resets) every pending value; one the section refuses for now (a sensor
    // value beside one outside its range) is tried again after the others.
    void applyPending() {
        while (!pending_.empty()) {
            std::vector<Pending> refused;
            std::vector<std::string> reasons;
            for (const Pending& p : pending_) {
                std::string before, after;
                keys_.get(p.key.c_str(), before);
                const bool done = p.reset ? keys_.reset(p.key.c_str()) : keys_.set(p.key.c_str(), p.text.c_str(), force_);
                if (done) {
                    keys_.get(p.key.c_str(), after);
                    if (after != before) ++outcome_.changes;  // an equal number in other digits is none
                    continue;
                }
                refused.push_back(p);
                reasons.push_back(std::string(keys_.getLastErrorReason()) +
                                  (keys_.getLastError() == SettingsKeys::ERROR_IMPLAUSIBLE
                                       ? " (--force stores it all the same)" : ""));
            }
            if (refused.size() == pending_.size()) {
                for (std::size_t i = 0; i < refused.size(); ++i) {
                    // The model's reason begins with the key; the path says it already.
                    std::string reason = reasons[i];
                    if (reason.compare(0, refused[i].key.size() + 2, refused[i].key + ": ") == 0)
                        reason = reason.substr(refused[i].key.size() + 2);
                    error(refused[i].path, reason);
                }
                return;
            }
            pending_.swap(refused);
        }
    }

    // With --replace: what the document leaves out goes back to its default, and records
    // it leaves out go.
    void removeWhatIsNotNamed() {
        std::vector<std::string> lists = listsOf(keys_, "");
        std::vector<std::string> removed;  // the records to remove
        for (const std::string& list : lists) {
            const SettingsKeys::ListDescription* d = keys_.describeList(list.c_str());
            unsigned int count = 0;
            if (!d || d->readOnly || d->fixedSize || !keys_.getRecordCount(list.c_str(), count)) continue;
            for (unsigned int r = 0; r < count; ++r)
                if (!matched_[list].count(r)) removed.push_back(list + "[" + std::to_string(r) + "]");
        }
        const auto goes = [&](const std::string& key) {
            for (const std::string& record : removed)
                if (isWithin(key, record)) return true;
            return false;
        };
        for (const std::string& key : keys_.getKeys()) {
            const SettingsKeys::Description* d = keys_.describe(key.c_str());
            if (named_.count(key) || goes(key) || !d || d->readOnly) continue;
            std::string current;
            keys_.get(key.c_str(), current);
            if (current != d->defaultValue) pending_.push_back({key, "", pointerOf(key), true});
        }
        outcome_.resets = static_cast<unsigned int>(pending_.size());
        outcome_.removals = static_cast<unsigned int>(removed.size());
        applyPending();
        if (!outcome_.errors.empty()) return;
        // Deepest lists first and, within a list, the last record first: every index stays
        // valid until its record goes.
        const auto depth = [](const std::string& key) { return std::count(key.begin(), key.end(), '['); };
        const auto index = [](const std::string& key) { return std::stoul(key.substr(key.rfind('[') + 1)); };
        std::sort(removed.begin(), removed.end(), [&](const std::string& a, const std::string& b) {
            if (depth(a) != depth(b)) return depth(a) > depth(b);
            const std::string listA = a.substr(0, a.rfind('[')), listB = b.substr(0, b.rfind('['));
            return listA != listB ? listA < listB : index(a) > index(b);
        });
        for (const std::string& record : removed) {
            if (!keys_.removeRecord(record.c_str())) return error(pointerOf(record), keys_.getLastErrorReason());
            ++outcome_.changes;
        }
    }

    SettingsKeys& keys_;
    bool replace_;
    bool force_;
    ImportOutcome& outcome_;
    std::vector<Pending> pending_;
    std::set<std::string> named_;
    std::map<std::string, std::set<unsigned int>> matched_;
};

}  // namespace

ImportOutcome importJson(SettingsKeys& keys, const Json& document, bool replace, bool force) {
    ImportOutcome outcome;
    // The JSON parser takes only well-formed UTF-8 strings, so a text that is not UTF-8
    // can only come from the {"bytes": "..."} form, in which the user names each byte on
    // purpose (and which show --json writes for 8-bit text read from the file): the key
    // model takes those bytes as they are.
    keys.setTakesBytes(true);
    Importer(keys, replace, force, outcome).run(document);
    keys.setTakesBytes(false);
    return outcome;
}

}  // namespace tool
