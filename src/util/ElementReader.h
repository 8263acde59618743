// Reading the attributes and child elements of one element in one walk. The file's
// writers put them in a fixed order; asked for in that order, each is the one after the
// last found, with no search by name. One asked for out of that order is looked up by
// name. Either way every answer is exactly what TinyXML's lookup by name gives (the first
// of that name): what the walk has passed were the answers to the earlier questions,
// none of which had the name asked for now. The names asked of one reader must differ.
#ifndef TERVOX_UTIL_ELEMENTREADER_H
#define TERVOX_UTIL_ELEMENTREADER_H

#include <utility>

#include <tinyxml.h>

namespace tervox {
namespace internal {

// Whether two names are equal up to their NULs, as strcmp compares them.
inline bool sameName(const char* a, const char* b) {
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

class AttributeReader {
public:
    // A null element has no attributes.
    explicit AttributeReader(const TiXmlElement* element)
        : element_(element), next_(element ? element->FirstAttribute() : nullptr) {}

    // The text of the attribute `name` (TiXmlElement::Attribute), or null when it is
    // missing. It belongs to the element.
    const char* text(const char* name) {
        if (next_ && sameName(next_->Name(), name)) {
            const char* value = next_->Value();
            next_ = next_->Next();
            return value;
        }
        return element_ ? element_->Attribute(name) : nullptr;
    }

private:
    const TiXmlElement* element_;
    const TiXmlAttribute* next_;
};

// Over a TiXmlNode or a const one (`Parent` is its type); the elements it gives are as
// const as the parent.
template <typename Parent>
class ChildReader {
public:
    using Node = decltype(std::declval<Parent*>()->FirstChild());
    using Element = decltype(std::declval<Parent*>()->FirstChildElement(""));

    // A null parent has no children.
    explicit ChildReader(Parent* parent) : parent_(parent), next_(parent ? parent->FirstChild() : nullptr) {}

    // The first child element named `name` (TiXmlNode::FirstChildElement), or null.
    Element element(const char* name) {
        if (Element child = next_ ? next_->ToElement() : nullptr) {
            if (sameName(child->Value(), name)) {
                next_ = next_->NextSibling();
                return child;
            }
        }
        return parent_ ? parent_->FirstChildElement(name) : nullptr;
    }

private:
    Parent* parent_;
    Node next_;
};

}  // namespace internal
}  // namespace tervox

#endif
