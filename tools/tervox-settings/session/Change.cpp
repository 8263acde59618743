#include "session/Change.h"

#include <tervox/Settings.h>

#include "output/Differences.h"
#include "output/Listing.h"
#include "output/Report.h"

namespace tool {

namespace {

// Saves the copy and reads it again: a change that the file would not hold as it was
// made (a default target saved only with both its names) is refused. The copy as read
// back, or null after saying why.
std::unique_ptr<Session> readBack(Session& trial) {
    SettingsKeys& keys = trial.keys();
    std::vector<std::pair<std::string, std::string>> expected;
    for (const std::string& key : keys.getKeys()) {
        std::string value;
        keys.get(key.c_str(), value);
        expected.emplace_back(key, value);
    }
    std::unique_ptr<Session> saved = keys.save() ? trial.reopenCopy() : nullptr;
    if (!saved) {
        printError(trial.path(), std::string("cannot try the change on a copy: ") + keys.getLastErrorReason() +
                                     "; nothing written");
        return nullptr;
    }
    bool holds = true;
    for (const auto& entry : expected) {
        std::string value;
        if (saved->keys().get(entry.first.c_str(), value) && value == entry.second) continue;
        const SettingsKeys::Description* d = keys.describe(entry.first.c_str());
        printError(trial.path(), entry.first + ": " + SettingsKeys::quote(entry.second.c_str()) + " would read back as " +
                                     (saved->keys().get(entry.first.c_str(), value) ? SettingsKeys::quote(value.c_str()) : "nothing") +
                                     " once saved" + (d ? std::string(": ") + d->description : ""));
        holds = false;
    }
    if (!holds) printError(trial.path(), "nothing written");
    return holds ? std::move(saved) : nullptr;
}

// What a host's walk did to the files (Settings::getFileActions), each said once.
void sayFileActions(const Settings::FileActions& actions, Settings::FileActions& said) {
    if (!actions.keptAsideAs.empty() && actions.keptAsideAs != said.keptAsideAs)
        printNote(actions.keptAside + " does not load (" + actions.keptAsideReason + "); kept it aside as " +
                  actions.keptAsideAs);
    if (!actions.copiedTo.empty() && actions.copiedTo != said.copiedTo)
        printNote("copied " + actions.copiedFrom + " to " + actions.copiedTo +
                  ", as a host does when the user location holds no settings file that loads; hosts now read the "
                  "copy, and later changes of " + actions.copiedFrom + " do not reach this user");
    said = actions;
}

// In a dry run without --file: what a host's walk would do to the files first, when the
// file it loads is not at the user location.
void sayWalkPreview(const Session& trial) {
    if (trial.source() != Settings::SOURCE_ALL_USERS_PROFILE && trial.source() != Settings::SOURCE_FALLBACK) return;
    Settings paths(false);
    const char* user = paths.getFilePath(Settings::SOURCE_USER_PROFILE);
    if (!user) return;
    std::string reason;
    if (isRegularFile(user) && !Settings::isLoadableFile(user, &reason))
        printNote("would keep " + std::string(user) + " aside: it does not load (" + reason + ")");
    printNote("would copy " + trial.path() + " to " + user + " first, as a host does; hosts would then read the copy, "
              "and later changes of " + trial.path() + " would not reach this user");
}

int fail(const Failure& failure) {
    printError(failure);
    return failure.code;
}

// The change as the copy shows it: printed in a dry run; refused without --force when it
// needs it. EXIT_OK to go on and make it.
int review(Session& trial, Session& before, Session& after, const ChangeOptions& options, bool& stop) {
    const Sides sides{before.keys(), after.keys()};
    const std::vector<Difference> differences = compareSettings(sides.a, sides.b);
    const std::string why = options.needsForce ? options.needsForce(differences) : "";
    stop = options.dryRun;
    if (options.dryRun) {
        sayWalkPreview(trial);
        printDifferences(stdout, sides, differences, trial.path(), trial.path() + " (after the change)");
    }
    if (why.empty() || options.force) return EXIT_OK;
    printError(trial.path(), "the change " + why + "; --force makes it" + (options.dryRun ? "" : " (--dry-run shows it)") +
                                 "; nothing written");
    if (!options.dryRun) printDifferences(stderr, sides, differences, "", "", true);
    stop = true;
    return EXIT_FAILED;
}

}  // namespace

int changeKeys(const std::optional<std::string>& file, const std::function<bool(SettingsKeys&)>& change,
               const ChangeOptions& options) {
    return applyChange(file, [&](Session& session, bool) { return change(session.keys()) ? EXIT_OK : refused(session); },
                       options);
}

std::unique_ptr<Session> openToRead(const std::optional<std::string>& file, int& code) {
    Failure failure;
    std::unique_ptr<Session> session = Session::openForReading(file, failure);
    if (!session) code = fail(failure);
    return session;
}

int refused(Session& session) {
    SettingsKeys& keys = session.keys();
    std::string reason = keys.getLastErrorReason();
    if (keys.getLastError() == SettingsKeys::ERROR_IMPLAUSIBLE) reason += " (--force stores it all the same)";
    printError(session.path(), reason + "; nothing written");
    switch (keys.getLastError()) {
        case SettingsKeys::ERROR_UNKNOWN_KEY: return EXIT_NO_RECORD;
        case SettingsKeys::ERROR_NOT_SAVED: return EXIT_UNWRITABLE;
        default: return EXIT_FAILED;
    }
}

int applyChange(const std::optional<std::string>& file, const std::function<int(Session&, bool)>& change,
                const ChangeOptions& options, std::string* saved) {
    Failure failure;
    std::unique_ptr<Session> trial = Session::openCopy(file, failure);
    if (!trial) return fail(failure);
    if (const int code = change(*trial, true)) return code;
    if (!trial->keys().isChanged()) {
        if (options.dryRun) printNote("nothing would change in " + trial->path());
        return EXIT_OK;
    }
    const bool shown = options.dryRun || options.needsForce;
    std::unique_ptr<Session> before = shown ? trial->reopenCopy() : nullptr;  // the copy on disk is unchanged yet
    std::unique_ptr<Session> after = readBack(*trial);
    if (!after) return EXIT_FAILED;
    bool stop = false;
    if (before)
        if (const int code = review(*trial, *before, *after, options, stop)) return code;
    if (stop) return EXIT_OK;
    trial.reset();

    std::unique_ptr<Session> session = Session::openForWriting(file, failure);
    Settings::FileActions said;
    if (session) sayFileActions(session->settings().getFileActions(), said);
    if (!session) return fail(failure);
    if (const int code = change(*session, false)) return code;  // the file changed in between
    const bool written = session->keys().save();
    sayFileActions(session->settings().getFileActions(), said);  // a save keeps a file broken meanwhile aside
    if (!written) {
        printError("", session->keys().getLastErrorReason());  // the reason names the file
        return EXIT_UNWRITABLE;
    }
    if (saved) *saved = session->documentPath();
    return EXIT_OK;
}

}  // namespace tool
