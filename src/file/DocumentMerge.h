// The three-way merge of a save: what this program changed in an element since the
// version of the file it started from (its base) is applied to that element as the file
// holds it now, after another program wrote it. Values are compared as the file's texts,
// so all three versions must be in the same written form (each written by the section
// that owns the element).
#ifndef TERVOX_FILE_DOCUMENTMERGE_H
#define TERVOX_FILE_DOCUMENTMERGE_H

class TiXmlElement;

namespace tervox {
namespace internal {

enum class MergeScope {
    ATTRIBUTES,  // the element's own attributes (the root: its children belong to others)
    SUBTREE,     // its attributes, child elements and theirs, all the way down
};

// Applies to `theirs` what `mine` changed against `base`:
// - an attribute that mine holds as base does keeps theirs' value (or its absence); one
//   that mine changed, added or removed takes mine's;
// - child elements are matched by name and, in record lists, by their key attribute
//   (RecordKeys.h), then by their place among those of that name and key; a matched child
//   is merged the same way. A record mine added goes in after the records mine has before
//   it; one mine removed goes (also when theirs changed it: this save wins); one theirs
//   added stays; one theirs removed stays removed unless mine changed it;
// - elements and attributes that only theirs holds stay, as do theirs' text and comments.
// A null `base` means no common version is known: everything mine holds then counts as
// changed (mine's values win, theirs' other records and attributes stay).
void mergeElement(const TiXmlElement* base, const TiXmlElement& mine, TiXmlElement& theirs,
                  MergeScope scope);

// Whether two elements hold the same: the name, the same attributes with the same values
// (in any order), and the same child elements in the same order, recursively. Text and
// comments are not compared.
bool sameElement(const TiXmlElement& a, const TiXmlElement& b);

}  // namespace internal
}  // namespace tervox

#endif
