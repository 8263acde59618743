#include <tervox/SettingsWatcher.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#include "file/DocumentFile.h"
#include "platform/Platform.h"

namespace tervox {
namespace internal {

// What the watcher last told: whether the file was there and a hash of its bytes, and
// the file's status when it last read it. The bytes themselves are not kept.
struct SettingsWatcher::State {
    std::string path;
    platform::FolderWatch watch;
    bool watching = false;
    bool exists = false;
    std::size_t hash = 0;
    platform::FileStamp stamp;

    // Without notifications: true when the file's status says it may have changed
    // (nothing is read).
    bool touched() const { return platform::stampFile(path) != stamp; }

    // Reads the file as it is now; true when that differs from what was last told. The
    // status is taken first: a change while it reads is looked at again next time.
    bool look() {
        stamp = platform::stampFile(path);
        std::string bytes;
        const bool readable = platform::fileKind(path) == platform::FileKind::REGULAR &&
                              platform::readFile(path, MAX_FILE_SIZE, bytes).ok();
        const std::size_t now = readable ? std::hash<std::string_view>()(bytes) : 0;
        if (readable == exists && now == hash) return false;
        exists = readable;
        hash = now;
        return true;
    }
};

SettingsWatcher::SettingsWatcher(const char* filePath) : state(new State()) {
    state->path = filePath ? filePath : "";
    state->watching = state->watch.start(state->path);
    state->look();
}

SettingsWatcher::~SettingsWatcher() = default;

bool SettingsWatcher::changed() {
    // The notifications say when to look; without them, the file's status does.
    if (state->watching ? !state->watch.drain() : !state->touched()) return false;
    return state->look();
}

bool SettingsWatcher::wait(int milliseconds) {
    const std::int64_t deadline = platform::steadyMilliseconds() + std::max(milliseconds, 0);
    for (;;) {
        if (changed()) return true;
        const std::int64_t left = deadline - platform::steadyMilliseconds();
        if (left <= 0) return false;
        if (state->watching) state->watch.waitFor(static_cast<int>(left));
        else platform::sleepMilliseconds(static_cast<int>(std::min<std::int64_t>(left, 50)));
    }
}

std::intptr_t SettingsWatcher::getNativeHandle() const {
    return state->watching ? state->watch.handle() : -1;
}

const char* SettingsWatcher::getFilePath() const { return state->path.c_str(); }

}  // namespace internal
}  // namespace tervox
