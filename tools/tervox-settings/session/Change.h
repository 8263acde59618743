// How the commands open and change the settings file. A change is first
// made on a session that writes nothing, so that a refused change leaves every file as
// it was (also the copy a host's walk of the locations would make); only then on the
// file a host writes, opened as a host opens it, and saved through the key model.
#ifndef TERVOX_TOOL_CHANGE_H
#define TERVOX_TOOL_CHANGE_H

#include <functional>
#include <optional>
#include <string>

#include "session/Session.h"

namespace tool {

// Makes the change on each session in turn, on `file` (--file) or the file a host loads. `change` returns false after saying why
// (the file concerned is `session.path()`); `trial` tells the first session from the one
// that is saved. Returns the exit code; `saved` becomes the file written, left empty when
// nothing changed.
int applyChange(const std::optional<std::string>& file, const std::function<bool(Session& session, bool trial)>& change,
                std::string* saved = nullptr);

// The change made through the keys of each session in turn (applyChange), a refusal
// said with its reason: `change` returns false when the keys refused it.
int changeKeys(const std::optional<std::string>& file, const std::function<bool(SettingsKeys& keys)>& change);

// Prints the reason of the model's last failure, for the file of `session`.
void refused(Session& session);

// Opens `file`, or the file a host would load, as Session::openForReading does; null
// after saying why on stderr.
std::unique_ptr<Session> openToRead(const std::optional<std::string>& file);

}  // namespace tool

#endif
