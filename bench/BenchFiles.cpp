#include "BenchFiles.h"

#include <cstdlib>
#include <map>
#include <tuple>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "SettingsFileGenerator.h"

namespace tervox {
namespace bench {

namespace {

// Everything made by this process, removed in reverse order when it ends.
class Created {
public:
    ~Created() {
        for (auto it = paths_.rbegin(); it != paths_.rend(); ++it) {
            // Section saves leave no temporary files behind, only the lock file beside the
            // settings file; remove the file, its lock file and the folder.
            if (::unlink(it->c_str()) == 0) ::unlink((*it + ".lock").c_str());
            else ::rmdir(it->c_str());
        }
    }
    void add(const std::string& path) { paths_.push_back(path); }

private:
    std::vector<std::string> paths_;
};

Created& created() {
    static Created instance;
    return instance;
}

std::string baseFolder(Medium medium) {
    const char* variable = medium == Medium::RAM ? "TERVOX_BENCH_RAM_DIR" : "TERVOX_BENCH_DISK_DIR";
    if (const char* value = std::getenv(variable))
        if (*value) return value;
    if (medium == Medium::RAM) return "/dev/shm";
    char cwd[4096];
    return ::getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string(".");
}

}  // namespace

const char* mediumName(Medium medium) { return medium == Medium::RAM ? "ram" : "disk"; }

const std::string& benchFolder(Medium medium) {
    static std::string folders[2];
    static bool tried[2] = {false, false};
    const int index = static_cast<int>(medium);
    if (!tried[index]) {
        tried[index] = true;
        const std::string folder =
            baseFolder(medium) + "/tervox-bench-" + std::to_string(static_cast<long>(::getpid()));
        if (::mkdir(folder.c_str(), 0700) == 0) {
            created();  // constructed before the first path, so destroyed after its users
            created().add(folder);
            folders[index] = folder;
        }
    }
    return folders[index];
}

const std::string& settingsFile(Medium medium, int size, const std::string& role) {
    static std::map<std::tuple<int, int, std::string>, std::string> files;
    const auto key = std::make_tuple(static_cast<int>(medium), size, role);
    auto found = files.find(key);
    if (found != files.end()) return found->second;
    std::string path;
    const std::string& folder = benchFolder(medium);
    if (!folder.empty()) {
        path = folder + "/" + role + "-" + sizeLabel(size) + ".xml";
        if (writeSettingsFile(shapeFor(size), path))
            created().add(path);
        else
            path.clear();
    }
    return files.emplace(key, path).first->second;
}

}  // namespace bench
}  // namespace tervox
