#include "keys/FilePath.h"

#include <cstring>

#include <tinyxml.h>

namespace tervox {
namespace internal {
namespace keys {

namespace {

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

bool attributeIs(const TiXmlElement* element, const std::string& name, const std::string& value) {
    const char* text = element->Attribute(name.c_str());
    return text && value == text;
}

}  // namespace

FilePath parseFilePath(const std::string& text) {
    FilePath path;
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

const TiXmlElement* findElement(const TiXmlNode* start, const FilePath& path, const Indices& indices,
                                const char* attribute) {
    const TiXmlNode* node = start;
    std::size_t next = 0;
    for (std::size_t s = 0; s < path.steps.size() && node; ++s) {
        const PathStep& step = path.steps[s];
        const bool last = s + 1 == path.steps.size();
        const TiXmlElement* found = nullptr;
        const char* name = step.name.c_str();
        switch (step.pick) {
            case PathStep::Pick::FIRST: found = node->FirstChildElement(name); break;
            case PathStep::Pick::NTH: {
                if (next >= indices.size()) return nullptr;
                unsigned int k = indices[next++];
                for (found = node->FirstChildElement(name); found && k > 0; --k)
                    found = found->NextSiblingElement(name);
                break;
            }
            case PathStep::Pick::SLOT: {
                if (next >= indices.size() || indices[next] >= step.values.size()) return nullptr;
                const std::string& value = step.values[indices[next++]];
                for (const TiXmlElement* e = node->FirstChildElement(name); e; e = e->NextSiblingElement(name))
                    if (attributeIs(e, step.attribute, value)) found = e;
                break;
            }
            case PathStep::Pick::OVERRIDE: {
                const TiXmlElement* holder = nullptr;
                for (const TiXmlElement* e = node->FirstChildElement(name); e; e = e->NextSiblingElement(name)) {
                    if (!attributeIs(e, step.attribute, step.values.front())) continue;
                    found = e;
                    if (last && attribute && e->Attribute(attribute)) holder = e;
                }
                if (holder) found = holder;
                break;
            }
        }
        node = found;
    }
    return node ? node->ToElement() : nullptr;
}

}  // namespace keys
}  // namespace internal
}  // namespace tervox
