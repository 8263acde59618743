// Runs the tool as a child process on POSIX: fork, exec, and pipes for its standard
// streams.
#include "ToolTest.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tervox {
namespace test {

namespace {

void closeBoth(int pipe[2]) {
    ::close(pipe[0]);
    ::close(pipe[1]);
}

}  // namespace

ToolResult runTool(const std::vector<std::string>& args, const std::string& input) {
    std::vector<std::string> words = {TERVOX_TOOL_PATH};
    words.insert(words.end(), args.begin(), args.end());
    return runProgram(words, input);
}

namespace {

// Told what the child printed so far, each time it prints more, with its process id.
using OutputSeen = std::function<void(const ToolResult& sofar, pid_t pid)>;

// Runs `words` with `input` on its standard input; its standard output goes to the
// terminal `terminal` (the two ends of a pseudo-terminal) when given, else to a pipe.
ToolResult run(std::vector<std::string> words, const std::string& input, const int* terminal,
               const OutputSeen& seen = nullptr) {
    ToolResult result;
    int in[2], out[2], err[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return result;
    if (terminal) {  // the terminal takes the place of the output pipe
        closeBoth(out);
        out[0] = terminal[0];
        out[1] = terminal[1];
    }
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        closeBoth(in);
        closeBoth(out);
        closeBoth(err);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (pid < 0) {
        ::close(in[1]);
        ::close(out[0]);
        ::close(err[0]);
        return result;
    }
    // Feed the input while reading both outputs, so that no pipe fills up and stalls.
    ::signal(SIGPIPE, SIG_IGN);
    std::size_t fed = 0;
    int inFd = in[1];
    if (input.empty()) {
        ::close(inFd);
        inFd = -1;
    }
    int outFd = out[0], errFd = err[0];
    while (outFd >= 0 || errFd >= 0) {
        pollfd fds[3];
        int count = 0;
        if (outFd >= 0) fds[count++] = {outFd, POLLIN, 0};
        if (errFd >= 0) fds[count++] = {errFd, POLLIN, 0};
        if (inFd >= 0) fds[count++] = {inFd, POLLOUT, 0};
        if (::poll(fds, count, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < count; ++i) {
            if (!fds[i].revents) continue;
            if (fds[i].fd == inFd) {
                const ssize_t n = ::write(inFd, input.data() + fed, input.size() - fed);
                if (n > 0) fed += static_cast<std::size_t>(n);
                if (n < 0 || fed == input.size()) {
                    ::close(inFd);
                    inFd = -1;
                }
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);  // a terminal ends with EIO
            std::string& target = fds[i].fd == outFd ? result.out : result.err;
            if (n > 0) {
                target.append(buffer, static_cast<std::size_t>(n));
                if (seen) seen(result, pid);
            } else {
                ::close(fds[i].fd);
                (fds[i].fd == outFd ? outFd : errFd) = -1;
            }
        }
    }
    if (inFd >= 0) ::close(inFd);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace

ToolResult runProgram(std::vector<std::string> words, const std::string& input) {
    return run(std::move(words), input, nullptr);
}

namespace {

ToolResult onTerminal(const std::vector<std::string>& args, const OutputSeen& seen) {
    std::vector<std::string> words = {TERVOX_TOOL_PATH};
    words.insert(words.end(), args.begin(), args.end());
    int terminal[2] = {::posix_openpt(O_RDWR | O_NOCTTY), -1};
    if (terminal[0] < 0 || ::grantpt(terminal[0]) != 0 || ::unlockpt(terminal[0]) != 0 ||
        (terminal[1] = ::open(::ptsname(terminal[0]), O_RDWR | O_NOCTTY)) < 0) {
        if (terminal[0] >= 0) ::close(terminal[0]);
        return {};
    }
    ToolResult result = run(words, "", terminal, seen);
    // The terminal turns each line end into CR LF.
    std::string out;
    for (const char c : result.out)
        if (c != '\r') out += c;
    result.out = out;
    return result;
}

}  // namespace

ToolResult runToolOnTerminal(const std::vector<std::string>& args) { return onTerminal(args, nullptr); }

ToolResult runToolOnTerminalUntil(const std::vector<std::string>& args, const std::string& ready,
                                  const std::function<void()>& act, const std::string& done) {
    bool acted = false, interrupted = false;
    return onTerminal(args, [&](const ToolResult& sofar, pid_t pid) {
        if (!acted && sofar.err.find(ready) != std::string::npos) {
            acted = true;
            act();
        }
        if (acted && !interrupted && sofar.out.find(done) != std::string::npos) {
            interrupted = true;
            ::kill(pid, SIGINT);
        }
    });
}

}  // namespace test
}  // namespace tervox
