// The manual page tervox-settings(1), in roff, made from the tool's own help: the
// description, options and commands of the command line with their help texts. The
// build writes it with `tervox-settings --print-manual-page`, an option the help does
// not list.
#ifndef TERVOX_TOOL_MANUALPAGE_H
#define TERVOX_TOOL_MANUALPAGE_H

#include <string>

#include <CLI/CLI.hpp>

namespace tool {

// The page for `app` and its commands. `commandFooter` is the text that ends every
// command's help; the page says it once.
std::string manualPage(const CLI::App& app, const std::string& version, const std::string& commandFooter);

}  // namespace tool

#endif
