// The round trip that a settings file must survive: load it, take every value the
// document and its five sections hand out, save every section and the document, load
// the saved file into a new object and find the same values (floats compared in the
// file's six-decimal form); save that again and find the same bytes. Shared by the fuzz
// targets and the tests of the files they found.
#ifndef TERVOX_FUZZ_ROUNDTRIP_H
#define TERVOX_FUZZ_ROUNDTRIP_H

#include <string>
#include <vector>

namespace tervox {
namespace internal {
class Settings;
}

namespace fuzz {

// One "name=value" line per value, in a fixed order.
using Snapshot = std::vector<std::string>;

// The values of `settings` and of its five sections (created on the way).
Snapshot snapshot(internal::Settings& settings);

// The first value that differs, as two lines; empty when the snapshots agree.
std::string firstDifference(const Snapshot& before, const Snapshot& after);

// Runs the round trip on the settings file at `path`, which it overwrites with the saved
// copies. Empty when all holds or the file does not load; else what went wrong, with the
// file's text. `loaded`, when not null, tells whether the file loaded.
std::string checkRoundTrip(const std::string& path, bool* loaded = nullptr);

// The round trip from its save on: saves every section and the document of `settings`
// (whose document's file is `path`), loads the saved file into a new object and finds
// the values `settings` holds, saves that and finds the same bytes. Empty when all holds.
std::string checkSaveAndReload(internal::Settings& settings, const std::string& path);

}  // namespace fuzz
}  // namespace tervox

#endif
