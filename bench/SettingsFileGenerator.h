// Settings files of a chosen size for the benchmarks: N tracker devices (each with both
// plug-ins and three targets), N displays and N accepted display identities, with every
// other section filled as an installation fills it. The files are printed by TinyXML, so
// they hold exactly the bytes the library itself writes for the same document.
#ifndef TERVOX_BENCH_SETTINGSFILEGENERATOR_H
#define TERVOX_BENCH_SETTINGSFILEGENERATOR_H

#include <string>

class TiXmlDocument;

namespace tervox {
namespace bench {

// How many records of each list a generated file holds.
struct FileShape {
    int devices;
    int targetsPerDevice;
    int displays;
    int identities;
};

// The size argument of the benchmarks: 0 stands for the typical file, any other value
// for a file of that many devices, displays and identities.
constexpr int TYPICAL = 0;

// The shape for a size argument: the typical file is one device, two displays and five
// identities; size n is n of each, with three targets per device.
FileShape shapeFor(int size);

// "typical" or the number, for names of files and report rows.
std::string sizeLabel(int size);

// Fills `document` (emptied first) with a settings document of that shape: declaration,
// root attributes, calibration, displays, identities, tracker, control panel and user.
void buildSettingsDocument(const FileShape& shape, TiXmlDocument& document);

// Writes a settings file of that shape to `path`; false when it cannot be written.
bool writeSettingsFile(const FileShape& shape, const std::string& path);

}  // namespace bench
}  // namespace tervox

#endif
