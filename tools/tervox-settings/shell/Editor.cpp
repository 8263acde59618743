/*
 * Picks the editor command: VISUAL, then EDITOR, then systemEditor(); an empty variable counts as
 * unset.
 */
#include "shell/Editor.h"

#include <cstdlib>

namespace tool {

std::string editorCommand() {
    for (const char* name : {"VISUAL", "EDITOR"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return systemEditor();
}

}  // namespace tool
