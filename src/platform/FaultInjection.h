// A seam in the file-system calls of the platform layer, for tests that make one of the
// calls of a file replacement fail and check what is left on disk. Without a hook, each
// call costs one load of a null pointer.
#ifndef TERVOX_PLATFORM_FAULTINJECTION_H
#define TERVOX_PLATFORM_FAULTINJECTION_H

#include <atomic>
#include <cstddef>

namespace tervox {
namespace internal {
namespace platform {
namespace fault {

// The calls that replaceFile makes, in the order a plain replacement makes them, the
// link of renameNoReplace, and two calls of the watcher.
enum class Call : int {
    MAKE_FOLDER,   // mkdir of a missing folder on the way to the file
    FOLDER_OPEN,   // open of the folder that holds the file, for its fsync
    OPEN,          // exclusive creation of the temporary file
    WRITE,         // one write(2) of the temporary file's bytes
    FCHOWN,        // giving the temporary file the owner and group of the file it replaces
                   // (only where they differ from its own)
    FCHMOD,        // giving the temporary file the permissions of the file it replaces
    FSYNC,         // fsync of the temporary file
    CLOSE,         // close of the temporary file
    LINK,          // a second name for a file: the one that keeps the old file until the
                   // folder is synced, or the one under which a file is kept aside
    RENAME,        // rename of the temporary file over the target
    FOLDER_FSYNC,  // fsync of the folder, which makes the rename durable
    WATCH,         // the system's change notification, when a watch of a folder starts
                   // (any errno: the system offers none)
    READ,          // the open of a file that readFile reads
};

// Called before each of those calls. Returns 0 to let the call happen, or an errno value
// that the call then fails with. For WRITE, `size` holds the number of bytes about to be
// written and the hook may lower it (not to 0) to make the write a short one; for every
// other call it is 0 and ignored.
using Hook = int (*)(Call call, std::size_t& size);

inline std::atomic<Hook> currentHook{nullptr};

// Installs `hook` for every thread of the process; null removes it. Tests only.
inline void setHook(Hook hook) { currentHook.store(hook, std::memory_order_relaxed); }

// The errno value the installed hook asks for, 0 without a hook.
inline int injected(Call call, std::size_t& size) {
    const Hook hook = currentHook.load(std::memory_order_relaxed);
    return hook ? hook(call, size) : 0;
}

inline int injected(Call call) {
    std::size_t none = 0;
    return injected(call, none);
}

}  // namespace fault
}  // namespace platform
}  // namespace internal
}  // namespace tervox

#endif
