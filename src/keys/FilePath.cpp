/*
 * Turns the text of a file path into steps and follows those steps through a TinyXML tree. The
 * text is parsed once; the resulting path can then be looked up for many records, either by
 * findElement or by an ElementFinder. Both use the same function for a single step and hand out
 * the key's indices from left to right through a shared counter. An ElementFinder also remembers
 * the elements of records it has passed, so the tree must not change while one is in use. The
 * elements returned still belong to the document.
 */
#include "keys/FilePath.h"

#include <algorithm>
#include <cstring>

#include <tinyxml.h>

namespace tervox {
namespace internal {
namespace keys {

namespace {

// The parts of text[from, to) between `separator`s, appended to `parts`.
void split(const std::string& text, std::size_t from, std::size_t to, char separator, std::vector<std::string>& parts) {
    // Empty parts are kept: "A|" gives "A" and "". The min() turns both npos and a separator
    // beyond the range into the end of the range, which ends the loop.
    for (;;) {
        const std::size_t end = std::min(text.find(separator, from), to);
        parts.emplace_back(text, from, end - from);
        if (end == to) return;
        from = end + 1;
    }
}

// One step, text[from, to): "Name", "Name[N]", "Name[attr=A|B]" or "Name[attr~A]".
PathStep parseStep(const std::string& text, std::size_t from, std::size_t to) {
    PathStep step;
    // A bracket of a later step must not count here: in "Displays/Display[N]" the first step ends
    // at 8 and the bracket is at 16, so open becomes 8 and the step has no bracket.
    const std::size_t open = std::min(text.find('[', from), to);
    step.name.assign(text, from, open - from);
    if (open == to) return step;
    const std::size_t inside = open + 1, close = to - 1;  // the step ends with ']'
    if (text.compare(inside, close - inside, "N") == 0) {
        step.pick = PathStep::Pick::NTH;
        return step;
    }
    // The first sign ends the attribute name. "Item[type=A|B]" gives the attribute "type", the
    // values "A" and "B", and the pick SLOT; with "~" the pick is OVERRIDE.
    const std::size_t sign = text.find_first_of("=~", inside);
    step.attribute.assign(text, inside, sign - inside);
    split(text, sign + 1, close, '|', step.values);
    step.pick = text[sign] == '~' ? PathStep::Pick::OVERRIDE : PathStep::Pick::SLOT;
    return step;
}

bool attributeIs(const TiXmlElement* element, const std::string& name, const std::string& value) {
    // Attribute() returns null when the element lacks the attribute, and a std::string must not be
    // compared with null.
    const char* text = element->Attribute(name.c_str());
    return text && value == text;
}

}  // namespace

FilePath parseFilePath(const std::string& text) {
    FilePath path;
    // A path without steps makes the lookups return the start node itself, if that is an element.
    if (text.empty()) return path;
    path.steps.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '/')) + 1);
    for (std::size_t from = 0;;) {
        // Steps are cut at every "/" before brackets are read, so the text of a slot cannot
        // contain one.
        const std::size_t end = std::min(text.find('/', from), text.size());
        path.steps.push_back(parseStep(text, from, end));
        if (end == text.size()) return path;
        from = end + 1;
    }
}

std::string readablePath(const std::string& text) {
    std::string readable = text;
    for (char& c : readable)
        if (c == '~') c = '=';
    return readable;
}

// FIRST and OVERRIDE steps use up no index. "Settings/Hardware/Displays/Display[N]/Offset"
// therefore takes one.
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
            if (next >= indices.size()) return nullptr;
            unsigned int k = indices[next++];
            const TiXmlElement* found = node->FirstChildElement(name);
            // When there are fewer than k + 1 elements of the name, found turns null before k
            // reaches 0, and null is the answer.
            for (; found && k > 0; --k) found = found->NextSiblingElement(name);
            return found;
        }
        case PathStep::Pick::SLOT: {
            if (next >= indices.size() || indices[next] >= step.values.size()) return nullptr;
            const std::string& value = step.values[indices[next++]];
            const TiXmlElement* found = nullptr;
            // Runs through all the siblings without stopping at a match, because the last one of a
            // slot is the one that counts.
            for (const TiXmlElement* e = node->FirstChildElement(name); e; e = e->NextSiblingElement(name))
                if (attributeIs(e, step.attribute, value)) found = e;
            return found;
        }
        case PathStep::Pick::OVERRIDE: {
            // found is the last match, holder the last match that has the wanted attribute. If the
            // first of two matches has "gain" and the second does not, a lookup of "gain" gets the
            // first and a lookup without an attribute gets the second.
            const TiXmlElement* found = nullptr;
            const TiXmlElement* holder = nullptr;
            for (const TiXmlElement* e = node->FirstChildElement(name); e; e = e->NextSiblingElement(name)) {
                if (!attributeIs(e, step.attribute, step.values.front())) continue;
                found = e;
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

const TiXmlElement* ElementFinder::find(const FilePath& path, const Indices& indices, const char* attribute) {
    const TiXmlNode* node = start_;
    std::size_t next = 0;
    std::string prefix;
    for (std::size_t s = 0; s < path.steps.size() && node; ++s) {
        const PathStep& current = path.steps[s];
        prefix += "/" + current.name;
        if (current.pick != PathStep::Pick::NTH || next >= indices.size()) {
            // The slot number becomes part of the cache key, so that records below slot 0 and slot
            // 1 are not taken for each other.
            if (current.pick == PathStep::Pick::SLOT && next < indices.size())
                prefix += "{" + std::to_string(indices[next]) + "}";
            node = step(node, current, indices, next, s + 1 == path.steps.size(), attribute);
            continue;
        }
        // A record: from the cache, or the one after the record before it.
        const unsigned int k = indices[next];
        const std::string key = prefix + "[" + std::to_string(k) + "]";
        // The stored element may be null: a missing record is remembered too and not searched for
        // again.
        const auto cached = records_.find(key);
        const TiXmlElement* found = nullptr;
        if (cached != records_.end()) {
            found = cached->second;
            // step() would have advanced the index counter. Where it is not called, this must be
            // done by hand, or the next step would take this record's index.
            ++next;
        } else {
            // The test of k comes first because k is unsigned, and 0 - 1 would wrap round.
            const auto before = k > 0 ? records_.find(prefix + "[" + std::to_string(k - 1) + "]") : records_.end();
            if (before != records_.end()) {
                // If the record before is missing, this one is missing as well.
                found = before->second ? before->second->NextSiblingElement(current.name.c_str()) : nullptr;
                ++next;
            } else {
                found = step(node, current, indices, next, false, attribute);
            }
            records_[key] = found;
        }
        // Deeper steps build on the indexed name, such as
        // "/Settings/Hardware/Displays/Display[1]", which keeps the records of different parents
        // apart.
        prefix = key;
        node = found;
    }
    return node ? node->ToElement() : nullptr;
}

}  // namespace keys
}  // namespace internal
}  // namespace tervox
