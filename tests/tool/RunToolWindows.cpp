// Runs the tool as a child process on Windows. Its standard streams are files in a
// scratch folder (pipes would need a thread to drain each); its text output is read with
// the CR LF line ends of the platform turned into LF, as the tests compare lines.
#include "ToolTest.h"

#include <windows.h>

#include <cstdio>

namespace tervox {
namespace test {

namespace {

// One argument in the quoting that the C runtime's command-line parser undoes.
std::string quoted(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
        return argument;
    std::string text = "\"";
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
        if (argument[i] == '"') {
            text.append(backslashes * 2 + 1, '\\');
        } else {
            text.append(backslashes, '\\');
        }
        text += argument[i];
    }
    return text + "\"";
}

HANDLE openInheritable(const std::string& path, bool write) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return ::CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                         write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string withoutCarriageReturns(std::string text) {
    std::string::size_type at = 0;
    while ((at = text.find("\r\n", at)) != std::string::npos) text.erase(at, 1);
    return text;
}

}  // namespace

ToolResult runTool(const std::vector<std::string>& args, const std::string& input) {
    ToolResult result;
    const std::string scratch = os::makeTemporaryFolder();
    if (scratch.empty()) return result;
    const std::string inPath = scratch + "\\in", outPath = scratch + "\\out", errPath = scratch + "\\err";
    writeFile(inPath, input);
    const HANDLE in = openInheritable(inPath, false);
    const HANDLE out = openInheritable(outPath, true);
    const HANDLE err = openInheritable(errPath, true);

    std::string commandLine = quoted(TERVOX_TOOL_PATH);
    for (const std::string& argument : args) commandLine += " " + quoted(argument);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process = {};
    std::string failure;  // why the tool did not exit normally, for the test's output
    if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
        failure = "its standard streams could not be made";
    } else if (!::CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                 nullptr, &startup, &process)) {
        failure = "CreateProcessA failed with error " + std::to_string(::GetLastError());
    } else {
        ::WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        // A crash ends the process with an exception code (0xC0000005 and the like).
        if (!::GetExitCodeProcess(process.hProcess, &code)) failure = "no exit code";
        else if (code >= 0xC0000000u) failure = "ended with status " + std::to_string(code);
        else result.code = static_cast<int>(code);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    for (HANDLE handle : {in, out, err})
        if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    result.out = withoutCarriageReturns(readFile(outPath));
    result.err = withoutCarriageReturns(readFile(errPath));
    if (!failure.empty()) {
        failure = "the tool did not run to its end: " + failure + "\n";
        result.err += failure;
        std::fputs(failure.c_str(), stderr);  // shown beside the failed expectation
    }
    removeTree(scratch);
    return result;
}

}  // namespace test
}  // namespace tervox
