/*
 * Starts a program with arguments, optionally sending its output and errors to files, and lets a
 * test wait for it, interrupt it or kill it, with one implementation for Windows and one for
 * POSIX. The constructor sets started_ only once the child exists; kill() and wait() set ended_
 * once it is gone. The destructor kills a child that is still running, so a test that stops early
 * does not leave it behind.
 */
#include "ChildProcess.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace tervox {
namespace test {

#if defined(_WIN32)

namespace {

// One argument in the quoting that the C runtime's command-line parser undoes (the
// arguments of these tests hold no quotes).
std::string quoted(const std::string& argument) {
    return argument.find_first_of(" \t") == std::string::npos ? argument : "\"" + argument + "\"";
}

// A file the child writes its output to, inherited by it; null for none.
HANDLE outputFile(const std::string& path) {
    if (path.empty()) return nullptr;
    // TRUE makes the handle inheritable; without it the child could not write through it.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& out, const std::string& err) {
    std::string commandLine = quoted(program);
    for (const std::string& argument : args) commandLine += " " + quoted(argument);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    const HANDLE outFile = outputFile(out), errFile = outputFile(err);
    // The flag makes all three handles count, so input and a stream without a file are given this
    // process's own.
    if (outFile || errFile) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = outFile ? outFile : ::GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = errFile ? errFile : ::GetStdHandle(STD_ERROR_HANDLE);
    }
    PROCESS_INFORMATION process = {};
    // With no application name, the program is taken from the first word of the command line,
    // which is why a path with spaces must be quoted.
    const BOOL made = ::CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, outFile || errFile, 0, nullptr,
                                       nullptr, &startup, &process);
    // The child holds its own inherited handles, so these are closed whether or not it started.
    if (outFile) ::CloseHandle(outFile);
    if (errFile) ::CloseHandle(errFile);
    if (!made) return;
    ::CloseHandle(process.hThread);
    handle_ = reinterpret_cast<std::intptr_t>(process.hProcess);
    started_ = true;
}

ChildProcess::~ChildProcess() {
    if (running()) kill();
    if (started_) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

// TerminateProcess only begins the ending, hence the wait before ended_ is set.
void ChildProcess::kill() {
    if (!running()) return;
    ::TerminateProcess(reinterpret_cast<HANDLE>(handle_), 137);
    ::WaitForSingleObject(reinterpret_cast<HANDLE>(handle_), INFINITE);
    ended_ = true;
}

// Ends the child at once through kill(), whereas the POSIX version only sends a signal.
bool ChildProcess::interrupt() {
    if (!running()) return false;
    kill();
    return true;
}

int ChildProcess::wait() {
    if (!running()) return -1;
    const HANDLE process = reinterpret_cast<HANDLE>(handle_);
    ::WaitForSingleObject(process, INFINITE);
    ended_ = true;
    DWORD code = 0;
    return ::GetExitCodeProcess(process, &code) ? static_cast<int>(code) : -1;
}

#else

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& out, const std::string& err) {
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    // The pointers lead into the strings of words, so they are taken only after words has stopped
    // growing.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (!out.empty()) ::posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!err.empty()) ::posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number, not -1, so anything but 0 is a failure.
    if (spawned != 0) return;
    handle_ = pid;
    started_ = true;
}

ChildProcess::~ChildProcess() {
    if (running()) kill();
}

void ChildProcess::kill() {
    if (!running()) return;
    ::kill(static_cast<pid_t>(handle_), SIGKILL);
    int status = 0;
    // Reaps the child so that no zombie stays; a wait cut short by a signal is repeated.
    while (::waitpid(static_cast<pid_t>(handle_), &status, 0) < 0) {
    }
    ended_ = true;
}

// The child may handle SIGINT and take its time, so ended_ stays unset and wait() still has to
// collect it.
bool ChildProcess::interrupt() {
    if (!running()) return false;
    return ::kill(static_cast<pid_t>(handle_), SIGINT) == 0;
}

int ChildProcess::wait() {
    if (!running()) return -1;
    int status = 0;
    while (::waitpid(static_cast<pid_t>(handle_), &status, 0) < 0) {
    }
    ended_ = true;
    // A child that exits with 3 gives 3; one ended by a signal has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

}  // namespace test
}  // namespace tervox
