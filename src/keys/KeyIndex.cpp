/*
 * Translates between keys as people write them and the fields, lists and record indices behind
 * them. A key is first split into a pattern, with "[N]" for each bracket, and the brackets
 * themselves; the pattern is looked up in the key table and the brackets are then resolved against
 * the records that exist. This goes from the outermost list inwards, because the count of an inner
 * list depends on the records chosen before it. The walks go the other way, from the table to the
 * indices of every record in a scope. Failed lookups explain themselves through `why`, in the
 * caller's own spelling.
 */
#include "keys/KeyIndex.h"

#include "keys/Suggest.h"

namespace tervox {
namespace internal {
namespace keys {

namespace {

// The searches below step over it by adding 3, its length, so the two must change together.
const char* const INDEX = "[N]";

// "identity" becomes "identities", but "display" becomes "displays" because a vowel stands before
// its y.
std::string plural(const std::string& noun) {
    const std::size_t n = noun.size();
    if (n >= 2 && noun[n - 1] == 'y' && std::string("aeiou").find(noun[n - 2]) == std::string::npos)
        return noun.substr(0, n - 1) + "ies";
    return noun + "s";
}

// One bracket of a key as it is written: an index ("[1]"), "[N]" in a pattern, or a
// record named by its record key ("[id=2]", "[name=\"Room tracker\"]", "[type=HEAD #2]"
// for the second record with that key).
struct Bracket {
    enum class Kind { INDEX, ANY, RECORD_KEY };
    Kind kind = Kind::INDEX;
    unsigned int index = 0;
    std::string field, value;     // RECORD_KEY: the field named, and its value as written
    bool quoted = false;          // the value was in quotes (read with its escapes)
    unsigned int occurrence = 1;  // RECORD_KEY: the n-th record with that key
    std::size_t begin = 0, end = 0;  // where the key spells it: key.substr(begin, end - begin)
};

// Up to nine digits; false for anything else.
bool readNumber(const std::string& text, unsigned int& number) {
    // Nine digits reach 999999999 at most, which fits a 32-bit unsigned, so neither stoul nor the
    // cast can overflow.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    number = static_cast<unsigned int>(std::stoul(text));
    return true;
}

// A value's " #2", the n-th record with that key, taken off its end.
bool readOccurrence(std::string& value, unsigned int& occurrence) {
    // Looks from the end, so a value may itself contain " #": "Room #2 #3" is the third record
    // named "Room #2". A mark with no number after it, as in "Room #a", stays part of the value.
    const std::size_t mark = value.rfind(" #");
    if (mark == std::string::npos || !readNumber(value.substr(mark + 2), occurrence)) return true;
    value.erase(mark);
    // Occurrences count from 1, so " #0" makes the bracket malformed.
    return occurrence > 0;
}

// An index of up to nine digits that opens at `key[open]`: the position of its "]", or
// npos for another bracket. (The keys a file's listing walks are all of this kind.)
std::size_t readIndex(const std::string& key, std::size_t open, Bracket& bracket) {
    unsigned int number = 0;
    std::size_t at = open + 1;
    // The bound lets in nine digits. With a tenth, the character at the stop is a digit and not
    // "]", so the bracket is turned down rather than cut short.
    for (; at < key.size() && at - open <= 9 && key[at] >= '0' && key[at] <= '9'; ++at)
        number = number * 10 + static_cast<unsigned int>(key[at] - '0');
    if (at == open + 1 || at >= key.size() || key[at] != ']') return std::string::npos;
    bracket.index = number;
    return at;
}

// Reads the bracket that opens at `key[open]`; the position of its "]", or npos.
std::size_t readBracket(const std::string& key, std::size_t open, Bracket& bracket, std::string& why) {
    bracket.begin = open;
    std::size_t close = readIndex(key, open, bracket);
    if (close != std::string::npos) {
        bracket.end = close + 1;
        return close;
    }
    // Whichever of "=" and "]" comes first decides the kind: a "]" first means there is no value,
    // so this can only be "[N]" or an error.
    const std::size_t equals = key.find_first_of("=]", open);
    if (equals == std::string::npos) return std::string::npos;
    close = key.find(']', open);
    if (key[equals] == ']') {  // not an index: "[N]", or malformed
        if (key.compare(open, close - open + 1, "[N]") != 0) return std::string::npos;
        bracket.kind = Bracket::Kind::ANY;
        bracket.end = close + 1;
        return close;
    }
    bracket.kind = Bracket::Kind::RECORD_KEY;
    bracket.field = key.substr(open + 1, equals - open - 1);
    if (bracket.field.empty() || bracket.field.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") != std::string::npos)
        return std::string::npos;
    std::size_t after = equals + 1;
    if (after < key.size() && key[after] == '"') {
        // A quoted value may contain "]", as in [name="A]"], so the closing bracket is searched
        // for again after the closing quote. When the quoted text cannot be read, the reason it
        // left in `why` reaches the caller through parseKey.
        after = readQuoted(key, after, bracket.value, why);
        if (after == std::string::npos) return after;
        bracket.quoted = true;
        close = key.find(']', after);
        if (close == std::string::npos) return close;
        const std::string rest = key.substr(after, close - after);  // nothing, or " #2"
        if (!rest.empty() && (rest.compare(0, 2, " #") != 0 || !readNumber(rest.substr(2), bracket.occurrence) ||
                              bracket.occurrence == 0))
            return std::string::npos;
    } else {
        // Without quotes the value ends at the first "]".
        if (close == std::string::npos) return close;
        bracket.value = key.substr(after, close - after);
        if (!readOccurrence(bracket.value, bracket.occurrence)) return std::string::npos;
    }
    if (close == std::string::npos) return close;
    bracket.end = close + 1;
    return close;
}

// Splits a key into its pattern and brackets; false, with `why` saying so, when a
// bracket is malformed or a key mixes [N] with records.
bool parseKey(const std::string& key, bool patterns, std::string& pattern, std::vector<Bracket>& brackets,
              bool& isPattern, std::string& why) {
    bool spelled = false;
    pattern.reserve(key.size() + 8);
    std::string reason;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const std::size_t open = key.find('[', i);
        // Copies the text between brackets; after the last bracket, the whole rest of the key.
        pattern.append(key, i, open == std::string::npos ? std::string::npos : open - i);
        if (open == std::string::npos) break;
        i = open;
        Bracket bracket;
        const std::size_t close = readBracket(key, i, bracket, reason);
        // "[N]" where the caller takes no patterns is reported like a malformed bracket.
        if (close == std::string::npos || (bracket.kind == Bracket::Kind::ANY && !patterns)) {
            why = key + ": " + (reason.empty() ? "a record is written by its index, [0], [1], ..., or by its key, "
                                                 "[id=2] or [name=\"Room tracker\"]"
                                               : reason);
            return false;
        }
        (bracket.kind == Bracket::Kind::ANY ? isPattern : spelled) = true;
        brackets.push_back(std::move(bracket));
        pattern += INDEX;
        // The loop's own increment then moves past the "]".
        i = close;
    }
    if (spelled && isPattern) why = key + ": a pattern writes [N] for every record";
    return !(spelled && isPattern);  // all records, or none
}

// Keeps each bracket as the caller typed it, so that messages show "[id=2]" and not an index the
// caller never used.
std::vector<std::string> writtenOf(const std::string& key, const std::vector<Bracket>& brackets) {
    std::vector<std::string> written;
    for (const Bracket& bracket : brackets) written.push_back(key.substr(bracket.begin, bracket.end - bracket.begin));
    return written;
}

// `pattern` with its "[N]"s replaced by the brackets as written, up to `count` of them.
std::string writtenKey(const std::string& pattern, const std::vector<std::string>& written) {
    std::string key;
    std::size_t k = 0, from = 0;
    // "display.display[N].id" with "[id=2]" gives "display.display[id=2].id". The search runs on
    // the pattern, not on the result, so inserted text is not searched again; an "[N]" with no
    // bracket left for it stays.
    for (std::size_t at = pattern.find(INDEX); at != std::string::npos; at = pattern.find(INDEX, from)) {
        key += pattern.substr(from, at - from) + (k < written.size() ? written[k++] : INDEX);
        from = at + 3;
    }
    return key + pattern.substr(from);
}

// Offers the table pattern nearest to the mistyped one, or nothing when none is near enough.
std::string suggestion(const std::string& pattern, const std::vector<std::string>& written) {
    std::vector<std::string> candidates;
    for (const auto& node : table().nodes) candidates.push_back(node.first);
    const std::string best = nearest(pattern, candidates);
    if (best.empty()) return "";
    std::size_t count = 0;
    for (std::size_t at = best.find(INDEX); at != std::string::npos; at = best.find(INDEX, at + 1)) ++count;
    // The caller's brackets fit only when both patterns have the same number of them; otherwise
    // the suggestion is shown with its "[N]"s.
    return count == written.size() ? writtenKey(best, written) : best;
}

// For three displays this reads "there are 3 displays, [0] to [2]".
std::string countOf(unsigned int count, const std::string& noun) {
    if (count == 0) return "there are no " + plural(noun);
    if (count == 1) return "there is one " + noun + ", [0]";
    return "there are " + std::to_string(count) + " " + plural(noun) + ", [0] to [" + std::to_string(count - 1) + "]";
}

// The value a record-key bracket names: of the type of the list's key field. False, with
// `why` set, when the list has no key, the bracket names another field, or the value is
// not of the field's type.
bool wantedKey(const List& list, const Bracket& bracket, Value& wanted, std::string& why) {
    // A negative keyField marks a list without a record key. It has to be ruled out before
    // keyField is used as an index into the fields below.
    if (list.keyField < 0 || bracket.field != list.definition.recordKey) {
        why = list.keyField < 0 ? "the records of " + list.pattern + " have no key; name them by their index"
                                : "the records of " + list.pattern + " are named by their " + list.definition.recordKey +
                                      " ([" + list.definition.recordKey + "=...]), not by " + bracket.field;
        return false;
    }
    const Field& keyField = *table().fields[list.keyField];
    return parseValue(keyField.definition.type, keyField.definition.components, bracket.value, wanted, why);
}

// The record of `list` below `parent` whose record key is `wanted` (the bracket's n-th
// one); false, with `why` saying how many there are, when there is none.
bool findByKey(Parts& parts, const List& list, const Indices& parent, const Bracket& bracket, const Value& wanted,
               unsigned int& index, std::string& why) {
    const Field& keyField = *table().fields[list.keyField];
    // Choices match in any case, so [type=head] finds HEAD; other types must compare equal as
    // values.
    const bool anyCase = keyField.definition.type == SettingsKeys::VALUE_TYPE_CHOICE;
    unsigned int seen = 0;
    bool found = false;
    forEachRecord(parts, keyField, parent, [&](unsigned int r, const Value& value) {
        const bool same = anyCase ? equalIgnoringCase(value.text, wanted.text) : value == wanted;
        // seen rises only for matching records. With HEAD, HAND, HEAD and "#2", record 0 makes it
        // 1, record 1 leaves it alone, and record 2 makes it 2 and is the answer. If nothing is
        // found, seen ends as the number of matches, which the message uses.
        found = same && ++seen == bracket.occurrence;
        if (found) index = r;
        return !found;
    });
    if (found) return true;
    const std::string shown = keyField.definition.type == SettingsKeys::VALUE_TYPE_TEXT ? quoted(bracket.value) : bracket.value;
    const std::string what = "the " + list.definition.recordKey + " " + shown;
    // Tells a key that no record has from an occurrence that is too high: asking for "#3" when two
    // records match says that only 2 have it.
    if (seen == 0) why = "no " + list.definition.noun + " has " + what;
    else why = "only " + (seen == 1 ? "one " + list.definition.noun + " has " : std::to_string(seen) + " " + plural(list.definition.noun) + " have ") + what;
    return false;
}

// The indices of the brackets, each record checked against those that exist.
bool resolveBrackets(Parts& parts, const std::string& key, const std::string& pattern, const std::vector<Bracket>& brackets,
                     Indices& indices, std::string& why) {
    std::size_t k = 0;
    for (std::size_t at = pattern.find(INDEX); at != std::string::npos; at = pattern.find(INDEX, at + 1), ++k) {
        // The text before an "[N]" is the pattern of the list it indexes. For "a[N].b[N].c" that
        // is "a" first and then "a[N].b".
        const auto node = table().nodes.find(pattern.substr(0, at));
        if (node == table().nodes.end() || node->second.kind != NodeKind::LIST) return false;
        const List& list = *table().lists[node->second.index];
        // indices holds one entry for each outer list by now, so this counts the records below the
        // ones already chosen.
        const unsigned int count = list.access.count(parts, indices);
        const Bracket& bracket = brackets[k];
        unsigned int index = bracket.index;
        std::string reason;
        Value wanted;
        const bool byKey = bracket.kind == Bracket::Kind::RECORD_KEY;
        if (byKey && !wantedKey(list, bracket, wanted, reason)) {
            why = writtenKey(pattern, writtenOf(key, brackets)) + ": " + reason;
            return false;
        }
        const bool found = byKey ? findByKey(parts, list, indices, bracket, wanted, index, reason) : index < count;
        if (!found) {
            const std::vector<std::string> written = writtenOf(key, brackets);
            // Cuts the key after the bracket that failed. With two displays, display.display[7].id
            // gives "display.display[7].id: no display.display[7] (there are 2 displays, [0] to
            // [1])"; if the key ends at that bracket, it is named just once.
            const std::string record = writtenKey(pattern.substr(0, at + 3), std::vector<std::string>(written.begin(), written.begin() + static_cast<long>(k) + 1));
            const std::string whole = writtenKey(pattern, written);
            why = (whole == record ? "no " + record : whole + ": no " + record) + " (" +
                  (reason.empty() ? countOf(count, list.definition.noun) : reason) + ")";
            return false;
        }
        // Added only once the record is known to exist, since the next list is counted below it.
        indices.push_back(index);
    }
    return true;
}

// Compares only as many indices as both have: [1] agrees with the scope [1, 2], while [0] does
// not. The empty indices of a pattern agree with everything.
bool sameLeadingIndices(const Indices& indices, const Indices& scope) {
    for (std::size_t i = 0; i < scope.size() && i < indices.size(); ++i)
        if (indices[i] != scope[i]) return false;
    return true;
}

// Visits the fields of `items` and goes down into their lists, one record at a time. Without a
// scope it visits everything; with one, it passes through the lists that lead to the scope and
// reports what lies in it.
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
        // A list is either below the scope, and walked whole, or on the way to it. For the scope
        // display.display[1].id the list display.display is on the way: its fields are tested one
        // by one, and enter is not asked about it.
        const bool below = !scope || isWithin(list.pattern, scope->pattern);
        const bool inside = scope && isWithin(scope->pattern, list.pattern + INDEX);
        if (!below && !inside) continue;
        if (below && scope && !sameLeadingIndices(indices, scope->indices)) continue;
        if (below && !enter(list, indices)) continue;
        const unsigned int count = list.access.count(parts, indices);
        const std::size_t depth = static_cast<std::size_t>(list.depth);
        for (unsigned int r = 0; r < count; ++r) {
            // On the way to the scope only the record it names is entered. A pattern scope has no
            // indices, so there all the records are.
            if (inside && scope && depth < scope->indices.size() && scope->indices[depth] != r) continue;
            indices.push_back(r);
            walkItems(parts, list.items, indices, scope, visit, enter);
            // Undoes the push, so that the next record and the items after this list see the
            // indices of their own level.
            indices.pop_back();
        }
    }
}

}  // namespace

std::string suggestKey(const std::string& key) {
    std::string pattern, why;
    std::vector<Bracket> brackets;
    bool isPattern = false;
    if (!parseKey(key, true, pattern, brackets, isPattern, why)) return "";
    // A known key needs no suggestion, and gives the same empty answer as one that cannot be
    // parsed.
    if (table().nodes.count(pattern)) return "";
    return suggestion(pattern, writtenOf(key, brackets));
}

std::string patternOf(const std::string& key) {
    std::string pattern, why;
    std::vector<Bracket> brackets;
    bool isPattern = false;
    return parseKey(key, true, pattern, brackets, isPattern, why) ? pattern : "";
}

// Fills the "[N]"s from left to right and leaves those beyond the indices as they are: "a[N].b[N]"
// with {1} gives "a[1].b[N]".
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

// A field with a fixed index takes it after the indices of its records; a negative fixedIndex
// means it has none.
Indices accessIndices(const Field& field, const Indices& indices) {
    Indices all = indices;
    if (field.definition.fixedIndex >= 0) all.push_back(static_cast<unsigned int>(field.definition.fixedIndex));
    return all;
}

bool isWithin(const std::string& pattern, const std::string& scope) {
    if (scope.empty() || pattern == scope) return true;
    if (pattern.compare(0, scope.size(), scope) != 0) return false;
    // The scope must end where a name ends, so "display.displayed" is not within
    // "display.display". The pattern is longer than the scope at this point, since equal texts
    // returned above.
    return pattern[scope.size()] == '.' || pattern.compare(scope.size(), 3, INDEX) == 0;
}

bool resolveKey(Parts& parts, const char* key, bool patterns, Resolved& resolved, std::string& why) {
    if (!key || !*key) {
        why = "no key given";
        return false;
    }
    // Filled on the side and copied out at the end, so that `resolved` keeps its old content when
    // the key is refused.
    Resolved parsed;
    std::vector<Bracket> brackets;
    if (!parseKey(key, patterns, parsed.pattern, brackets, parsed.isPattern, why)) return false;
    const auto node = table().nodes.find(parsed.pattern);
    if (node == table().nodes.end()) {
        const std::string meant = suggestion(parsed.pattern, writtenOf(key, brackets));
        why = "unknown key " + std::string(key) + (meant.empty() ? "" : " (did you mean " + meant + "?)");
        return false;
    }
    parsed.node = node->second;
    // A pattern stands for every record, so it has no brackets to look up and its indices stay
    // empty.
    if (!parsed.isPattern && !resolveBrackets(parts, key, parsed.pattern, brackets, parsed.indices, why)) return false;
    resolved = parsed;
    return true;
}

void walk(Parts& parts, const Resolved* scope, const std::function<void(const Field&, const Indices&)>& visit,
          const std::function<bool(const List&, const Indices&)>& enter) {
    Indices indices;
    walkItems(parts, table().top, indices, scope, visit, enter);
}

void forEachRecord(Parts& parts, const Field& field, const Indices& parent,
                   const std::function<bool(unsigned int, const Value&)>& visit) {
    // The field must belong to a list, and `parent` holds the indices of the lists around that
    // one.
    const unsigned int count = table().lists[field.list]->access.count(parts, parent);
    for (unsigned int r = 0; r < count; ++r) {
        Indices record = parent;
        record.push_back(r);
        Value value;
        // A record whose value cannot be read is skipped, but still counts in r, so the index
        // given to visit is the record's real position. A visit that returns false ends the loop.
        if (field.access->get(parts, record, value) && !visit(r, value)) return;
    }
}

void forEachKey(Parts& parts, const Resolved* scope,
                const std::function<void(const Field&, const Indices&)>& visit) {
    // Enters every list in the scope; a caller that wants to skip some uses walk with its own
    // enter.
    walk(parts, scope, visit, [](const List&, const Indices&) { return true; });
}

}  // namespace keys
}  // namespace internal
}  // namespace tervox
