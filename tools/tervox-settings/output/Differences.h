// The differences between two settings as people read them, the form of `diff`: each
// changed value as "key: old -> new", each record only one side has with its values (-
// for A, + for B), and lists whose records come in another order. `diff`, the dry run
// of every changing command and a change refused without --force print them.
#ifndef TERVOX_TOOL_DIFFERENCES_H
#define TERVOX_TOOL_DIFFERENCES_H

#include <cstdio>
#include <string>
#include <vector>

#include "session/Comparison.h"

namespace tool {

// The two sides, to print each value in its own settings' form.
struct Sides {
    SettingsKeys& a;
    SettingsKeys& b;
};

// Prints `differences` to `out`, after the header "--- A" "+++ B" when the names are not
// empty. `brief`: a record that came or went on one line, without its values, each line
// indented by two (for a message on stderr). In colour only on standard output.
void printDifferences(std::FILE* out, Sides sides, const std::vector<Difference>& differences, const std::string& nameA,
                      const std::string& nameB, bool brief = false);

}  // namespace tool

#endif
