// Reading an imported JSON document one object at a time: typed members, unknown keys
// and wrong types recorded as problems with their JSON pointer.
#ifndef TERVOX_TOOL_JSONREADER_H
#define TERVOX_TOOL_JSONREADER_H

#include <initializer_list>
#include <string>
#include <vector>

#include "Json.h"
#include "Values.h"

namespace tool {

class Reader {
public:
    Reader(std::vector<JsonProblem>& errors, std::vector<JsonProblem>& warnings)
        : errors_(errors), warnings_(warnings) {}

    void error(const std::string& path, const std::string& reason) { errors_.push_back({path, reason}); }
    void warning(const std::string& path, const std::string& reason) { warnings_.push_back({path, reason}); }
    std::size_t errorCount() const { return errors_.size(); }

    // True when `value` is an object; every key outside `known` is an error.
    bool object(const Json& value, const std::string& path, std::initializer_list<const char*> known);

    // The member `key` of an object, or null when it is absent.
    static const Json* member(const Json& object, const char* key);

    // Each reader: true when the member is present and of its kind, `out` set; an absent
    // member gives false quietly, a wrong one gives false and an error; `out` is left
    // as it was in both cases.
    bool flag(const Json& object, const std::string& path, const char* key, bool& out);
    bool integer(const Json& object, const std::string& path, const char* key, int& out);
    bool real(const Json& object, const std::string& path, const char* key, float& out);
    bool text(const Json& object, const std::string& path, const char* key, std::string& out);

    // A text for a fixed field of at most 127 characters.
    void field(const Json& object, const std::string& path, const char* key, char (&out)[128]);

    // An object of float components named by `names` ("x", "y", "z" or "m00" ... "m22");
    // a component absent keeps its value.
    void floats(const Json& object, const std::string& path, const char* key, const char* const* names,
                int count, float* out);

    // The member `key` as a list; null when absent or not a list (the latter an error).
    const Json* list(const Json& object, const std::string& path, const char* key);

    // A value of an enumeration by its name in the file (exactly as the file writes it).
    template <typename Enum>
    bool choice(const Json& object, const std::string& path, const char* key,
                bool (*fromName)(const std::string&, Enum&), const char* allowed, Enum& out) {
        std::string name;
        if (!text(object, path, key, name)) return false;
        if (!fromName(name, out)) {
            error(path + "/" + key, quote(name) + " is not one of " + allowed);
            return false;
        }
        return true;
    }

private:
    bool wrongType(const Json& value, const std::string& path, const char* expected);
    void unknownKeys(const Json& value, const std::string& path, const char* const* names, std::size_t count);

    std::vector<JsonProblem>& errors_;
    std::vector<JsonProblem>& warnings_;
};

}  // namespace tool

#endif
