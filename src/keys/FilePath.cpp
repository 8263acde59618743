/*
 * Turns the text of a file path into steps and walks an XML document along them to the element
 * that holds a value. parseFilePath() makes the steps; findElement() and ElementFinder::find()
 * both follow them through step(), which picks one child for each. The indices of a key are used
 * up from left to right, one for each NTH or SLOT step, through a position shared by the whole
 * walk. ElementFinder adds a cache of record elements, for callers that look up many keys of one
 * document.
 */
#include "keys/FilePath.h"

#include <cstring>

#include <tinyxml.h>

namespace tervox {
namespace internal {
namespace keys {

namespace {

// Empty parts are kept: "A||B" gives "A", "" and "B", and an empty text gives one empty part.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    for (const char c : text) {
        if (c == separator) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// For "Name[attr=A|B]" the bracket is at 4, the inside is the 8 characters "attr=A|B", and the
// step gets the attribute "attr", the values "A" and "B" and the pick SLOT. The closing bracket
// must be the last character, and an inside other than "N" must contain "=" or "~".
PathStep parseStep(const std::string& text) {
    PathStep step;
    const std::size_t open = text.find('[');
    step.name = text.substr(0, open);
    if (open == std::string::npos) return step;
    const std::string inside = text.substr(open + 1, text.size() - open - 2);
    if (inside == "N") {
        step.pick = PathStep::Pick::NTH;
        return step;
    }
    const std::size_t sign = inside.find_first_of("=~");
    step.attribute = inside.substr(0, sign);
    step.values = split(inside.substr(sign + 1), '|');
    step.pick = inside[sign] == '~' ? PathStep::Pick::OVERRIDE : PathStep::Pick::SLOT;
    return step;
}

// A missing attribute matches nothing, not even an empty value.
bool attributeIs(const TiXmlElement* element, const std::string& name, const std::string& value) {
    const char* text = element->Attribute(name.c_str());
    return text && value == text;
}

}  // namespace

FilePath parseFilePath(const std::string& text) {
    FilePath path;
    // Without this, split() would yield one step with an empty name. A path without steps leads to
    // the start node itself.
    if (text.empty()) return path;
    for (const std::string& step : split(text, '/')) path.steps.push_back(parseStep(step));
    return path;
}

std::string readablePath(const std::string& text) {
    std::string readable = text;
    for (char& c : readable)
        if (c == '~') c = '=';
    return readable;
}

std::size_t indexCount(const FilePath& path) {
    std::size_t count = 0;
    for (const PathStep& step : path.steps)
        if (step.pick == PathStep::Pick::NTH || step.pick == PathStep::Pick::SLOT) ++count;
    return count;
}

namespace {

// One step from `node`; `next` is the index the step takes, if any.
const TiXmlElement* step(const TiXmlNode* node, const PathStep& step, const Indices& indices, std::size_t& next,
                         bool last, const char* attribute) {
    const char* name = step.name.c_str();
    switch (step.pick) {
        case PathStep::Pick::FIRST: return node->FirstChildElement(name);
        case PathStep::Pick::NTH: {
            // Too few indices means no element, not the first one.
            if (next >= indices.size()) return nullptr;
            unsigned int k = indices[next++];
            const TiXmlElement* found = node->FirstChildElement(name);
            // Index 2 moves on two siblings from the first; running out of them leaves null.
            for (; found && k > 0; --k) found = found->NextSiblingElement(name);
            return found;
        }
        case PathStep::Pick::SLOT: {
            if (next >= indices.size() || indices[next] >= step.values.size()) return nullptr;
            const std::string& value = step.values[indices[next++]];
            const TiXmlElement* found = nullptr;
            // Runs on past a match, since the last element of a slot is the one that counts.
            for (const TiXmlElement* e = node->FirstChildElement(name); e; e = e->NextSiblingElement(name))
                if (attributeIs(e, step.attribute, value)) found = e;
            return found;
        }
        case PathStep::Pick::OVERRIDE: {
            const TiXmlElement* found = nullptr;
            const TiXmlElement* holder = nullptr;
            for (const TiXmlElement* e = node->FirstChildElement(name); e; e = e->NextSiblingElement(name)) {
                if (!attributeIs(e, step.attribute, step.values.front())) continue;
                found = e;
                // If the first of two matching elements holds the attribute and the second does
                // not, the first is returned for that attribute and the second when no attribute
                // is asked for. This applies to the last step alone, because the attribute belongs
                // to the element at the path's end.
                if (last && attribute && e->Attribute(attribute)) holder = e;
            }
            return holder ? holder : found;
        }
    }
    return nullptr;
}

}  // namespace

const TiXmlElement* findElement(const TiXmlNode* start, const FilePath& path, const Indices& indices,
                                const char* attribute) {
    const TiXmlNode* node = start;
    std::size_t next = 0;
    for (std::size_t s = 0; s < path.steps.size() && node; ++s)
        node = step(node, path.steps[s], indices, next, s + 1 == path.steps.size(), attribute);
    return node ? node->ToElement() : nullptr;
}

// Gives the same element as findElement(), but remembers records by their path text. The cache
// holds plain pointers into the document, so its elements must not be removed or reordered while
// this finder is in use.
const TiXmlElement* ElementFinder::find(const FilePath& path, const Indices& indices, const char* attribute) {
    const TiXmlNode* node = start_;
    std::size_t next = 0;
    std::string prefix;
    for (std::size_t s = 0; s < path.steps.size() && node; ++s) {
        const PathStep& current = path.steps[s];
        prefix += "/" + current.name;
        // Steps other than records are walked afresh. A slot's index goes into the prefix, so
        // records below different slots get different cache keys.
        if (current.pick != PathStep::Pick::NTH || next >= indices.size()) {
            if (current.pick == PathStep::Pick::SLOT && next < indices.size())
                prefix += "{" + std::to_string(indices[next]) + "}";
            node = step(node, current, indices, next, s + 1 == path.steps.size(), attribute);
            continue;
        }
        // A record: from the cache, or the one after the record before it.
        const unsigned int k = indices[next];
        const std::string key = prefix + "[" + std::to_string(k) + "]";
        const auto cached = records_.find(key);
        const TiXmlElement* found = nullptr;
        if (cached != records_.end()) {
            found = cached->second;
            ++next;
        } else {
            // Asked for in order, each record is one sibling away from the one before. Asked for
            // out of order, it is counted from the first child by step(), which moves `next` on
            // itself; the other branches do so by hand.
            const auto before = k > 0 ? records_.find(prefix + "[" + std::to_string(k - 1) + "]") : records_.end();
            if (before != records_.end()) {
                found = before->second ? before->second->NextSiblingElement(current.name.c_str()) : nullptr;
                ++next;
            } else {
                found = step(node, current, indices, next, false, attribute);
            }
            // A missing record is stored as null too, so the record after it is known to be
            // missing without another search.
            records_[key] = found;
        }
        prefix = key;
        node = found;
    }
    return node ? node->ToElement() : nullptr;
}

}  // namespace keys
}  // namespace internal
}  // namespace tervox
