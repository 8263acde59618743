// The editor on POSIX systems: /bin/sh -c 'COMMAND "$1"' with the path as $1, so that
// no character of the path reaches the shell as a word of the command.
#include <sys/wait.h>
#include <unistd.h>


#include "shell/Editor.h"

namespace tool {

const char* systemEditor() { return "vi"; }

bool runEditor(const std::string& command, const std::string& path, std::string& why) {
    const std::string script = command + " \"$1\"";
    const pid_t child = ::fork();
    if (child < 0) {
        why = "cannot start it";
        return false;
    }
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", script.c_str(), "sh", path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    why = WIFEXITED(status) ? "it ended with exit status " + std::to_string(WEXITSTATUS(status))
                            : "it ended on signal " + std::to_string(WTERMSIG(status));
    return false;
}

}  // namespace tool
