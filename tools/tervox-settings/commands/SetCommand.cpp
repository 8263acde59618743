// set: one value through its section's setter and that section's save().
#include "commands/Command.h"
#include "output/Report.h"
#include "session/Change.h"
#include "session/KeyArguments.h"

namespace tool {

namespace {

struct SetOptions {
    std::string key;
    std::string value;
    std::vector<std::string> more;  // further KEY VALUE pairs
    // One flat list: keys at the even places, each followed by its value, the first pair included.
    std::vector<std::string> pairs;  // all of them
    bool force = false;
    bool dryRun = false;
};

// Takes the options by value because pairs is filled in here; the shared object of the command
// line stays as it was parsed.
int runSet(const GlobalOptions& global, SetOptions options) {
    // The words are paired before any file is opened, so a line that does not pair up is a usage
    // error and nothing else.
    if (!keyValuePairs(options.key, options.value, options.more, options.pairs)) return EXIT_USAGE;
    // Unlike remove and reset, force is not passed on here and no needsForce is given: for set it
    // concerns the value alone and goes to keys.set below.
    ChangeOptions change;
    change.dryRun = options.dryRun;
    return changeKeys(global.file, [&](SettingsKeys& keys) {
        // Steps over two words at a time, which relies on an even count. For user.hand left
        // user.ipd 0.064, i is 0 and then 2. The pairs are set in the order given, and the first
        // refused one ends the edit with false, so the later ones are not tried.
        for (std::size_t i = 0; i < options.pairs.size(); i += 2)
            if (!keys.set(options.pairs[i].c_str(), options.pairs[i + 1].c_str(), options.force)) return false;
        return true;
    }, change);
}

}  // namespace

// The first KEY and VALUE are declared as arguments of their own, so that a missing one can be
// reported by name; the words after them collect in MORE and are paired up in runSet. The returned
// function shares the options with the parser, which fills them later.
Run defineSet(Arguments& arguments, const GlobalOptions& global) {
    auto options = std::make_shared<SetOptions>();
    arguments.about("Changes a value through the library's setter and saves its section (several KEY VALUE pairs are set together and saved once); a field of a list record changes in place (display.display[1].offset \"(0.6, 0, -0.1)\", or by its record key: display.display[id=2].offset), every other value kept. VALUE is in the form show or get prints: a text in double quotes as show prints it is read with its escapes (\\\" \\\\ \\n \\t \\xHH), a text without quotes around it is taken as it stands. Refused, with the reason and nothing written: a value of another type, one outside the allowed values (`describe KEY` lists them), a number the file's six-decimal form would read back as another, a text with a character XML 1.0 forbids or bytes that are not UTF-8 in a file whose encoding is UTF-8, and - unless --force - a value outside the plausible range. Without --file the file is the one a host loads, and the change is saved where a host saves it. A change the file would not hold as it was made is refused too (a default target is saved only with both its names: set tracker.default.head.name Glasses tracker.default.head.device_name Camera). A value that begins with a dash follows --: set user.audio.output_device -- -x. A key the tool does not know is a usage error (exit code 2).");
    arguments.required("KEY", options->key, "The key, e.g. user.hand");
    arguments.required("VALUE", options->value, "The new value, e.g. left");
    arguments.rest("MORE", options->more, "Further KEY VALUE pairs, set together");
    arguments.flag("--force", options->force, "Store a value outside the plausible range");
    arguments.flag("--dry-run", options->dryRun, "Print the change as diff prints it; write nothing");
    return [&global, options] { return runSet(global, *options); };
}

}  // namespace tool
