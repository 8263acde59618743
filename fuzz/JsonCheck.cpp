/*
 * Takes one settings object through a chain of checks on its JSON export and returns at the first
 * that fails, so a later check can rely on the earlier ones.
 */
#include "JsonCheck.h"

#include <tervox/SettingsKeys.h>

#include "json/Json.h"

namespace tervox {
namespace fuzz {

std::string checkJsonExport(internal::SettingsKeys& keys) {
    const tool::Json exported = tool::exportJson(keys);
    const std::string text = tool::dumpJson(exported);
    if (!tool::SettingsKeys::isUtf8(text.data(), text.size())) return "the JSON export is not UTF-8:\n" + text;
    tool::Json parsed;
    tool::JsonProblem problem;
    if (!tool::parseJson(text, parsed, problem)) return "the JSON export does not parse: " + problem.reason + "\n" + text;
    if (parsed != exported) return "the JSON export parses as another document:\n" + text;
    // The import goes into the keys the export was taken from, without replacing, so a counted
    // change means that a value did not survive its own JSON form.
    const tool::ImportOutcome outcome = tool::importJson(keys, parsed, false, false);
    if (!outcome.errors.empty())
        return "importing the export fails at " + outcome.errors.front().path + ": " + outcome.errors.front().reason +
               "\n" + text;
    if (outcome.changes != 0) return "importing the export changes " + std::to_string(outcome.changes) + " values\n" + text;
    return std::string();
}

}  // namespace fuzz
}  // namespace tervox
