/*
 * Runs the tool as a separate process for the tests and supplies the file helpers they compare
 * results with. A typical test places a fixture in its temporary folder and calls onFile, which
 * puts the file option in front of the command and hands over to runTool. The terminal variants
 * build the same command line but run it on a pseudo-terminal.
 */
#include "ToolTest.h"

#include <sstream>

namespace tervox {
namespace test {

namespace {

std::vector<std::string> toolWords(const std::vector<std::string>& args) {
    std::vector<std::string> words = {TERVOX_TOOL_PATH};
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

}  // namespace

ToolResult runTool(const std::vector<std::string>& args, const std::string& input) {
    return runProcess(toolWords(args), input);
}

ToolResult runToolOnTerminal(const std::vector<std::string>& args) { return runOnTerminal(toolWords(args)); }

ToolResult runToolOnTerminalUntil(const std::vector<std::string>& args, const std::string& ready,
                                  const std::function<void()>& act, const std::string& done) {
    // The callback sees the output gathered so far and may be called many times. The flags let act
    // run once and stop the interrupts after one succeeds.
    bool acted = false, interrupted = false;
    return runOnTerminal(toolWords(args), [&](const ProcessResult& sofar, ChildProcess& child) {
        if (!acted && sofar.err.find(ready) != std::string::npos) {
            acted = true;
            act();
        }
        // done is sought in the whole output so far, so it should be text that appears only after
        // act has run.
        if (acted && !interrupted && sofar.out.find(done) != std::string::npos) interrupted = child.interrupt();
    });
}

std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> tree;
    for (const std::string& name : listFolder(folder)) {
        const std::string path = folder + "/" + name;
        if (!fileExists(path)) continue;
        if (os::isFolder(path)) {
            tree[path] = "<folder>";
            // Keys are whole paths, so entries of different subfolders cannot collide. Snapshots
            // to be compared must be taken with the same spelling of the folder.
            for (const auto& entry : snapshot(path)) tree.insert(entry);
        } else {
            tree[path] = readFile(path);
        }
    }
    return tree;
}

// A final newline adds no empty line: "a\nb\n" gives two lines, and an empty text gives none.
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
