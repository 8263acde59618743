// What `check` looks for in a loaded settings file: values the library reads differently
// from what the file says, values its setters would refuse, entries that lookups never
// reach and entries the library ignores. The section values come from the library; the
// file's own texts from the document it parsed.
#ifndef TERVOX_TOOL_PROBLEMS_H
#define TERVOX_TOOL_PROBLEMS_H

#include <string>
#include <vector>

#include "Session.h"

namespace tool {

struct Problem {
    std::string file;
    int line = 0;    // 0: no place in the file
    int column = 0;
    std::string key;  // the value concerned ("user.hand"), or empty
    std::string message;
};

// The problems of the file that `session` holds, in file order within each section.
std::vector<Problem> findProblems(Session& session);

}  // namespace tool

#endif
