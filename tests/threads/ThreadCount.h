// How many threads the test process has started, and how many it runs now: the
// instruments of the test that the library starts no thread. One implementation per
// platform (ThreadCountPosix.cpp, ThreadCountWindows.cpp).
#ifndef TERVOX_TESTS_THREADCOUNT_H
#define TERVOX_TESTS_THREADCOUNT_H

namespace tervox {
namespace test {

// Threads started in this process since it began, by any code, also those that have
// ended since; -1 where the platform cannot tell.
long threadsStarted();

// Threads the process runs now, the calling one included; -1 where the platform cannot
// tell.
long threadsRunning();

}  // namespace test
}  // namespace tervox

#endif
