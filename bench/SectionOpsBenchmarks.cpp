// Section operations that hosts call in loops. Filled in once the sections are built.
#include "BenchCases.h"

namespace tervox {
namespace bench {

void registerDisplayCases() {}
void registerTrackerCases() {}

}  // namespace bench
}  // namespace tervox
