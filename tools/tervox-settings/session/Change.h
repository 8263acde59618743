// How the commands open and change the settings file. A change is first made on a copy
// of the file in a folder of the tool's own, saved there and read back, so that a
// refused change leaves every file as it was (also the copy a host's walk of the
// locations would make); only then on the file a host writes, opened as a host opens it,
// and saved through the key model. The copy also shows what the change does: a dry run
// prints it as `diff` does and stops there, and a change that removes records or resets
// more than the values it names stops there without --force.
#ifndef TERVOX_TOOL_CHANGE_H
#define TERVOX_TOOL_CHANGE_H

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "session/Comparison.h"
#include "session/Session.h"

namespace tool {

struct ChangeOptions {
    bool dryRun = false;  // --dry-run: print the change, write nothing
    bool force = false;   // --force: make a change that needs it
    // Why the change needs --force, from what it does to the copy (empty: it does not):
    // "removes display.display[1]". Null for a change that never needs it.
    std::function<std::string(const std::vector<Difference>& differences)> needsForce;
};

// Makes the change on each session in turn, on `file` (--file) or the file a host loads:
// `change` returns EXIT_OK, or the exit code after saying why (the file concerned is
// `session.path()`); `trial` tells the copy from the file that is saved. Says on stderr
// what a host's walk did to the files on the way (a copy to the user location, a file
// kept aside). Returns the exit code; `saved` becomes the file written, left empty when
// nothing changed (or in a dry run).
int applyChange(const std::optional<std::string>& file, const std::function<int(Session& session, bool trial)>& change,
                const ChangeOptions& options, std::string* saved = nullptr);

// The change made through the keys of each session in turn (applyChange), a refusal
// said with its reason: `change` returns false when the keys refused it.
int changeKeys(const std::optional<std::string>& file, const std::function<bool(SettingsKeys& keys)>& change,
               const ChangeOptions& options);

// Prints the reason of the model's last failure, for the file of `session`, and returns
// its exit code: EXIT_NO_RECORD for a record the file lacks, EXIT_UNWRITABLE for a save
// that failed, EXIT_FAILED for a refusal.
int refused(Session& session);

// Opens `file`, or the file a host would load, as Session::openForReading does; null
// after saying why on stderr, with the exit code in `code`.
std::unique_ptr<Session> openToRead(const std::optional<std::string>& file, int& code);

}  // namespace tool

#endif
