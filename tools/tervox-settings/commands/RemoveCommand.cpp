// remove: one record of a list.
#include <cstdio>

#include "commands/Command.h"
#include "output/Listing.h"
#include "output/Report.h"
#include "session/Change.h"
#include "session/KeyArguments.h"

namespace tool {

namespace {

struct RemoveOptions {
    std::string record;
    bool force = false;
    bool dryRun = false;
};

// "display.display[1] (id 2)", as the copy holds it before the removal; and how many
// records come after it.
struct Gone {
    std::string indexed;  // "display.display[1]"
    std::string named;    // "display.display[1] (id 2)"
    // 0 for the last record of a list, and also when the record could not be resolved.
    unsigned int after = 0;
};

// Must run before the removal: afterwards the same index belongs to the next record, or to none. A
// record that cannot be resolved gives an empty Gone, and the removal that follows is left to
// report the failure.
Gone describeRecord(SettingsKeys& keys, const std::string& record) {
    Gone gone;
    if (!keys.getIndexedKey(record.c_str(), gone.indexed)) return gone;
    // The last bracket is the record's own, as lists can nest: tracker.device[0].target[2] splits
    // into the list tracker.device[0].target and the index 2.
    const std::size_t open = gone.indexed.rfind('[');
    const std::string list = gone.indexed.substr(0, open);
    // stoul stops at the closing bracket, so "1]" reads as 1.
    const unsigned int index = static_cast<unsigned int>(std::stoul(gone.indexed.substr(open + 1)));
    unsigned int count = 0;
    keys.getRecordCount(list.c_str(), count);
    // The test keeps the unsigned subtraction from wrapping when count stays 0. With 4 records and
    // index 1, 4 - 1 - 1 leaves 2 after it.
    gone.after = count > index ? count - index - 1 : 0;
    gone.named = gone.indexed;
    // Adds the field that identifies the record, such as its id; without a list description the
    // name stays the plain indexed key.
    if (const SettingsKeys::ListDescription* d = keys.describeList(list.c_str()))
        gone.named += std::string(" (") + d->recordKey + " " + shownValue(keys, gone.indexed + "." + d->recordKey) + ")";
    return gone;
}

// Works from the text saved before the removal, so the indices are the old ones. Removing
// display.display[1] with 2 records after it says that 2 records moved up and that
// display.display[2] is now display.display[1].
void sayRemoved(const Gone& gone) {
    if (gone.after == 0) {
        std::printf("Removed %s, the last of its list.\n", gone.named.c_str());
        return;
    }
    const std::size_t open = gone.indexed.rfind('[');
    const unsigned int index = static_cast<unsigned int>(std::stoul(gone.indexed.substr(open + 1)));
    const std::string list = gone.indexed.substr(0, open);
    std::printf("Removed %s; the %s after it moved up one place (%s[%u] is now %s[%u]).\n", gone.named.c_str(),
                gone.after == 1 ? "record" : (std::to_string(gone.after) + " records").c_str(), list.c_str(), index + 1,
                list.c_str(), index);
}

// An unknown key ends as a usage error before any file is opened. The rest goes through
// changeKeys, with gone carrying the record's description from the edit to the messages.
int runRemove(const GlobalOptions& global, const RemoveOptions& options) {
    if (!isKnownKey(options.record)) return EXIT_USAGE;
    Gone gone;
    ChangeOptions change;
    change.dryRun = options.dryRun;
    change.force = options.force;
    // Never an empty text, so each removal asks for --force. It reads gone by reference, because
    // the edit below fills it in later.
    change.needsForce = [&](const std::vector<Difference>&) { return "removes " + gone.named; };
    const int result = changeKeys(global.file, [&](SettingsKeys& keys) {
        gone = describeRecord(keys, options.record);
        return keys.removeRecord(options.record.c_str());
    }, change);
    // A refusal, a failure or a dry run has removed nothing from the file, so the message is kept
    // for a completed change.
    if (result == EXIT_OK && !options.dryRun) sayRemoved(gone);
    return result;
}

}  // namespace

// The returned function shares the options, which are filled in after this call, and refers to the
// global ones, which must outlive it.
Run defineRemove(Arguments& arguments, const GlobalOptions& global) {
    auto options = std::make_shared<RemoveOptions>();
    arguments.about("Removes one record, by its index or its record key (remove display.display[1], remove tracker.device[name=\"Room tracker\"]), saves, and says which record went; the records after it move up one place. It needs --force, and without it says what it would remove and writes nothing; --dry-run prints the change as diff prints it.");
    arguments.required("RECORD", options->record, "The record, e.g. display.display[id=2]");
    arguments.flag("--force", options->force, "Remove the record");
    arguments.flag("--dry-run", options->dryRun, "Print the change as diff prints it; write nothing");
    return [&global, options] { return runRemove(global, *options); };
}

}  // namespace tool
