// The editor on Windows: the command and the quoted path through the command
// interpreter, as the C runtime's system() runs a line.
#include <cstdlib>

#include "shell/Editor.h"

namespace tool {

const char* systemEditor() { return "notepad"; }

bool runEditor(const std::string& command, const std::string& path, std::string& why) {
    // The path is one of the tool's own temporary files: a folder name has no quote.
    const int status = std::system(("\"" + command + " \"" + path + "\"\"").c_str());
    if (status == 0) return true;
    why = "it ended with exit status " + std::to_string(status);
    return false;
}

}  // namespace tool
