// Every typed value that a settings object hands out, as text: the root values and the
// getters of the five sections. Floats are held in the file's six-decimal form, so that
// two snapshots agree when a file and its saved copy say the same.
#ifndef TERVOX_FUZZ_FILESNAPSHOT_H
#define TERVOX_FUZZ_FILESNAPSHOT_H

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

// Aborts, naming the first value that differs, when the two snapshots differ.
void expectSame(const Snapshot& first, const Snapshot& second, const std::string& file);

}  // namespace fuzz
}  // namespace tervox

#endif
