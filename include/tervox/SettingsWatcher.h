// SettingsWatcher: tells a host that the settings file changed on disk - saved by another
// program, or by this one - without a thread of its own. The host asks changed() when it
// likes, blocks in wait(), or puts getNativeHandle() into its own event loop and asks
// changed() when the handle is ready. It then typically calls Settings::reload(), which
// keeps the sections' unsaved changes.
//
// Threading: one thread at a time per watcher; watchers are independent of each other
// and of any Settings object.
#ifndef TERVOX_SETTINGSWATCHER_H
#define TERVOX_SETTINGSWATCHER_H

#include <cstdint>
#include <memory>

#include <tervox/Export.h>

namespace tervox {
namespace internal {

class TERVOX_SETTINGS_EXPORT SettingsWatcher {
public:
    // Watches the settings file at `filePath` (a null path is the empty path), as it is
    // now: its content at construction is what the first change is told against. A
    // missing file, or a missing folder, is watched for appearing. Where the path is, or
    // becomes, a symbolic link, the folder of the file it leads to is watched too. Where
    // the system offers no change notification (too many watches in use), the watcher
    // looks at the file's status each time it is asked, and reads the file only when that
    // changed (a rewrite in place of the same size within one tick of the file system's
    // clock is then not seen); getNativeHandle() is then -1.
    explicit SettingsWatcher(const char* filePath);

    ~SettingsWatcher();
    SettingsWatcher(const SettingsWatcher&) = delete;
    SettingsWatcher& operator=(const SettingsWatcher&) = delete;

    // Whether the file's content changed since the last call (or the construction), never
    // blocking: true once however many saves came since, false when nothing did or what
    // changed was only the library's own temporary and lock files beside the file, or a
    // save of the same content. A file that appeared or was removed counts as a change.
    bool changed();

    // Blocks for up to `milliseconds` (0: not at all) until the file's content changes.
    // True when it did, as changed() would have said (the change is then consumed); false
    // when the time ran out.
    bool wait(int milliseconds);

    // A descriptor (POSIX: inotify, readable) or a handle (Windows: an event, signalled)
    // that becomes ready when the file may have changed; ask changed() then. Owned by the
    // watcher and the same for its whole life (in a child made by fork, the watcher takes
    // notifications of its own under the same number at its first changed() or wait());
    // -1 where there is no notification.
    std::intptr_t getNativeHandle() const;

    // The path given at construction, owned by the watcher.
    const char* getFilePath() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace internal
}  // namespace tervox

#endif
