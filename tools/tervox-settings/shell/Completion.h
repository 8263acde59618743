// Shell completion of the tool's commands, options and keys, for bash and zsh, made from
// the command line itself and from the keys of the settings (SettingsKeys): a new key or
// option completes with no change here. The build writes the scripts with
// `tervox-settings --print-completion bash|zsh`, an option the help does not list.
//
// Keys complete from their patterns: what has been typed is matched with each index as
// [N] ("display.display[1].o" matches "display.display[N].offset") and the typed indexes
// are put back; a key whose next part is a list stops at its bracket
// ("display.display[") for the index to be typed.
#ifndef TERVOX_TOOL_COMPLETION_H
#define TERVOX_TOOL_COMPLETION_H

#include <string>

#include <CLI/CLI.hpp>

namespace tool {

// The completion script for `shell` ("bash" or "zsh"); empty for another shell.
std::string completionScript(const CLI::App& app, const std::string& shell);

}  // namespace tool

#endif
