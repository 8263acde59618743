#include "keys/KeyIndex.h"

#include "keys/Suggest.h"

namespace tervox {
namespace internal {
namespace keys {

namespace {

const char* const INDEX = "[N]";

std::string plural(const std::string& noun) {
    const std::size_t n = noun.size();
    if (n >= 2 && noun[n - 1] == 'y' && std::string("aeiou").find(noun[n - 2]) == std::string::npos)
        return noun.substr(0, n - 1) + "ies";
    return noun + "s";
}

// Splits a key into its pattern and indices; false when an index is malformed.
bool parseKey(const std::string& key, bool patterns, std::string& pattern, Indices& indices, bool& isPattern) {
    bool spelled = false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (key[i] != '[') {
            pattern += key[i];
            continue;
        }
        const std::size_t close = key.find(']', i);
        if (close == std::string::npos) return false;
        const std::string inside = key.substr(i + 1, close - i - 1);
        if (inside == "N" && patterns) {
            isPattern = true;
        } else {
            if (inside.empty() || inside.size() > 9 || inside.find_first_not_of("0123456789") != std::string::npos)
                return false;
            indices.push_back(static_cast<unsigned int>(std::stoul(inside)));
            spelled = true;
        }
        pattern += INDEX;
        i = close;
    }
    return !(spelled && isPattern);  // all indices, or none
}

std::string suggestion(const std::string& pattern, const Indices& indices) {
    std::vector<std::string> candidates;
    for (const auto& node : table().nodes) candidates.push_back(node.first);
    const std::string best = nearest(pattern, candidates);
    if (best.empty()) return "";
    std::size_t count = 0;
    for (std::size_t at = best.find(INDEX); at != std::string::npos; at = best.find(INDEX, at + 1)) ++count;
    return count == indices.size() ? concreteKey(best, indices) : best;
}

// Whether each index names a record that exists.
bool checkIndices(Parts& parts, const std::string& pattern, const Indices& indices, std::string& why) {
    std::size_t k = 0;
    for (std::size_t at = pattern.find(INDEX); at != std::string::npos; at = pattern.find(INDEX, at + 1), ++k) {
        const auto node = table().nodes.find(pattern.substr(0, at));
        if (node == table().nodes.end() || node->second.kind != NodeKind::LIST) return false;
        const List& list = *table().lists[node->second.index];
        const Indices parent(indices.begin(), indices.begin() + static_cast<long>(k));
        const unsigned int count = list.access.count(parts, parent);
        if (indices[k] < count) continue;
        const std::string record = concreteKey(pattern.substr(0, at + 3), Indices(indices.begin(), indices.begin() + static_cast<long>(k) + 1));
        const std::string key = concreteKey(pattern, indices);
        why = (key == record ? "no " + record : key + ": no " + record) + " (" +
              (count == 0 ? "there are no " + plural(list.definition.noun)
                          : count == 1 ? "there is one " + list.definition.noun + ", [0]"
                                       : "there are " + std::to_string(count) + " " + plural(list.definition.noun) +
                                             ", [0] to [" + std::to_string(count - 1) + "]") + ")";
        return false;
    }
    return true;
}

bool sameLeadingIndices(const Indices& indices, const Indices& scope) {
    for (std::size_t i = 0; i < scope.size() && i < indices.size(); ++i)
        if (indices[i] != scope[i]) return false;
    return true;
}

void walkItems(Parts& parts, const std::vector<Item>& items, Indices& indices, const Resolved* scope,
               const std::function<void(const Field&, const Indices&)>& visit,
               const std::function<bool(const List&, const Indices&)>& enter) {
    for (const Item& item : items) {
        if (!item.isList) {
            const Field& field = *table().fields[item.index];
            if (!scope || (isWithin(field.pattern, scope->pattern) && sameLeadingIndices(indices, scope->indices)))
                visit(field, indices);
            continue;
        }
        const List& list = *table().lists[item.index];
        const bool below = !scope || isWithin(list.pattern, scope->pattern);
        const bool inside = scope && isWithin(scope->pattern, list.pattern + INDEX);
        if (!below && !inside) continue;
        if (below && scope && !sameLeadingIndices(indices, scope->indices)) continue;
        if (below && !enter(list, indices)) continue;
        const unsigned int count = list.access.count(parts, indices);
        const std::size_t depth = static_cast<std::size_t>(list.depth);
        for (unsigned int r = 0; r < count; ++r) {
            if (inside && scope && depth < scope->indices.size() && scope->indices[depth] != r) continue;
            indices.push_back(r);
            walkItems(parts, list.items, indices, scope, visit, enter);
            indices.pop_back();
        }
    }
}

}  // namespace

std::string suggestKey(const std::string& key) {
    std::string pattern;
    Indices indices;
    bool isPattern = false;
    if (!parseKey(key, true, pattern, indices, isPattern)) return "";
    if (table().nodes.count(pattern)) return "";
    return suggestion(pattern, indices);
}

std::string concreteKey(const std::string& pattern, const Indices& indices) {
    std::string key;
    std::size_t k = 0, from = 0;
    for (std::size_t at = pattern.find(INDEX); at != std::string::npos; at = pattern.find(INDEX, from)) {
        key += pattern.substr(from, at - from);
        key += k < indices.size() ? "[" + std::to_string(indices[k++]) + "]" : INDEX;
        from = at + 3;
    }
    return key + pattern.substr(from);
}

Indices accessIndices(const Field& field, const Indices& indices) {
    Indices all = indices;
    if (field.definition.fixedIndex >= 0) all.push_back(static_cast<unsigned int>(field.definition.fixedIndex));
    return all;
}

bool isWithin(const std::string& pattern, const std::string& scope) {
    if (scope.empty() || pattern == scope) return true;
    if (pattern.compare(0, scope.size(), scope) != 0) return false;
    return pattern[scope.size()] == '.' || pattern.compare(scope.size(), 3, INDEX) == 0;
}

bool resolveKey(Parts& parts, const char* key, bool patterns, Resolved& resolved, std::string& why) {
    if (!key || !*key) {
        why = "no key given";
        return false;
    }
    Resolved parsed;
    if (!parseKey(key, patterns, parsed.pattern, parsed.indices, parsed.isPattern)) {
        why = std::string(key) + ": an index is written [0], [1], ...";
        return false;
    }
    const auto node = table().nodes.find(parsed.pattern);
    if (node == table().nodes.end()) {
        const std::string meant = suggestion(parsed.pattern, parsed.indices);
        why = "unknown key " + std::string(key) + (meant.empty() ? "" : " (did you mean " + meant + "?)");
        return false;
    }
    parsed.node = node->second;
    if (!parsed.isPattern && !checkIndices(parts, parsed.pattern, parsed.indices, why)) return false;
    resolved = parsed;
    return true;
}

void walk(Parts& parts, const Resolved* scope, const std::function<void(const Field&, const Indices&)>& visit,
          const std::function<bool(const List&, const Indices&)>& enter) {
    Indices indices;
    walkItems(parts, table().top, indices, scope, visit, enter);
}

void forEachKey(Parts& parts, const Resolved* scope,
                const std::function<void(const Field&, const Indices&)>& visit) {
    walk(parts, scope, visit, [](const List&, const Indices&) { return true; });
}

}  // namespace keys
}  // namespace internal
}  // namespace tervox
