#include "file/DocumentMerge.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "file/RecordKeys.h"

namespace tervox {
namespace internal {

namespace {

bool sameText(const char* a, const char* b) {
    return a ? (b && std::strcmp(a, b) == 0) : !b;
}

const char* attributeOf(const TiXmlElement* element, const char* name) {
    return element ? element->Attribute(name) : nullptr;
}

// A child element and what names it among its siblings: its name, its key attribute's
// text where it is a record of a list, and its place among the siblings named alike.
struct Child {
    std::string identity;
    TiXmlElement* element;
};

std::vector<Child> childrenOf(const TiXmlElement* parent) {
    std::vector<Child> children;
    if (!parent) return children;
    std::map<std::string, int> seen;
    for (const TiXmlElement* child = parent->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        // NUL never occurs in a name or a value, so it separates the parts.
        std::string identity = child->ValueStr();
        identity += '\0';
        if (const char* key = recordKeyAttribute(parent->Value(), child->Value())) {
            const char* value = child->Attribute(key);
            identity += value ? "=" : "-";  // an absent key differs from an empty one
            if (value) identity += value;
        }
        identity += '\0';
        identity += std::to_string(seen[identity]++);
        children.push_back({identity, const_cast<TiXmlElement*>(child)});
    }
    return children;
}

std::map<std::string, TiXmlElement*> byIdentity(const std::vector<Child>& children) {
    std::map<std::string, TiXmlElement*> index;
    for (const Child& child : children) index.emplace(child.identity, child.element);
    return index;
}

TiXmlElement* find(const std::map<std::string, TiXmlElement*>& index, const std::string& identity) {
    const auto found = index.find(identity);
    return found == index.end() ? nullptr : found->second;
}

void mergeAttributes(const TiXmlElement* base, const TiXmlElement& mine, TiXmlElement& theirs) {
    // Theirs' attributes, in their order: where mine changed one, mine's value (or its
    // removal) replaces theirs.
    std::vector<std::string> removed;
    for (TiXmlAttribute* attribute = theirs.FirstAttribute(); attribute; attribute = attribute->Next()) {
        const char* inBase = attributeOf(base, attribute->Name());
        const char* inMine = mine.Attribute(attribute->Name());
        if (sameText(inMine, inBase)) continue;
        if (inMine) attribute->SetValue(inMine);
        else removed.push_back(attribute->Name());
    }
    for (const std::string& name : removed) theirs.RemoveAttribute(name);
    // What mine added or changed that theirs does not hold: appended, in mine's order.
    for (const TiXmlAttribute* attribute = mine.FirstAttribute(); attribute; attribute = attribute->Next()) {
        if (theirs.Attribute(attribute->Name())) continue;
        if (!sameText(attribute->Value(), attributeOf(base, attribute->Name())))
            theirs.SetAttribute(attribute->Name(), attribute->Value());
    }
}

// Puts a copy of `added` into `parent` after `anchor`, or before its first child element
// when there is no anchor. Returns the copy.
TiXmlElement* insertCopy(TiXmlElement& parent, TiXmlNode* anchor, const TiXmlElement& added) {
    TiXmlNode* copy = nullptr;
    if (anchor) copy = parent.InsertAfterChild(anchor, added);
    else if (TiXmlElement* first = parent.FirstChildElement()) copy = parent.InsertBeforeChild(first, added);
    else copy = parent.InsertEndChild(added);
    return copy ? copy->ToElement() : nullptr;
}

void mergeChildren(const TiXmlElement* base, const TiXmlElement& mine, TiXmlElement& theirs);

void merge(const TiXmlElement* base, const TiXmlElement& mine, TiXmlElement& theirs) {
    mergeAttributes(base, mine, theirs);
    mergeChildren(base, mine, theirs);
}

void mergeChildren(const TiXmlElement* base, const TiXmlElement& mine, TiXmlElement& theirs) {
    const std::map<std::string, TiXmlElement*> inBase = byIdentity(childrenOf(base));
    const std::vector<Child> mineChildren = childrenOf(&mine);
    const std::map<std::string, TiXmlElement*> inMine = byIdentity(mineChildren);
    std::map<std::string, TiXmlElement*> inTheirs;

    for (const Child& child : childrenOf(&theirs)) {
        const TiXmlElement* mineChild = find(inMine, child.identity);
        const TiXmlElement* baseChild = find(inBase, child.identity);
        if (mineChild) {
            merge(baseChild, *mineChild, *child.element);
            inTheirs.emplace(child.identity, child.element);
        } else if (baseChild) {
            theirs.RemoveChild(child.element);  // mine removed it
        } else {
            inTheirs.emplace(child.identity, child.element);  // theirs added it
        }
    }

    TiXmlNode* anchor = nullptr;  // where mine's previous child is in theirs
    for (const Child& child : mineChildren) {
        if (TiXmlElement* placed = find(inTheirs, child.identity)) {
            anchor = placed;
            continue;
        }
        const TiXmlElement* baseChild = find(inBase, child.identity);
        if (baseChild && sameElement(*baseChild, *child.element)) continue;  // theirs removed it
        if (TiXmlElement* copy = insertCopy(theirs, anchor, *child.element)) anchor = copy;
    }
}

}  // namespace

void mergeElement(const TiXmlElement* base, const TiXmlElement& mine, TiXmlElement& theirs,
                  MergeScope scope) {
    if (scope == MergeScope::ATTRIBUTES) mergeAttributes(base, mine, theirs);
    else merge(base, mine, theirs);
}

bool sameElement(const TiXmlElement& a, const TiXmlElement& b) {
    if (a.ValueStr() != b.ValueStr()) return false;
    int count = 0;
    for (const TiXmlAttribute* attribute = a.FirstAttribute(); attribute; attribute = attribute->Next()) {
        if (!sameText(attribute->Value(), b.Attribute(attribute->Name()))) return false;
        ++count;
    }
    for (const TiXmlAttribute* attribute = b.FirstAttribute(); attribute; attribute = attribute->Next())
        --count;
    if (count != 0) return false;
    const TiXmlElement* x = a.FirstChildElement();
    const TiXmlElement* y = b.FirstChildElement();
    for (; x && y; x = x->NextSiblingElement(), y = y->NextSiblingElement())
        if (!sameElement(*x, *y)) return false;
    return !x && !y;
}

}  // namespace internal
}  // namespace tervox
