// Children on POSIX: posix_spawnp, and pipes (or a pseudo-terminal) for the standard
// streams of a child whose output the test reads.
#include "ChildProcess.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tervox {
namespace test {

void ChildProcess::start(const std::vector<std::string>& words, const Streams& streams) {
    std::vector<std::string> copies = words;
    std::vector<char*> argv;
    for (std::string& word : copies) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    const std::string* files[3] = {&streams.in, &streams.out, &streams.err};
    for (int stream = 0; stream < 3; ++stream) {
        if (streams.descriptors[stream] >= 0)
            ::posix_spawn_file_actions_adddup2(&actions, streams.descriptors[stream], stream);
        else if (!files[stream]->empty())
            ::posix_spawn_file_actions_addopen(&actions, stream, files[stream]->c_str(),
                                               stream == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return;
    handle_ = pid;
    pid_ = static_cast<long>(pid);
    started_ = true;
}

ChildProcess::~ChildProcess() {
    if (running()) kill();
}

void ChildProcess::kill() {
    if (!running()) return;
    ::kill(static_cast<pid_t>(handle_), SIGKILL);
    int status = 0;
    while (::waitpid(static_cast<pid_t>(handle_), &status, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
}

bool ChildProcess::interrupt() {
    if (!running()) return false;
    return ::kill(static_cast<pid_t>(handle_), SIGINT) == 0;
}

int ChildProcess::wait() {
    if (!running()) return -1;
    int status = 0;
    while (::waitpid(static_cast<pid_t>(handle_), &status, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

// A pipe whose two ends a child does not inherit (it gets its end through dup2).
bool makePipe(int ends[2]) { return ::pipe2(ends, O_CLOEXEC) == 0; }

void closeIfOpen(int& descriptor) {
    if (descriptor >= 0) ::close(descriptor);
    descriptor = -1;
}

// Feeds `input` to `in` while reading `out` and `err` to their ends (so that no pipe
// fills up and stalls the child), then reaps the child. A terminal's end reads EIO once
// the child has gone.
ProcessResult collect(ChildProcess& child, int in, int out, int err, const std::string& input,
                      const OutputSeen& seen) {
    ProcessResult result;
    ::signal(SIGPIPE, SIG_IGN);
    std::size_t fed = 0;
    if (input.empty()) closeIfOpen(in);
    while (out >= 0 || err >= 0) {
        pollfd fds[3];
        int count = 0;
        for (const int fd : {out, err})
            if (fd >= 0) fds[count++] = {fd, POLLIN, 0};
        if (in >= 0) fds[count++] = {in, POLLOUT, 0};
        if (::poll(fds, static_cast<nfds_t>(count), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < count; ++i) {
            if (!fds[i].revents) continue;
            if (fds[i].fd == in) {
                const ssize_t n = ::write(in, input.data() + fed, input.size() - fed);
                if (n > 0) fed += static_cast<std::size_t>(n);
                if (n < 0 || fed == input.size()) closeIfOpen(in);
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            const bool isOut = fds[i].fd == out;
            if (n <= 0) {
                closeIfOpen(isOut ? out : err);
                continue;
            }
            (isOut ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
            if (seen) seen(result, child);
        }
    }
    closeIfOpen(in);
    result.code = child.wait();
    return result;
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& words, const std::string& input) {
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    ProcessResult failed;
    if (!makePipe(in) || !makePipe(out) || !makePipe(err)) {
        for (int* ends : {in, out, err}) {
            closeIfOpen(ends[0]);
            closeIfOpen(ends[1]);
        }
        failed.err = "the pipes could not be made";
        return failed;
    }
    ChildProcess child;
    ChildProcess::Streams streams;
    streams.descriptors[0] = in[0];
    streams.descriptors[1] = out[1];
    streams.descriptors[2] = err[1];
    child.start(words, streams);
    for (int* end : {&in[0], &out[1], &err[1]}) closeIfOpen(*end);
    if (!child.running()) {
        for (int* end : {&in[1], &out[0], &err[0]}) closeIfOpen(*end);
        failed.err = words[0] + " could not be started";
        return failed;
    }
    return collect(child, in[1], out[0], err[0], input, nullptr);
}

ProcessResult runOnTerminal(const std::vector<std::string>& words, const OutputSeen& seen) {
    ProcessResult failed;
    int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC), screen = -1, err[2] = {-1, -1};
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0 ||
        (screen = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY | O_CLOEXEC)) < 0 || !makePipe(err)) {
        for (int* end : {&terminal, &screen, &err[0], &err[1]}) closeIfOpen(*end);
        failed.err = "no pseudo-terminal could be made";
        return failed;
    }
    ChildProcess child;
    ChildProcess::Streams streams;
    streams.in = "/dev/null";
    streams.descriptors[1] = screen;
    streams.descriptors[2] = err[1];
    child.start(words, streams);
    closeIfOpen(screen);
    closeIfOpen(err[1]);
    if (!child.running()) {
        closeIfOpen(terminal);
        closeIfOpen(err[0]);
        failed.err = words[0] + " could not be started";
        return failed;
    }
    ProcessResult result = collect(child, -1, terminal, err[0], "", seen);
    // The terminal turns each line end into CR LF.
    std::string out;
    for (const char c : result.out)
        if (c != '\r') out += c;
    result.out = out;
    return result;
}

}  // namespace test
}  // namespace tervox
