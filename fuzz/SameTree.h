// Whether two TinyXML documents are the same document: node for node the same types,
// values, rows and columns, attributes in the same order with the same names, values,
// rows and columns, the same CDATA flags and declarations, the same error, and whether
// a byte-order mark is written. Shared by the parser's fuzz target and its tests, which hold the library's
// parser to TinyXML's. The walk keeps its own stack, since documents may be nested
// far deeper than a recursive walk could go.
#ifndef TERVOX_FUZZ_SAMETREE_H
#define TERVOX_FUZZ_SAMETREE_H

#include <cstddef>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "util/TinyXmlAccess.h"

namespace tervox {
namespace fuzz {

namespace sametree {

inline const char* typeName(int type) {
    switch (type) {
    case TiXmlNode::TINYXML_DOCUMENT: return "document";
    case TiXmlNode::TINYXML_ELEMENT: return "element";
    case TiXmlNode::TINYXML_COMMENT: return "comment";
    case TiXmlNode::TINYXML_UNKNOWN: return "unknown node";
    case TiXmlNode::TINYXML_TEXT: return "text";
    case TiXmlNode::TINYXML_DECLARATION: return "declaration";
    default: return "node of no known type";
    }
}

// `bytes` in quotes, readable whatever they hold, cut after 80 of them.
inline std::string quoted(const std::string& bytes) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string shown = "\"";
    for (std::size_t i = 0; i < bytes.size() && i < 80; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '"' || c == '\\') {
            shown += '\\';
            shown += char(c);
        } else if (c < 0x20 || c >= 0x7F) {
            shown += "\\x";
            shown += HEX[c >> 4];
            shown += HEX[c & 15];
        } else {
            shown += char(c);
        }
    }
    shown += bytes.size() > 80 ? "\"... (" + std::to_string(bytes.size()) + " bytes)" : "\"";
    return shown;
}

inline std::string shown(const std::string& value) { return quoted(value); }
inline std::string shown(int value) { return std::to_string(value); }
inline std::string shown(bool value) { return value ? "true" : "false"; }

// "what: <actual>, expected <expected>", or the empty text when the two are equal.
template <typename T>
std::string differs(const std::string& what, const T& actual, const T& expected) {
    if (actual == expected) return std::string();
    return what + ": " + shown(actual) + ", expected " + shown(expected);
}

// Where a node of the expected document stands: its type and value, the names of the
// elements it is inside (the innermost few) and its row and column.
inline std::string placeOf(const TiXmlNode& node) {
    std::string path;
    std::size_t depth = 0;
    for (const TiXmlNode* up = node.Parent(); up && up->Type() != TiXmlNode::TINYXML_DOCUMENT;
         up = up->Parent()) {
        if (++depth <= 4) path = "/" + up->ValueStr() + path;
    }
    if (depth > 4) path = "/(" + std::to_string(depth - 4) + " more)" + path;
    return std::string(typeName(node.Type())) + " " + quoted(node.ValueStr()) + " in " +
           (path.empty() ? "/" : path) + " at row " + std::to_string(node.Row()) + " column " +
           std::to_string(node.Column());
}

// What differs between two nodes in the same place, themselves only (not their children).
inline std::string nodeDifference(const TiXmlNode& a, const TiXmlNode& b) {
    std::string d;
    if (!(d = differs("type", std::string(typeName(a.Type())), std::string(typeName(b.Type())))).empty() ||
        !(d = differs("value", a.ValueStr(), b.ValueStr())).empty() ||
        !(d = differs("row", a.Row(), b.Row())).empty() ||
        !(d = differs("column", a.Column(), b.Column())).empty())
        return d;
    if (const TiXmlText* text = a.ToText()) {
        return differs("CDATA", text->CDATA(), b.ToText()->CDATA());
    }
    if (const TiXmlDeclaration* declaration = a.ToDeclaration()) {
        const TiXmlDeclaration& other = *b.ToDeclaration();
        if (!(d = differs("version", std::string(declaration->Version()), std::string(other.Version()))).empty() ||
            !(d = differs("encoding", std::string(declaration->Encoding()), std::string(other.Encoding()))).empty() ||
            !(d = differs("standalone", std::string(declaration->Standalone()), std::string(other.Standalone()))).empty())
            return d;
    }
    if (const TiXmlElement* element = a.ToElement()) {
        const TiXmlAttribute* x = element->FirstAttribute();
        const TiXmlAttribute* y = b.ToElement()->FirstAttribute();
        const TiXmlAttribute* before = nullptr;
        for (int i = 1; x || y; ++i, before = x, x = x->Next(), y = y->Next()) {
            const std::string which = "attribute " + std::to_string(i);
            if (!x) return which + ": none, expected " + quoted(y->NameTStr());
            if (!y) return which + ": " + quoted(x->NameTStr()) + ", expected none";
            if (!(d = differs(which + " name", x->NameTStr(), y->NameTStr())).empty() ||
                !(d = differs(which + " value", x->ValueStr(), y->ValueStr())).empty() ||
                !(d = differs(which + " row", x->Row(), y->Row())).empty() ||
                !(d = differs(which + " column", x->Column(), y->Column())).empty())
                return d;
            if (x->Previous() != before) return which + ": its link to the one before is broken";
        }
        if (element->LastAttribute() != before) return "the link to the last attribute is broken";
    }
    return std::string();
}

}  // namespace sametree

// The first difference between the document `actual` and the document `expected`, with
// where it stands in `expected`; the empty text when they are the same.
inline std::string documentDifference(const TiXmlDocument& actual, const TiXmlDocument& expected) {
    using namespace sametree;
    std::string d;
    if (!(d = differs("Error()", actual.Error(), expected.Error())).empty() ||
        !(d = differs("ErrorId()", actual.ErrorId(), expected.ErrorId())).empty() ||
        !(d = differs("ErrorDesc()", std::string(actual.ErrorDesc()), std::string(expected.ErrorDesc()))).empty() ||
        !(d = differs("ErrorRow()", actual.ErrorRow(), expected.ErrorRow())).empty() ||
        !(d = differs("ErrorCol()", actual.ErrorCol(), expected.ErrorCol())).empty())
        return "the document's error: " + d;

    // Nodes still to compare, the next on top: a pair in the same place (either may be
    // missing, where one list of children ends before the other), with the parent and the
    // node before it in `actual`, whose links must lead there.
    struct Step {
        const TiXmlNode* a;
        const TiXmlNode* b;
        const TiXmlNode* parent;
        const TiXmlNode* previous;
        const TiXmlNode* expectedParent;
    };
    std::vector<Step> pending{{&actual, &expected, nullptr, nullptr, nullptr}};
    std::size_t index = 0;
    while (!pending.empty()) {
        const Step step = pending.back();
        pending.pop_back();
        if (!step.a && !step.b) {
            if (step.parent && step.parent->LastChild() != step.previous)
                return "the link to the last child of the " + placeOf(*step.expectedParent) +
                       " is broken";
            continue;
        }
        if (!step.b)
            return "an extra " + std::string(typeName(step.a->Type())) + " " +
                   quoted(step.a->ValueStr()) + " at row " + std::to_string(step.a->Row()) +
                   " column " + std::to_string(step.a->Column()) + ", after the last child of the " +
                   placeOf(*step.expectedParent) + " expected";
        const auto where = [&] {
            return "node " + std::to_string(index) + " in document order, the " + placeOf(*step.b);
        };
        if (!step.a) return where() + ": missing";
        if (!(d = nodeDifference(*step.a, *step.b)).empty()) return where() + ": " + d;
        if (step.parent && (step.a->Parent() != step.parent || step.a->PreviousSibling() != step.previous))
            return where() + ": its links to its parent or the node before are broken";
        ++index;
        pending.push_back({step.a->NextSibling(), step.b->NextSibling(), step.parent, step.a,
                           step.expectedParent});
        pending.push_back({step.a->FirstChild(), step.b->FirstChild(), step.a, nullptr, step.b});
    }

    // TinyXML keeps whether it read a byte-order mark (and writes one back) in a flag of
    // the document without an accessor.
    const auto byteOrderMark = memberPointer(internal::ByteOrderMark());  // found through its tag
    return differs("writes a byte-order mark", actual.*byteOrderMark, expected.*byteOrderMark);
}

}  // namespace fuzz
}  // namespace tervox

#endif
