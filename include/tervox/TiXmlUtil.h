// TiXmlUtil: finding and creating elements of the settings document, and reading and
// writing typed attribute values in the file's fixed forms, whatever the C locale of the
// process: integers as "%d" prints and scans them, floats as "%f" prints them and "%lf"
// scans them, booleans as "true"/"false".
//
// Every reader leaves its output untouched when the element is null, the attribute is
// missing or its text holds no value (the boolean reader alone sets false for a missing
// attribute). Every operation accepts a null element and then does nothing.
//
// Threading: no state of its own; one element is not read and written from two threads.
#ifndef TERVOX_TIXMLUTIL_H
#define TERVOX_TIXMLUTIL_H

#include <tervox/Export.h>

class TiXmlElement;
class TiXmlNode;

namespace tervox {
namespace internal {

class TERVOX_SETTINGS_EXPORT TiXmlUtil {
public:
    // A group of float attributes of one element, in the order read and written.
    enum AttributeType : int {
        ATTRIBUTE_TYPE_VECTOR2 = 0,    // "x", "y"
        ATTRIBUTE_TYPE_VECTOR3 = 1,    // "x", "y", "z"
        ATTRIBUTE_TYPE_VECTOR4 = 2,    // "x", "y", "z", "w"
        ATTRIBUTE_TYPE_MATRIX3X3 = 3,  // "m00" ... "m22", row by row
        ATTRIBUTE_TYPE_MATRIX4X4 = 4,  // "m00" ... "m33", row by row
    };

    // The first child element of `parent` named `name` (case-sensitive). When there is
    // none and `create` is true, a new element of that name is appended as the last child
    // and returned. Null otherwise, and for a null parent or name. The element belongs to
    // the parent's document.
    static TiXmlElement* getChildElement(TiXmlNode* parent, const char* name, bool create);

    // Integer, as "%d" scans it (leading blanks, sign, digits; the rest ignored).
    static void getAttribute(const TiXmlElement* element, const char* name, int& value);
    // Float, as "%lf" scans a double, rounded to the nearest float.
    static void getAttribute(const TiXmlElement* element, const char* name, float& value);
    // Text, copied with its NUL into `buffer`, a field of 128 bytes: a text of 128
    // characters or more is cut to its first 127.
    static void getAttribute(const TiXmlElement* element, const char* name, char* buffer);
    // Boolean: "true", "t", "yes", "y", "on", "enabled" or "1" in any letter case mean
    // true, any other text false; a missing attribute sets false.
    static void getAttribute(const TiXmlElement* element, const char* name, bool& value);
    // A float group into `values` (2, 3, 4, 9 or 16 floats; matrices row-major). Each
    // component that is missing or unreadable keeps its value. Other types do nothing.
    static void getAttribute(const TiXmlElement* element, AttributeType type, float* values);

    // Writes "true" or "false"; nothing for a null or empty name.
    static void setAttribute(TiXmlElement* element, const char* name, bool value);
    // Writes a float group, each component in the "%f" form ("0.060000").
    static void setAttribute(TiXmlElement* element, AttributeType type, float* values);

    TiXmlUtil& operator=(const TiXmlUtil&) { return *this; }

private:
    static void getVectorAttribute(const TiXmlElement* element, unsigned int count, float* values);
    static void getMatrixAttribute(const TiXmlElement* element, unsigned int order, float* values);
    static void setVectorAttribute(TiXmlElement* element, unsigned int count, float* values);
    static void setMatrixAttribute(TiXmlElement* element, unsigned int order, float* values);
};

}  // namespace internal
}  // namespace tervox

#endif
