// The editor on POSIX systems: /bin/sh -c 'COMMAND "$1"' with the path as $1, so that
// no character of the path reaches the shell as a word of the command. Ctrl-C typed in
// the editor leaves the tool, and the shell, waiting for it to end.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "shell/Editor.h"

namespace tool {

const char* systemEditor() { return "vi"; }

namespace {

// The signals while the tool waits for its editor, put back afterwards (and in the editor
// before it starts): SIGCHLD at its default, so that waitpid() sees the editor end also
// where the program that started the tool ignores it (an ignored signal is inherited);
// SIGINT and SIGQUIT ignored, as system() does, since Ctrl-C typed in the editor (vi
// takes it) reaches the tool too, which is to check the edit once the editor ends.
class EditorSignals {
public:
    EditorSignals()
        : child_(std::signal(SIGCHLD, SIG_DFL)), interrupt_(std::signal(SIGINT, SIG_IGN)),
          quit_(std::signal(SIGQUIT, SIG_IGN)) {}
    ~EditorSignals() { restore(); }
    EditorSignals(const EditorSignals&) = delete;
    EditorSignals& operator=(const EditorSignals&) = delete;

    void restore() const {
        put(SIGCHLD, child_);
        put(SIGINT, interrupt_);
        put(SIGQUIT, quit_);
    }

private:
    using Handler = void (*)(int);
    static void put(int signal, Handler handler) {
        if (handler != SIG_ERR) std::signal(signal, handler);
    }
    Handler child_, interrupt_, quit_;
};

}  // namespace

bool runEditor(const std::string& command, const std::string& path, std::string& why) {
    // The shell between the tool and the editor waits for the editor through a Ctrl-C
    // too (it would end at once without a trap of its own); the editor starts with the
    // signals at their defaults, as a trapped signal is not inherited.
    const std::string script = "trap : INT QUIT; " + command + " \"$1\"";
    const EditorSignals signals;
    const pid_t child = ::fork();
    if (child == 0) {
        signals.restore();
        ::execl("/bin/sh", "sh", "-c", script.c_str(), "sh", path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    bool waited = child > 0;
    while (waited && ::waitpid(child, &status, 0) < 0) waited = errno == EINTR;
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
