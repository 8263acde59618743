// POSIX: every thread of the process, whoever starts it (std::thread, a C library, the
// library under test), is made by pthread_create, which this program defines in front of
// the C library's (it exports its symbols, so calls from shared libraries come here too)
// and hands on. The threads that run now are the entries of /proc/self/task (Linux).
#include "ThreadCount.h"

#include <atomic>
#include <cerrno>

#include <dirent.h>
#include <dlfcn.h>
#include <pthread.h>

namespace {

std::atomic<long> started{0};

}  // namespace

extern "C" int pthread_create(pthread_t* __restrict thread, const pthread_attr_t* __restrict attributes,
                              void* (*start)(void*), void* __restrict argument) noexcept {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create next = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    if (!next) return EAGAIN;
    ++started;
    return next(thread, attributes, start, argument);
}

namespace tervox {
namespace test {

long threadsStarted() { return started.load(); }

long threadsRunning() {
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return -1;
    long count = 0;
    while (const dirent* entry = ::readdir(tasks))
        if (entry->d_name[0] != '.') ++count;
    ::closedir(tasks);
    return count;
}

}  // namespace test
}  // namespace tervox
