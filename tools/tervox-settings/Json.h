// The settings as one JSON document whose keys mirror the file's element and attribute
// names ("User": {"ipd": 0.06, "ButtonMap": {"first": 0, ...}}), written by `show --json`
// and read back by `import`.
#ifndef TERVOX_TOOL_JSON_H
#define TERVOX_TOOL_JSON_H

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Session.h"

namespace tool {

using Json = nlohmann::ordered_json;

// The parts that are saved on their own: the root values and the five sections.
enum class Part { ROOT, CALIBRATION, CONTROL_PANEL, DISPLAY, TRACKER, USER };
const Part ALL_PARTS[] = {Part::ROOT, Part::CALIBRATION, Part::CONTROL_PANEL,
                          Part::DISPLAY, Part::TRACKER, Part::USER};

// Every value as the library reads it.
Json exportJson(Session& session);

// The values of one part alone (to tell whether an import changed it).
Json exportPart(Session& session, Part part);

struct JsonProblem {
    std::string path;  // a JSON pointer: "/User/ipd", "/Hardware/Displays/Display/0/id"
    std::string reason;
};

// Applies a document of exportJson's shape through the setters and list operations:
// values present replace the section's, lists present replace the whole list, values
// absent stay. Unknown keys, wrongly typed values and values a setter refuses are
// errors; the sections then hold a partial change and must not be saved. Warnings are
// values that the library never writes (the accepted display identities).
void importJson(Session& session, const Json& document, std::vector<JsonProblem>& errors,
                std::vector<JsonProblem>& warnings);

}  // namespace tool

#endif
