// Other programs run by the tests: the tool as a person or a script runs it, the sharing
// tests' other program, the programs a drawing is checked with. A child is started with
// arguments and its standard streams where the test wants them, then waited for,
// interrupted (as Ctrl-C does) or killed the hard way (as a crash ends it). One
// implementation per platform: ChildProcessPosix.cpp, ChildProcessWindows.cpp.
#ifndef TERVOX_TESTS_CHILDPROCESS_H
#define TERVOX_TESTS_CHILDPROCESS_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tervox {
namespace test {

// What a child that ran to its end did.
struct ProcessResult {
    int code = -1;    // the exit code; -1 when it did not exit normally
    std::string out;  // its standard output and error; on Windows with the CR LF line
    std::string err;  // ends of the platform as LF, as the tests compare lines
};

class ChildProcess;

// Told what a child printed so far, each time it prints more, with the child (to
// interrupt it).
using OutputSeen = std::function<void(const ProcessResult& sofar, ChildProcess& child)>;

// Runs `words` (the program first) to its end with `input` on its standard input, and
// gives what it printed.
ProcessResult runProcess(const std::vector<std::string>& words, const std::string& input = "");

// The same with its standard output on a terminal (a pseudo-terminal; the carriage
// returns the terminal adds are taken out), telling `seen` what it prints as it prints
// it. POSIX only: on Windows the result says that it did not run.
ProcessResult runOnTerminal(const std::vector<std::string>& words, const OutputSeen& seen = nullptr);

class ChildProcess {
public:
    // Starts `program` (a path, or on POSIX a name looked up on PATH) with `args`, its
    // standard output and error going to the files `out` and `err` when they are given;
    // running() tells whether that worked.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::string& out = "", const std::string& err = "");
    // Kills a child still running, and reaps it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running() const { return started_ && !ended_; }

    // Its process id (also once it ended); 0 when it did not start.
    long pid() const { return pid_; }

    // Ends it at once, as a crash would; its exit status is then not looked at.
    void kill();

    // Asks it to end, as Ctrl-C does (SIGINT; on Windows, where no signal reaches another
    // console-less process, it is ended as kill() ends it). False when it was not running.
    bool interrupt();

    // Waits for it to end: its exit status, or -1 when it did not end normally.
    int wait();

private:
    friend ProcessResult runProcess(const std::vector<std::string>& words, const std::string& input);
    friend ProcessResult runOnTerminal(const std::vector<std::string>& words, const OutputSeen& seen);

    // Where the standard streams go: files (empty: the tests' own streams), or on POSIX
    // descriptors (-1: as the file says).
    struct Streams {
        std::string in, out, err;
        int descriptors[3] = {-1, -1, -1};
    };

    ChildProcess() = default;
    void start(const std::vector<std::string>& words, const Streams& streams);

    std::intptr_t handle_ = -1;
    long pid_ = 0;
    bool started_ = false;
    bool ended_ = false;
};

}  // namespace test
}  // namespace tervox

#endif
