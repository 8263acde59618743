// Windows: the system calls the entry point of every loaded DLL when a thread starts in
// the process, whoever starts it; the small DLL of ThreadCounterDll.cpp counts those
// calls. The threads that run now are those a snapshot of the system's threads gives for
// this process.
#include "ThreadCount.h"

#include <windows.h>

#include <tlhelp32.h>

extern "C" __declspec(dllimport) long tervoxThreadsStarted();

namespace tervox {
namespace test {

long threadsStarted() { return tervoxThreadsStarted(); }

long threadsRunning() {
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    const DWORD process = ::GetCurrentProcessId();
    THREADENTRY32 entry;
    entry.dwSize = sizeof entry;
    long count = 0;
    for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == process) ++count;
    ::CloseHandle(snapshot);
    return count;
}

}  // namespace test
}  // namespace tervox
