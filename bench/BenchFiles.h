// The folders and settings files the benchmarks work on. Files are generated once per
// folder and size, on first use, and removed with their folders when the program ends.
#ifndef TERVOX_BENCH_BENCHFILES_H
#define TERVOX_BENCH_BENCHFILES_H

#include <string>

namespace tervox {
namespace bench {

// Where a file lives: a RAM-backed folder, where writing costs no device time, or a
// folder on disk, where the atomic write's fsync reaches the device.
enum class Medium : int { RAM = 0, DISK = 1 };

// "ram" or "disk", for case names.
const char* mediumName(Medium medium);

// The folder for that medium: $TERVOX_BENCH_RAM_DIR (default /dev/shm) or
// $TERVOX_BENCH_DISK_DIR (default the working folder), each with a folder of this
// process below it. Empty when it cannot be made.
const std::string& benchFolder(Medium medium);

// The path of a generated settings file of that size (see SettingsFileGenerator.h) in
// that medium's folder; `role` keeps files that benchmarks rewrite apart from the ones
// they only read. Empty when the file cannot be written.
const std::string& settingsFile(Medium medium, int size, const std::string& role);

}  // namespace bench
}  // namespace tervox

#endif
