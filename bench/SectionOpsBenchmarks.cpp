// Section operations that hosts call in loops, at every size: lookups by index, id and
// name, the identity check, and adding and removing records. Each iteration is one call
// (or one add with its remove, so the list keeps its size); lookups walk through all
// records in turn, so a scan costs its average, not its best case. An operation that
// costs O(1) grows by about 1x from N to 10N, one that scans by about 10x.
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <tervox/DisplaySettings.h>
#include <tervox/Settings.h>
#include <tervox/TrackerSettings.h>

#include "BenchCases.h"
#include "BenchFiles.h"

namespace tervox {
namespace bench {

namespace {

using internal::DisplaySettings;
using internal::Settings;
using internal::SettingsBase;
using internal::TrackerSettings;

// A loaded settings document of the benchmark's size and one of its sections.
template <class Section>
class Loaded {
public:
    // Loads the file for the size in the benchmark's argument. The section stays null when the
    // load fails, so callers test section() before use. The cast is unchecked: Section must be the
    // class that belongs to the type passed in.
    Loaded(benchmark::State& state, SettingsBase::Type type)
        : settings_(settingsFile(Medium::RAM, static_cast<int>(state.range(0)), "load").c_str()) {
        if (settings_.load()) section_ = static_cast<Section*>(settings_.getSettings(type));
    }
    Section* section() const { return section_; }

private:
    // Kept beside the pointer obtained from it, so the settings stay alive for as long as a
    // benchmark uses the section.
    Settings settings_;
    Section* section_ = nullptr;
};

using LoadedDisplays = Loaded<DisplaySettings>;
using LoadedTracker = Loaded<TrackerSettings>;

// Walks the indexes in order and wraps at the end: with 3 displays the calls ask for 0, 1, 2, 0
// and so on. An empty list is refused first, since there is no index 0 to look up.
void displayByIndex(benchmark::State& state) {
    LoadedDisplays loaded(state, SettingsBase::TYPE_DISPLAY);
    DisplaySettings* displays = loaded.section();
    if (!displays || displays->getNumDisplays() == 0) return failCase(state, "no displays");
    const unsigned count = displays->getNumDisplays();
    DisplaySettings::DisplayData display{};
    unsigned index = 0;
    for (auto _ : state) {
        if (!displays->getDisplayByIndex(index, display)) return failCase(state, "lookup failed");
        benchmark::DoNotOptimize(display);
        // Comparing and resetting avoids a division in the timed loop.
        if (++index == count) index = 0;
    }
}

// The ids are gathered before the timed loop, so an iteration holds one lookup by id and no lookup
// by index. They are kept in list order, which makes the loop ask for records from the front to
// the back of the list.
void displayById(benchmark::State& state) {
    LoadedDisplays loaded(state, SettingsBase::TYPE_DISPLAY);
    DisplaySettings* displays = loaded.section();
    if (!displays || displays->getNumDisplays() == 0) return failCase(state, "no displays");
    std::vector<unsigned> ids;
    DisplaySettings::DisplayData display{};
    for (unsigned i = 0; i < displays->getNumDisplays(); ++i)
        if (displays->getDisplayByIndex(i, display)) ids.push_back(static_cast<unsigned>(display.id));
    std::size_t next = 0;
    for (auto _ : state) {
        if (!displays->getDisplayById(ids[next], display)) return failCase(state, "lookup failed");
        benchmark::DoNotOptimize(display);
        if (++next == ids.size()) next = 0;
    }
}

// Adds a display with an id no other display has, then removes it again by id.
void displayAddRemove(benchmark::State& state) {
    LoadedDisplays loaded(state, SettingsBase::TYPE_DISPLAY);
    DisplaySettings* displays = loaded.section();
    // Filled from the first display, so the added record is a full copy of a real one and differs
    // only in its id.
    DisplaySettings::DisplayData display{};
    if (!displays || !displays->getDisplayByIndex(0, display)) return failCase(state, "no displays");
    display.id = -7;
    // The remove undoes the add within the same iteration, so each add starts from the same number
    // of displays. The reported time is that of both calls together.
    for (auto _ : state) {
        if (!displays->addDisplay(display)) return failCase(state, "add failed");
        if (!displays->removeDisplayById(display.id)) return failCase(state, "remove failed");
    }
}

// Removes the first display and adds it back at the end: the list moves up one place.
void displayRemoveFirst(benchmark::State& state) {
    LoadedDisplays loaded(state, SettingsBase::TYPE_DISPLAY);
    DisplaySettings* displays = loaded.section();
    if (!displays || displays->getNumDisplays() == 0) return failCase(state, "no displays");
    // Holds the first display's data across its removal, because the record is needed again to add
    // it back. The lookup that fills it is part of the timed iteration.
    DisplaySettings::DisplayData display{};
    for (auto _ : state) {
        if (!displays->getDisplayByIndex(0, display)) return failCase(state, "lookup failed");
        // Removing before adding rotates the list: A, B, C becomes B, C, A, and after three
        // iterations it is A, B, C again. The size at the start of each iteration is therefore
        // constant.
        if (!displays->removeDisplayByIndex(0)) return failCase(state, "remove failed");
        if (!displays->addDisplay(display)) return failCase(state, "add failed");
    }
}

// Times the check with identities that must be accepted, taking them in turn. A rejected one stops
// the case, so a fast wrong answer cannot pass as a result.
void displayIdentityCheck(benchmark::State& state) {
    LoadedDisplays loaded(state, SettingsBase::TYPE_DISPLAY);
    DisplaySettings* displays = loaded.section();
    if (!displays || displays->getNumDisplayEdids() == 0) return failCase(state, "no identities");
    // Each accepted identity split as a host gets it: a 3-letter code and the model.
    std::vector<std::string> codes, models;
    DisplaySettings::DisplayManufacturerModelEdidData identity{};
    for (unsigned i = 0; i < displays->getNumDisplayEdids(); ++i) {
        if (!displays->getDisplayEdidByIndex(i, identity)) return failCase(state, "lookup failed");
        // The split is done ahead of the loop, leaving only the check to be timed. "ABC1234" would
        // give the code "ABC" and the model "1234". The text must hold at least 3 characters,
        // because substr(3) throws on a shorter one.
        const std::string text = identity.manufacturerModel;
        codes.push_back(text.substr(0, 3));
        models.push_back(text.substr(3));
    }
    std::size_t next = 0;
    for (auto _ : state) {
        // The two vectors are filled in step, so one index picks the code and model of the same
        // identity. They no longer change here, which keeps the c_str() pointers valid.
        if (!displays->isManufacturerCodeModelNumberValidTervoxDisplay(codes[next].c_str(),
                                                                        models[next].c_str()))
            return failCase(state, "identity not accepted");
        if (++next == codes.size()) next = 0;
    }
}

// The counterpart of the accepted check: a scan cannot stop early on an identity that is absent,
// so it would cost its full length here and not its average. An empty identity list is no
// obstacle, and only a missing section is refused. Being accepted counts as the failure.
void displayIdentityMiss(benchmark::State& state) {
    LoadedDisplays loaded(state, SettingsBase::TYPE_DISPLAY);
    DisplaySettings* displays = loaded.section();
    if (!displays) return failCase(state, "no display section");
    for (auto _ : state)
        if (displays->isManufacturerCodeModelNumberValidTervoxDisplay("XYZ", "9999"))
            return failCase(state, "unknown identity accepted");
}

// Same walk as displayByIndex, over the tracker's devices: the count is read once, and the index
// returns to 0 after the last device.
void trackerByIndex(benchmark::State& state) {
    LoadedTracker loaded(state, SettingsBase::TYPE_TRACKER);
    TrackerSettings* tracker = loaded.section();
    if (!tracker || tracker->getNumDevices() == 0) return failCase(state, "no devices");
    const unsigned count = tracker->getNumDevices();
    // Declared outside the loop so that each lookup fills the same object and its construction is
    // not timed.
    TrackerSettings::TrackerDeviceInfo device;
    unsigned index = 0;
    for (auto _ : state) {
        if (!tracker->getDeviceByIndex(index, device)) return failCase(state, "lookup failed");
        benchmark::DoNotOptimize(device);
        if (++index == count) index = 0;
    }
}

// Copies each name into a string of its own, because the next lookup overwrites the device it was
// read from. A device whose lookup fails is left out.
std::vector<std::string> deviceNames(const TrackerSettings& tracker) {
    std::vector<std::string> names;
    TrackerSettings::TrackerDeviceInfo device;
    for (unsigned i = 0; i < tracker.getNumDevices(); ++i)
        if (tracker.getDeviceByIndex(i, device)) names.push_back(device.getName());
    return names;
}

// Asks for the devices by name in list order, so a search from the front would go one place deeper
// with each call before starting over. The names are collected before timing begins.
void trackerByName(benchmark::State& state) {
    LoadedTracker loaded(state, SettingsBase::TYPE_TRACKER);
    TrackerSettings* tracker = loaded.section();
    if (!tracker || tracker->getNumDevices() == 0) return failCase(state, "no devices");
    const std::vector<std::string> names = deviceNames(*tracker);
    TrackerSettings::TrackerDeviceInfo device;
    std::size_t next = 0;
    for (auto _ : state) {
        if (!tracker->getDevice(names[next].c_str(), device)) return failCase(state, "lookup failed");
        benchmark::DoNotOptimize(device);
        if (++next == names.size()) next = 0;
    }
}

// Adds a device at the end and removes it again by its (new) name.
void trackerAddRemove(benchmark::State& state) {
    LoadedTracker loaded(state, SettingsBase::TYPE_TRACKER);
    TrackerSettings* tracker = loaded.section();
    // Takes the first device as a template. The new name is set once, before the loop, and is what
    // removeDevice later finds the added device by.
    TrackerSettings::TrackerDeviceInfo device;
    if (!tracker || !tracker->getDeviceByIndex(0, device)) return failCase(state, "no devices");
    device.setName("AddedTrackerDevice");
    // Each iteration ends with the device removed, so the name is free again for the next add and
    // the list does not grow.
    for (auto _ : state) {
        if (!tracker->addDevice(device)) return failCase(state, "add failed");
        if (!tracker->removeDevice("AddedTrackerDevice")) return failCase(state, "remove failed");
    }
}

// Removes the first device and adds it back at the end: the list moves up one place.
void trackerRemoveFirst(benchmark::State& state) {
    LoadedTracker loaded(state, SettingsBase::TYPE_TRACKER);
    TrackerSettings* tracker = loaded.section();
    if (!tracker || tracker->getNumDevices() == 0) return failCase(state, "no devices");
    // Keeps the removed device's data until it is added back. As in displayRemoveFirst, the timed
    // work is a lookup, a removal at the front and an add.
    TrackerSettings::TrackerDeviceInfo device;
    for (auto _ : state) {
        if (!tracker->getDeviceByIndex(0, device)) return failCase(state, "lookup failed");
        if (!tracker->removeDeviceByIndex(0)) return failCase(state, "remove failed");
        if (!tracker->addDevice(device)) return failCase(state, "add failed");
    }
}

// Repeats one fixed request, the default target for the head. It is selected by type and not by
// position, so there is no list to walk and no count to test. Running it at every size shows
// whether its cost depends on the size of the file.
void trackerDefaultTarget(benchmark::State& state) {
    LoadedTracker loaded(state, SettingsBase::TYPE_TRACKER);
    TrackerSettings* tracker = loaded.section();
    if (!tracker) return failCase(state, "no tracker section");
    TrackerSettings::TrackerTargetInfo target;
    for (auto _ : state) {
        if (!tracker->getDefaultTrackerTargetInfo(TrackerSettings::TRACKER_TARGET_TYPE_HEAD, target))
            return failCase(state, "no default head target");
        benchmark::DoNotOptimize(target);
    }
}

// Every case here reports wall-clock time for its plain loop; nothing is paired, so no manual time
// is set. Nanoseconds suit iterations of one to three calls.
void withSizes(benchmark::internal::Benchmark* benchmark) {
    for (int size : benchSizes()) benchmark->Arg(size);
    benchmark->UseRealTime()->Unit(benchmark::kNanosecond);
}

}  // namespace

// Arg adds the size to each name, giving for example "display.by_index/1000". These cases set no
// floor label, so they are compared with themselves across sizes.
void registerDisplayCases() {
    withSizes(benchmark::RegisterBenchmark("display.by_index", displayByIndex));
    withSizes(benchmark::RegisterBenchmark("display.by_id", displayById));
    withSizes(benchmark::RegisterBenchmark("display.add_remove", displayAddRemove));
    withSizes(benchmark::RegisterBenchmark("display.remove_first_add", displayRemoveFirst));
    withSizes(benchmark::RegisterBenchmark("display.identity_check", displayIdentityCheck));
    withSizes(benchmark::RegisterBenchmark("display.identity_miss", displayIdentityMiss));
}

// Mirrors the display cases where the operations match, so by_index, add_remove and
// remove_first_add can be read side by side for the two lists.
void registerTrackerCases() {
    withSizes(benchmark::RegisterBenchmark("tracker.by_index", trackerByIndex));
    withSizes(benchmark::RegisterBenchmark("tracker.by_name", trackerByName));
    withSizes(benchmark::RegisterBenchmark("tracker.add_remove", trackerAddRemove));
    withSizes(benchmark::RegisterBenchmark("tracker.remove_first_add", trackerRemoveFirst));
    withSizes(benchmark::RegisterBenchmark("tracker.default_target", trackerDefaultTarget));
}

}  // namespace bench
}  // namespace tervox
