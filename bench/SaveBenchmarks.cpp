// Saving: each section's save() writes its subtree into the document and the whole
// document to its file (temporary file, fsync, rename, folder fsync). In a RAM-backed
// folder its floor is TinyXML printing the same document with SaveFile, which neither
// syncs nor renames, to a file beside it (so that the section's save finds its file as it
// left it and has nothing to merge). In a folder on disk, where the device's fsync shows,
// its floor is the least a durable replacement does with the same bytes, also beside the
// file: write them to a new file, fsync it, rename it over the old one, fsync the folder.
#include <benchmark/benchmark.h>

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include <tervox/Settings.h>

#include "BenchCases.h"
#include "BenchFiles.h"

namespace tervox {
namespace bench {

namespace {

using internal::Settings;
using internal::SettingsBase;

struct SectionCase {
    SettingsBase::Type type;
    const char* name;
};

const SectionCase SECTIONS[] = {
    {SettingsBase::TYPE_CALIBRATION, "calibration"},
    {SettingsBase::TYPE_CONTROL_PANEL, "control_panel"},
    {SettingsBase::TYPE_DISPLAY, "display"},
    {SettingsBase::TYPE_TRACKER, "tracker"},
    {SettingsBase::TYPE_USER, "user"},
};

const char* const IO_FLOOR = "save.io_floor.disk";
const char* const IO_FLOOR_IN_RAM = "save.io_floor.ram";

std::string floorName(Medium medium) {
    return medium == Medium::DISK ? IO_FLOOR : std::string("save.tinyxml.") + mediumName(medium);
}

// The bytes TinyXML prints for the document.
std::string printed(const TiXmlDocument& document) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = ::open_memstream(&buffer, &size);
    if (!stream) return {};
    document.SaveFile(stream);
    std::fclose(stream);
    std::string bytes(buffer, size);
    std::free(buffer);
    return bytes;
}

// The durable replacement of `path` by `bytes` at its least: a new file written whole and
// synced, renamed over the old one, and the folder synced.
class DurableWrite {
public:
    DurableWrite(const std::string& path, std::string bytes)
        : path_(path), temporary_(path + ".floor-tmp"), bytes_(std::move(bytes)),
          folder_(path.substr(0, path.rfind('/'))) {}

    bool operator()() const {
        const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        bool ok = true;
        for (std::size_t done = 0; ok && done < bytes_.size();) {
            const ssize_t wrote = ::write(fd, bytes_.data() + done, bytes_.size() - done);
            ok = wrote > 0;
            if (ok) done += std::size_t(wrote);
        }
        ok = ::fsync(fd) == 0 && ok;
        ok = ::close(fd) == 0 && ok;
        ok = ok && ::rename(temporary_.c_str(), path_.c_str()) == 0;
        const int folder = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok = folder >= 0 && ::fsync(folder) == 0 && ok;
        if (folder >= 0) ::close(folder);
        return ok;
    }

private:
    std::string path_, temporary_, bytes_, folder_;
};

// A loaded document with all five sections, as a host holds it while the user works.
bool loadAll(Settings& settings) {
    if (!settings.load()) return false;
    for (const SectionCase& section : SECTIONS)
        if (!settings.getSettings(section.type)) return false;
    return true;
}

void saveTinyXml(benchmark::State& state, Medium medium) {
    const std::string& path = settingsFile(medium, static_cast<int>(state.range(0)), "save");
    if (path.empty()) return failCase(state, "no settings file");
    Settings settings(path.c_str());
    if (!loadAll(settings)) return failCase(state, "Settings::load failed");
    const TiXmlDocument* document = settings.getDocument();
    for (auto _ : state)
        if (!document->SaveFile()) return failCase(state, "TinyXML cannot write the file");
}

// The least a durable replacement does, in the RAM folder, timed beside TinyXML's SaveFile
// of the same document: how much of SaveFile's time is left for everything else a save
// does (its printing, the lock, the checks of the file) within the RAM saves' target.
void saveIoFloorInRam(benchmark::State& state) {
    const std::string& path = settingsFile(Medium::RAM, static_cast<int>(state.range(0)), "save");
    if (path.empty()) return failCase(state, "no settings file");
    Settings settings(path.c_str());
    if (!loadAll(settings)) return failCase(state, "Settings::load failed");
    const TiXmlDocument* document = settings.getDocument();
    const std::string floorFile = path + ".floor";
    const std::string replaced = path + ".replaced";
    const DurableWrite write(replaced, printed(*document));
    runPaired(state, floorName(Medium::RAM), [&] { return document->SaveFile(floorFile); }, write);
    std::remove(floorFile.c_str());
    std::remove(replaced.c_str());
}

// The floor of the disk cases on its own, for its growth.
void saveIoFloor(benchmark::State& state) {
    const std::string& path = settingsFile(Medium::DISK, static_cast<int>(state.range(0)), "save");
    if (path.empty()) return failCase(state, "no settings file");
    Settings settings(path.c_str());
    if (!loadAll(settings)) return failCase(state, "Settings::load failed");
    const DurableWrite write(path + ".floor", printed(*settings.getDocument()));
    for (auto _ : state)
        if (!write()) return failCase(state, "the durable write failed");
    std::remove((path + ".floor").c_str());
}

void saveSection(benchmark::State& state, Medium medium, SettingsBase::Type type) {
    const std::string& path = settingsFile(medium, static_cast<int>(state.range(0)), "save");
    if (path.empty()) return failCase(state, "no settings file");
    Settings settings(path.c_str());
    if (!loadAll(settings)) return failCase(state, "Settings::load failed");
    const TiXmlDocument* document = settings.getDocument();
    SettingsBase* section = settings.getSettings(type);
    const std::string floorFile = path + ".floor";
    if (medium == Medium::DISK) {
        const DurableWrite write(floorFile, printed(*document));
        runPaired(state, floorName(medium), write, [&] { return section->save(); });
    } else {
        runPaired(state, floorName(medium), [&] { return document->SaveFile(floorFile); },
                  [&] { return section->save(); });
    }
    std::remove(floorFile.c_str());  // the generated files' folder is removed at the end
}

void withSizes(benchmark::internal::Benchmark* benchmark) {
    for (int size : benchSizes()) benchmark->Arg(size);
    benchmark->Unit(benchmark::kMicrosecond);
}

}  // namespace

void registerSaveCases() {
    for (Medium medium : {Medium::RAM, Medium::DISK}) {
        const std::string tinyXml = std::string("save.tinyxml.") + mediumName(medium);
        withSizes(benchmark::RegisterBenchmark(tinyXml.c_str(), saveTinyXml, medium)->UseRealTime());
        if (medium == Medium::DISK)
            withSizes(benchmark::RegisterBenchmark(IO_FLOOR, saveIoFloor)->UseRealTime());
        else
            withSizes(benchmark::RegisterBenchmark(IO_FLOOR_IN_RAM, saveIoFloorInRam)->UseManualTime());
        for (const SectionCase& section : SECTIONS) {
            const std::string name =
                std::string("save.") + section.name + "." + mediumName(medium);
            withSizes(benchmark::RegisterBenchmark(name.c_str(), saveSection, medium, section.type)
                          ->UseManualTime());
        }
    }
}

}  // namespace bench
}  // namespace tervox
