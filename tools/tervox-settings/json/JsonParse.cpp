// Parsing an imported JSON text event by event, so that a number no value can hold
// (1e999) is reported at its path instead of ending the tool.
#include <cmath>

#include "json/Json.h"
#include "json/JsonKeys.h"

namespace tool {

namespace {

class DocumentBuilder : public nlohmann::json_sax<Json> {
public:
    explicit DocumentBuilder(JsonProblem& problem) : problem_(problem) {}

    Json document;

    bool null() override { return put(nullptr); }
    bool boolean(bool value) override { return put(value); }
    bool number_integer(number_integer_t value) override { return put(value); }
    bool number_unsigned(number_unsigned_t value) override { return put(value); }
    bool number_float(number_float_t value, const string_t&) override { return put(value); }
    bool string(string_t& value) override { return put(value); }
    bool binary(binary_t& value) override { return put(Json::binary(value)); }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool key(string_t& name) override {
        key_ = name;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& error) override {
        if (error.id == 406) {  // a number beyond the range of a double
            problem_ = {path(), "the number " + token + " is outside the range of any value"};
            return false;
        }
        const std::string what = error.what();
        const std::size_t start = what.find("] ");  // "[json.exception.parse_error.101] parse error at ..."
        problem_ = {"", "not JSON: " + (start == std::string::npos ? what : what.substr(start + 2))};
        return false;
    }

private:
    // Where the next value goes: the document, a member of the open object, or the end
    // of the open array.
    Json& next() {
        if (open_.empty()) return document;
        Json& container = *open_.back();
        if (container.is_array()) {
            container.push_back(nullptr);
            return container.back();
        }
        return container[key_];
    }
    bool put(Json value) {
        next() = std::move(value);
        return true;
    }
    bool open(Json empty) {
        Json& slot = next();
        slot = std::move(empty);
        open_.push_back(&slot);
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }
    // The JSON pointer of the value being read.
    std::string path() const {
        std::string pointer;
        for (std::size_t i = 0; i < open_.size(); ++i) {
            const Json& container = *open_[i];
            const bool last = i + 1 == open_.size();
            if (container.is_array()) {
                pointer += "/" + std::to_string(container.size() - (last ? 0 : 1));
            } else if (last) {
                pointer += "/" + pointerToken(key_);
            } else if (!container.empty()) {
                auto member = container.end();
                --member;
                pointer += "/" + pointerToken(member.key());
            }
        }
        return pointer.empty() ? "/" : pointer;
    }

    JsonProblem& problem_;
    std::vector<Json*> open_;  // the objects and arrays being filled, outermost first
    std::string key_;
};

}  // namespace

bool parseJson(const std::string& text, Json& document, JsonProblem& problem) {
    DocumentBuilder builder(problem);
    if (!Json::sax_parse(text, &builder)) return false;
    document = std::move(builder.document);
    return true;
}

}  // namespace tool
