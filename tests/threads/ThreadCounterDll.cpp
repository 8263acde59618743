// A DLL that counts the threads started in the process that loads it: the system calls
// its entry point with DLL_THREAD_ATTACH for each of them.
#include <windows.h>

namespace {

volatile LONG started = 0;

}  // namespace

extern "C" __declspec(dllexport) long tervoxThreadsStarted() { return started; }

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_THREAD_ATTACH) ::InterlockedIncrement(&started);
    return TRUE;
}
