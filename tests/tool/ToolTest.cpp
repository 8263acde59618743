/*
 * Copies fixtures into the temporary folder, runs the tool on them through runTool, and turns its
 * output or a folder's contents into values that tests can compare.
 */
#include "ToolTest.h"

#include <sstream>

namespace tervox {
namespace test {

std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> tree;
    for (const std::string& name : listFolder(folder)) {
        const std::string path = folder + "/" + name;
        if (!fileExists(path)) continue;
        if (os::isFolder(path)) {
            tree[path] = "<folder>";
            // Entries from below already carry their full path, so they merge without clashing.
            for (const auto& entry : snapshot(path)) tree.insert(entry);
        } else {
            tree[path] = readFile(path);
        }
    }
    return tree;
}

// A final line end adds no empty line: "a\nb\n" gives two.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) result.push_back(line);
    return result;
}

std::string ToolTest::fixture(const std::string& name) { return std::string(TERVOX_TOOL_DATA_DIR) + "/" + name; }

std::string ToolTest::place(const std::string& name, const std::string& path) {
    putFile(path, readFile(fixture(name)));
    return path;
}

ToolResult ToolTest::onFile(const std::string& path, std::vector<std::string> args, const std::string& input) {
    args.insert(args.begin(), {"--file", path});
    return runTool(args, input);
}

}  // namespace test
}  // namespace tervox
