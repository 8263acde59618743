// Helpers of `check` that compare the texts of the parsed file with what the library
// read from them, and record a problem where they differ.
#ifndef TERVOX_TOOL_FILETEXTS_H
#define TERVOX_TOOL_FILETEXTS_H

#include <string>
#include <vector>

#include <tinyxml.h>

#include "Problems.h"

namespace tool {

class FileTexts {
public:
    FileTexts(const std::string& file, std::vector<Problem>& problems) : file_(file), problems_(problems) {}

    // The first child element of that name, or null (also for a null parent).
    static const TiXmlElement* child(const TiXmlNode* parent, const char* name);
    // The element at a path of names below `parent`, e.g. {"Settings", "User"}.
    static const TiXmlElement* path(const TiXmlNode* parent, std::initializer_list<const char*> names);
    // The attribute's text, or null.
    static const char* text(const TiXmlElement* element, const char* name);

    // Records a problem at the attribute (or, when it is missing, at the element).
    void report(const TiXmlElement* element, const char* attribute, const std::string& key,
                const std::string& message);

    // Each: when the attribute is present and its text is not a clean value of its kind,
    // records that the library reads it as `read`.
    void checkBool(const TiXmlElement* element, const char* attribute, const std::string& key, bool read);
    void checkInt(const TiXmlElement* element, const char* attribute, const std::string& key, int read);
    void checkFloat(const TiXmlElement* element, const char* attribute, const std::string& key, float read);
    void checkFloats(const TiXmlElement* element, const char* const* names, int count, const std::string& key,
                     const float* read);
    // A text the library cut or refused: the file's text differs from what it holds.
    void checkText(const TiXmlElement* element, const char* attribute, const std::string& key, const char* read);

private:
    std::string file_;
    std::vector<Problem>& problems_;
};

}  // namespace tool

#endif
