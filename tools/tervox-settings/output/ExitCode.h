// The exit codes of every command, one meaning each, so that a script tells apart a
// refusal, a usage error, a record the file lacks and a file it cannot read or write.
// (diff and check follow diff(1) within them: 1 means the files differ or problems were
// found, and anything above 1 trouble.)
#ifndef TERVOX_TOOL_EXITCODE_H
#define TERVOX_TOOL_EXITCODE_H

namespace tool {

enum ExitCode : int {
    EXIT_OK = 0,
    EXIT_FAILED = 1,      // refused, nothing written (a value a key does not take, a change
                          // that needs --force, an edit that does not check); problems found;
                          // files that differ
    EXIT_USAGE = 2,       // an unknown command, option or key; an argument missing or too many
    EXIT_NO_RECORD = 3,   // a key of the settings naming a record the file lacks
    EXIT_UNREADABLE = 4,  // the file cannot be read: none at any location, or it does not load
    EXIT_UNWRITABLE = 5,  // the file cannot be written: read-only, busy, disk full, owner;
                          // also the output (draw -o's file, standard output)
};

}  // namespace tool

#endif
