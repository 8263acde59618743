// Indexes that the display and tracker sections keep beside their record lists, so that
// a lookup by id or name costs the same with ten records or ten thousand. The sections
// own the maps (plain members, copied with them); these helpers keep them in step.
#ifndef TERVOX_SECTIONS_RECORDINDEX_H
#define TERVOX_SECTIONS_RECORDINDEX_H

#include <cstddef>
#include <unordered_map>

namespace tervox {
namespace internal {
namespace section {

// Lists up to this long are scanned: as fast as a map, and they hold no map at all.
constexpr std::size_t SCANNED_LIST_SIZE = 16;

// Where the first record of each key sits in `list`: the position a scan from the front
// would find, so that where keys repeat the first one still wins. `keyOf(record)` gives a
// record's key. An erase before the end moves the entries after it up one place where
// keys do not repeat; other changes that move records (such an erase where they repeat, a
// key replaced) mark the map stale, and the next lookup rebuilds it once, which costs what
// the change itself cost (moving the records after it). A short list keeps no map and is
// scanned.
template <typename Key, typename List, typename KeyOf>
class FirstPositions {
public:
    FirstPositions(std::unordered_map<Key, unsigned int>& positions, bool& stale,
                   const List& list, KeyOf keyOf)
        : positions_(positions), stale_(stale), list_(list), keyOf_(keyOf) {}

    // The position of the first record with `key`, or -1.
    long find(const Key& key) {
        if (list_.size() <= SCANNED_LIST_SIZE) {
            for (std::size_t i = 0; i < list_.size(); ++i)
                if (keyOf_(list_[i]) == key) return long(i);
            return -1;
        }
        if (stale_) rebuild();
        const auto found = positions_.find(key);
        return found == positions_.end() ? -1 : long(found->second);
    }

    // Builds the map afresh from the list.
    void rebuild() {
        positions_.clear();
        if (list_.size() <= SCANNED_LIST_SIZE) {
            if (positions_.bucket_count() > 1) positions_.rehash(0);
            stale_ = true;  // built when the list grows past the scanned size
            return;
        }
        positions_.reserve(list_.size());
        for (std::size_t i = 0; i < list_.size(); ++i)
            positions_.emplace(keyOf_(list_[i]), static_cast<unsigned int>(i));
        stale_ = false;
    }

    // After the whole list was replaced (a load): the first lookup that needs the map
    // builds it, so that a host that looks nothing up never pays for it.
    void replaced() {
        positions_.clear();
        if (positions_.bucket_count() > 1) positions_.rehash(0);  // gives a long list's buckets back
        stale_ = true;
    }

    // After a record was appended to the list.
    void appended() {
        if (list_.size() <= SCANNED_LIST_SIZE + 1) stale_ = true;
        if (!stale_) positions_.emplace(keyOf_(list_.back()), static_cast<unsigned int>(list_.size() - 1));
    }

    // Before the record at `position` is erased. Where every key is one record's (the map
    // has an entry for each record), the records after it keep their entries, one place
    // up; where keys repeat, a later record of the erased key may become the first, and
    // the map is marked stale.
    void erasing(std::size_t position) {
        if (stale_) return;
        const auto found = positions_.find(keyOf_(list_[position]));
        const bool first = found != positions_.end() && found->second == position;
        if (position + 1 == list_.size()) {
            if (first) positions_.erase(found);
            return;
        }
        if (!first || positions_.size() != list_.size()) {
            stale_ = true;
            return;
        }
        positions_.erase(found);
        for (auto& entry : positions_)
            if (entry.second > position) --entry.second;
    }

    // Before the record at `position` takes `key`.
    void replacing(std::size_t position, const Key& key) {
        if (!(keyOf_(list_[position]) == key)) stale_ = true;
    }

private:
    std::unordered_map<Key, unsigned int>& positions_;
    bool& stale_;
    const List& list_;
    KeyOf keyOf_;
};

template <typename Key, typename List, typename KeyOf>
FirstPositions<Key, List, KeyOf> firstPositions(std::unordered_map<Key, unsigned int>& positions,
                                                bool& stale, const List& list, KeyOf keyOf) {
    return FirstPositions<Key, List, KeyOf>(positions, stale, list, keyOf);
}

}  // namespace section
}  // namespace internal
}  // namespace tervox

#endif
