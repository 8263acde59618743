/*
 * Compares the attribute texts of a parsed XML file with the values the library read from them,
 * and appends a Problem for each text that does not pass. The static lookups accept null and hand
 * it on, so a caller can chain them without testing each step. Each check fetches the raw text,
 * returns quietly when the attribute is absent or its text is acceptable, and otherwise goes
 * through report(), which finds the position in the file. The problems land in a vector owned by
 * the caller and held by reference, so it must outlive the object.
 */
#include "FileTexts.h"

#include <cstring>
#include <strings.h>

#include "Values.h"

namespace tool {

namespace {

// A text without the blanks around it: " 7" and "7" mean the same to a person.
std::string trimmed(const char* text) {
    // The text must not be null; the callers return before this when the attribute is missing.
    std::string value = text;
    const std::size_t first = value.find_first_not_of(" \t\r\n");
    // A text of blanks alone has no first character to keep, and substr would throw for npos.
    if (first == std::string::npos) return "";
    return value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

const TiXmlElement* FileTexts::child(const TiXmlNode* parent, const char* name) {
    return parent ? parent->FirstChildElement(name) : nullptr;
}

const TiXmlElement* FileTexts::path(const TiXmlNode* parent, std::initializer_list<const char*> names) {
    const TiXmlNode* node = parent;
    // After a name that is not found node stays null through the remaining steps. Only the first
    // element of each name is followed; a later sibling is not tried.
    for (const char* name : names) node = child(node, name);
    return node ? node->ToElement() : nullptr;
}

const char* FileTexts::text(const TiXmlElement* element, const char* name) {
    return element ? element->Attribute(name) : nullptr;
}

void FileTexts::report(const TiXmlElement* element, const char* attribute, const std::string& key,
                       const std::string& message) {
    Problem problem;
    problem.file = file_;
    problem.key = key;
    problem.message = message;
    // Elements and attributes share the base class that knows row and column, so the place starts
    // as the element and moves to the attribute if there is one of that name.
    const TiXmlBase* place = element;
    if (element && attribute) {
        for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
            if (std::strcmp(a->Name(), attribute) == 0) place = a;
    }
    if (place) {
        problem.line = place->Row();
        problem.column = place->Column();
    }
    problems_.push_back(problem);
}

void FileTexts::checkBool(const TiXmlElement* element, const char* attribute, const std::string& key, bool read) {
    const char* raw = text(element, attribute);
    if (!raw || read) return;  // every text that reads as true is a word for true
    // Case is ignored but blanks are not trimmed: "Off" passes, " off" is reported.
    for (const char* no : {"false", "f", "no", "n", "off", "disabled", "0"})
        if (::strcasecmp(raw, no) == 0) return;
    report(element, attribute, key, quote(raw) + " is not a yes or no word; the library reads it as false");
}

void FileTexts::checkInt(const TiXmlElement* element, const char* attribute, const std::string& key, int read) {
    const char* raw = text(element, attribute);
    int value = 0;
    // Parsing alone is not enough: a text that parses to another number than the library read is
    // reported too.
    if (!raw || (parseInt(trimmed(raw), value) && value == read)) return;
    report(element, attribute, key,
           quote(raw) + " is not a whole number; the library reads it as " + std::to_string(read));
}

void FileTexts::checkFloat(const TiXmlElement* element, const char* attribute, const std::string& key, float read) {
    const char* raw = text(element, attribute);
    float value = 0;
    // Unlike checkInt, this does not compare the parsed number with `read`, which serves only the
    // message.
    if (!raw || parseFloat(trimmed(raw), value)) return;
    report(element, attribute, key, quote(raw) + " is not a number; the library reads it as " + formatFloat(read));
}

void FileTexts::checkFloats(const TiXmlElement* element, const char* const* names, int count,
                            const std::string& key, const float* read) {
    // `names` and `read` run in parallel and must both hold `count` entries. For the key "offset"
    // and the name "x" the problem is filed under "offset.x".
    for (int i = 0; i < count; ++i) checkFloat(element, names[i], key + "." + names[i], read[i]);
}

void FileTexts::checkText(const TiXmlElement* element, const char* attribute, const std::string& key,
                          const char* read) {
    const char* raw = text(element, attribute);
    if (!raw || std::strcmp(raw, read) == 0) return;
    const std::string length = std::to_string(std::strlen(raw));
    const std::size_t kept = std::strlen(read);
    // Tells a cut text from a replaced one by testing whether what was read is a prefix of the
    // file's text. "abcdef" read as "abcd" is reported as 6 characters of which the first 4 are
    // kept.
    if (std::strncmp(raw, read, kept) == 0)
        report(element, attribute, key,
               "the text has " + length + " characters, more than its field holds; the library keeps the first " +
                   std::to_string(kept));
    else
        report(element, attribute, key,
               "the text has " + length + " characters, more than its field holds; the library reads " + quote(read));
}

}  // namespace tool
