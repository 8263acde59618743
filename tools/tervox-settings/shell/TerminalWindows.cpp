// Whether a stream is a console that shows colour, on Windows: a console takes terminal
// sequences once its virtual terminal processing is turned on; one that refuses (an old
// console) gets plain text.
#include <io.h>
#include <windows.h>

#include "shell/Terminal.h"

namespace tool {

bool isColourTerminal(int fileDescriptor) {
    if (!_isatty(fileDescriptor)) return false;
    const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(fileDescriptor));
    DWORD mode = 0;
    if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode)) return false;
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace tool
