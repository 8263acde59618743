#include "ChildProcess.h"

#if defined(_WIN32)
#include <windows.h>
#else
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

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args) {
    std::string commandLine = quoted(program);
    for (const std::string& argument : args) commandLine += " " + quoted(argument);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process))
        return;
    ::CloseHandle(process.hThread);
    handle_ = reinterpret_cast<std::intptr_t>(process.hProcess);
    started_ = true;
}

ChildProcess::~ChildProcess() {
    if (running()) kill();
    if (started_) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

void ChildProcess::kill() {
    if (!running()) return;
    ::TerminateProcess(reinterpret_cast<HANDLE>(handle_), 137);
    ::WaitForSingleObject(reinterpret_cast<HANDLE>(handle_), INFINITE);
    ended_ = true;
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

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return;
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
    while (::waitpid(static_cast<pid_t>(handle_), &status, 0) < 0) {
    }
    ended_ = true;
}

int ChildProcess::wait() {
    if (!running()) return -1;
    int status = 0;
    while (::waitpid(static_cast<pid_t>(handle_), &status, 0) < 0) {
    }
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

}  // namespace test
}  // namespace tervox
