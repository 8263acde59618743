// Children on Windows: CreateProcessA, with standard streams in files (pipes would need
// a thread to drain each); the text a child wrote is read with the CR LF line ends of the
// platform turned into LF.
#include "ChildProcess.h"

#include <windows.h>

#include <cstdio>

#include "TestUtil.h"

namespace tervox {
namespace test {

namespace {

// One argument in the quoting that the C runtime's command-line parser undoes.
std::string quoted(const std::string& argument) {
    // An empty argument is quoted too; left bare it would vanish from the command line and shift
    // the words after it.
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
    std::string text = "\"";
    // The loop has no condition because backslashes at the very end of the argument still need
    // their own treatment before it stops.
    for (std::size_t i = 0;; ++i) {
        std::size_t backslashes = 0;
        while (i < argument.size() && argument[i] == '\\') {
            ++i;
            ++backslashes;
        }
        if (i == argument.size()) {
            text.append(backslashes * 2, '\\');
            break;
        }
        // Backslashes count as escapes only in front of a quote: one backslash and a quote become
        // three backslashes and a quote, while C:\x y keeps its single backslash.
        text.append(argument[i] == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        text += argument[i];
    }
    return text + "\"";
}

// A file the child reads or writes as a standard stream, inherited by it; null for none.
HANDLE streamFile(const std::string& path, bool write) {
    if (path.empty()) return nullptr;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    const HANDLE file = ::CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                      write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileA reports failure with a value other than null. Mapping it to null lets start
    // treat a file that cannot be opened like a stream without a file.
    return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

std::string withoutCarriageReturns(std::string text) {
    // The search resumes at the LF that took the place of the erased CR, so "\r\r\n" becomes
    // "\r\n", and a CR on its own stays.
    std::string::size_type at = 0;
    while ((at = text.find("\r\n", at)) != std::string::npos) text.erase(at, 1);
    return text;
}

}  // namespace

void ChildProcess::start(const std::vector<std::string>& words, const Streams& streams) {
    std::string commandLine;
    for (const std::string& word : words) commandLine += (commandLine.empty() ? "" : " ") + quoted(word);
    const HANDLE files[3] = {streamFile(streams.in, false), streamFile(streams.out, true),
                             streamFile(streams.err, true)};
    const bool redirected = files[0] || files[1] || files[2];
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (redirected) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        // With STARTF_USESTDHANDLES set, the three handles all count, so a stream without a file
        // must be given the parent's own.
        startup.hStdInput = files[0] ? files[0] : ::GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = files[1] ? files[1] : ::GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = files[2] ? files[2] : ::GetStdHandle(STD_ERROR_HANDLE);
    }
    PROCESS_INFORMATION process = {};
    // With no application name, the program is found from the first word of the command line.
    // Handles are inherited only if a stream is redirected.
    const BOOL made = ::CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, redirected, 0, nullptr, nullptr,
                                       &startup, &process);
    // The child holds its own inherited handles by now. Closing ours before the check of made
    // covers failure as well.
    for (const HANDLE file : files)
        if (file) ::CloseHandle(file);
    if (!made) return;
    ::CloseHandle(process.hThread);
    handle_ = reinterpret_cast<std::intptr_t>(process.hProcess);
    pid_ = static_cast<long>(process.dwProcessId);
    started_ = true;
}

ChildProcess::~ChildProcess() {
    if (running()) kill();
    if (started_) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

// Returns after the process is really gone, since TerminateProcess does not wait for that. The
// handle stays open for the destructor to close.
void ChildProcess::kill() {
    if (!running()) return;
    ::TerminateProcess(reinterpret_cast<HANDLE>(handle_), 137);
    ::WaitForSingleObject(reinterpret_cast<HANDLE>(handle_), INFINITE);
    ended_ = true;
}

// No gentler request is made here: the child is ended outright, and the result tells whether there
// was one to end.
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
    // A crash ends the process with an exception code (0xC0000005 and the like).
    if (!::GetExitCodeProcess(process, &code) || code >= 0xC0000000u) return -1;
    return static_cast<int>(code);
}

ProcessResult runProcess(const std::vector<std::string>& words, const std::string& input) {
    ProcessResult result;
    const std::string scratch = os::makeTemporaryFolder();
    if (scratch.empty()) {
        result.err = "no scratch folder for the standard streams";
        return result;
    }
    ChildProcess child;
    ChildProcess::Streams streams;
    streams.in = scratch + "\\in";
    streams.out = scratch + "\\out";
    streams.err = scratch + "\\err";
    // The input must exist before start, which opens it with OPEN_EXISTING.
    writeFile(streams.in, input);
    child.start(words, streams);
    // Asked before wait, which marks the child as ended; the answer later picks between the two
    // failure texts.
    const bool started = child.running();
    result.code = child.wait();
    result.out = withoutCarriageReturns(readFile(streams.out));
    result.err = withoutCarriageReturns(readFile(streams.err));
    if (result.code < 0) {
        const std::string failure = words[0] + (started ? " did not run to its end\n" : " could not be started\n");
        result.err += failure;
        std::fputs(failure.c_str(), stderr);  // shown beside the failed expectation
    }
    removeTree(scratch);
    return result;
}

ProcessResult runOnTerminal(const std::vector<std::string>& words, const OutputSeen&) {
    ProcessResult result;
    result.err = words[0] + " was not run: the tests have no terminal on Windows\n";
    return result;
}

}  // namespace test
}  // namespace tervox
