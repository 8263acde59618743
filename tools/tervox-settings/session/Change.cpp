#include "session/Change.h"

#include "output/Listing.h"
#include "output/Report.h"

namespace tool {

// Saves the copy and reads it again: a change that the file would not hold as it was
// made (a default target saved only with both its names) is refused.
static bool readsBack(Session& trial) {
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
        return false;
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
    return holds;
}

int changeKeys(const std::optional<std::string>& file, const std::function<bool(SettingsKeys&)>& change) {
    return applyChange(file, [&](Session& session, bool) {
        if (change(session.keys())) return true;
        refused(session);
        return false;
    });
}

std::unique_ptr<Session> openToRead(const std::optional<std::string>& file) {
    Failure failure;
    std::unique_ptr<Session> session = Session::openForReading(file, failure);
    if (!session) printError(failure);
    return session;
}

void refused(Session& session) {
    SettingsKeys& keys = session.keys();
    std::string reason = keys.getLastErrorReason();
    if (keys.getLastError() == SettingsKeys::ERROR_IMPLAUSIBLE) reason += " (--force stores it all the same)";
    printError(session.path(), reason + "; nothing written");
}

int applyChange(const std::optional<std::string>& file, const std::function<bool(Session&, bool)>& change,
                std::string* saved) {
    Failure failure;
    std::unique_ptr<Session> trial = Session::openCopy(file, failure);
    if (!trial) {
        printError(failure);
        return EXIT_FAILED;
    }
    if (!change(*trial, true)) return EXIT_FAILED;
    if (!trial->keys().isChanged()) return EXIT_OK;
    if (!readsBack(*trial)) return EXIT_FAILED;
    trial.reset();

    std::unique_ptr<Session> session = Session::openForWriting(file, failure);
    if (!session) {
        printError(failure);
        return EXIT_FAILED;
    }
    if (!change(*session, false)) return EXIT_FAILED;  // the file changed in between
    if (!session->keys().save()) {
        printError("", session->keys().getLastErrorReason());  // the reason names the file
        return EXIT_FAILED;
    }
    if (saved) *saved = session->documentPath();
    return EXIT_OK;
}

}  // namespace tool
