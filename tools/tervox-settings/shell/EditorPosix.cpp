// The editor on POSIX systems: /bin/sh -c 'COMMAND "$1"' with the path as $1, so that
// no character of the path reaches the shell as a word of the command.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "shell/Editor.h"

namespace tool {

const char* systemEditor() { return "vi"; }

bool runEditor(const std::string& command, const std::string& path, std::string& why) {
    const std::string script = command + " \"$1\"";
    // Where the program that started the tool ignores SIGCHLD (an ignored signal is
    // inherited), the system reaps the editor unseen and waitpid() never gives its status:
    // the tool waits for it with the default disposition, and puts it back afterwards.
    void (*const before)(int) = std::signal(SIGCHLD, SIG_DFL);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", script.c_str(), "sh", path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    bool waited = child > 0;
    while (waited && ::waitpid(child, &status, 0) < 0) waited = errno == EINTR;
    if (before != SIG_ERR) std::signal(SIGCHLD, before);
    if (!waited) {
        why = child < 0 ? "cannot start it" : "cannot wait for it to end";
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    why = WIFEXITED(status) ? "it ended with exit status " + std::to_string(WEXITSTATUS(status))
                            : "it ended on signal " + std::to_string(WTERMSIG(status));
    return false;
}

}  // namespace tool
