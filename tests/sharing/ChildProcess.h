// A child process of the sharing tests: started with arguments, killed the hard way
// (SIGKILL, TerminateProcess) or waited for.
#ifndef TERVOX_TESTS_SHARING_CHILDPROCESS_H
#define TERVOX_TESTS_SHARING_CHILDPROCESS_H

#include <cstdint>
#include <string>
#include <vector>

namespace tervox {
namespace test {

class ChildProcess {
public:
    // Starts `program` with `args`, its standard output and error going to the files
    // `out` and `err` when they are given; running() tells whether that worked.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::string& out = "", const std::string& err = "");
    // Kills a child still running, and reaps it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running() const { return started_ && !ended_; }

    // Ends it at once, as a crash would; its exit status is then not looked at.
    void kill();

    // Asks it to end, as Ctrl-C does (SIGINT; on Windows, where no signal reaches another
    // console-less process, it is ended as kill() ends it). False when it was not running.
    bool interrupt();

    // Waits for it to end: its exit status, or -1 when it did not end normally.
    int wait();

private:
    std::intptr_t handle_ = -1;
    bool started_ = false;
    bool ended_ = false;
};

}  // namespace test
}  // namespace tervox

#endif
