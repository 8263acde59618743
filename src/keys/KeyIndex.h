// Keys as the table knows them: a key parsed into its pattern and indices, looked up in
// the table by the pattern's hash, its indices checked against the records that exist;
// and the concrete keys of a loaded document, walked in file order.
#ifndef TERVOX_KEYS_KEYINDEX_H
#define TERVOX_KEYS_KEYINDEX_H

#include <functional>
#include <string>

#include "keys/KeyTable.h"

namespace tervox {
namespace internal {
namespace keys {

struct Resolved {
    Node node{NodeKind::GROUP, -1};
    std::string pattern;  // "display.display[N].offset"
    Indices indices;      // {1}; empty for a pattern
    bool isPattern = false;
};

// Parses and looks up `key`. A record is named by its index ("display.display[1]") or by
// its record key ("display.display[id=2]", "tracker.device[name=\"Room tracker\"]" - a
// text in quotes is read with its escapes, a bare one taken as it stands -, and
// "[type=HEAD #2]" for the second record with that key). With `patterns`, "[N]" may stand
// for an index (the key is then a pattern and no record is checked). False, with `why`
// saying what is wrong (and the key probably meant), when the key names nothing or a
// record that does not exist.
bool resolveKey(Parts& parts, const char* key, bool patterns, Resolved& resolved, std::string& why);

// The key probably meant by `key`, which the table lacks (its indices may name any
// record): the nearest node, with `key`'s indices put back; empty when `key` is in the
// table, its indices are malformed, or nothing is near enough.
std::string suggestKey(const std::string& key);

// The pattern of a key, each index and record key written [N]; empty when a bracket is
// malformed.
std::string patternOf(const std::string& key);

// `pattern` with its "[N]"s replaced by `indices` in turn.
std::string concreteKey(const std::string& pattern, const Indices& indices);

// The indices a field's access takes: the key's, and the one its pattern does not spell.
Indices accessIndices(const Field& field, const Indices& indices);

// Calls `visit` for every concrete value key within `scope` (everything when null), in
// file order, with its field and indices.
void forEachKey(Parts& parts, const Resolved* scope,
                const std::function<void(const Field&, const Indices&)>& visit);

// The same, and `enter` first for each list met within the scope, with the indices of the
// record that holds it; the list's records are walked only when `enter` returns true.
void walk(Parts& parts, const Resolved* scope, const std::function<void(const Field&, const Indices&)>& visit,
          const std::function<bool(const List&, const Indices&)>& enter);

// Calls `visit` with the index and the value of `field` of each record of the field's
// list below `parent`, in file order, until it returns false.
void forEachRecord(Parts& parts, const Field& field, const Indices& parent,
                   const std::function<bool(unsigned int record, const Value& value)>& visit);

// Whether `pattern` is `scope` or lies below it.
bool isWithin(const std::string& pattern, const std::string& scope);

}  // namespace keys
}  // namespace internal
}  // namespace tervox

#endif
