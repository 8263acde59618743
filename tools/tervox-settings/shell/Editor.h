// Running the user's editor on a file: $VISUAL, else $EDITOR, else the system's own
// (vi; notepad on Windows), as git and crontab do. The variable may hold words for the
// editor as well ("code --wait"): it is run by the system's shell with the file's path
// as one argument of its own, never as part of the command's text. The choice is
// Editor.cpp's; running it is one implementation per platform (EditorPosix.cpp,
// EditorWindows.cpp).
#ifndef TERVOX_TOOL_EDITOR_H
#define TERVOX_TOOL_EDITOR_H

#include <string>

namespace tool {

// The editor's command: $VISUAL, $EDITOR or the system's own.
std::string editorCommand();

// The system's own editor: "vi", "notepad".
const char* systemEditor();

// Runs `command` on the file at `path` and waits for it. True when it ran and ended with
// exit status 0; false with `why` saying what happened otherwise.
bool runEditor(const std::string& command, const std::string& path, std::string& why);

}  // namespace tool

#endif
