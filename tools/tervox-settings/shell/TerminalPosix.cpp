// Whether a stream is a terminal, on POSIX systems.
#include <unistd.h>

#include "shell/Terminal.h"

namespace tool {

bool isColourTerminal(int fileDescriptor) { return ::isatty(fileDescriptor) == 1; }

}  // namespace tool
