// The worst cases of the library's memory bound: files inside every limit it documents
// (file size, node estimate, depth, attributes) whose parsed document takes as much heap
// as such a file can, or whose load takes longest. `write KIND PATH` writes one; `load
// PATH` loads it as a host does (the document and all five sections) and prints whether
// it loaded, the peak resident size of the process and how long the load took.
// scripts/ci-robustness runs each kind in a process of its own.
#include <tervox/Settings.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/resource.h>

namespace {

using tervox::internal::Settings;
using tervox::internal::SettingsBase;

const std::size_t FILE_BYTES = 64u * 1024 * 1024 - 4096;  // just inside the size limit
// Just inside the estimate: 384 bytes for each element, 128 for each text or attribute.
const std::size_t ELEMENTS_ONLY = 256u * 1024 * 1024 / 384 - 1000;
const std::size_t WITH_TEXTS = 256u * 1024 * 1024 / (384 + 128) - 1000;
const std::size_t ATTRIBUTES_PER_ELEMENT = 64;  // the most one element may have
// Just inside the most different names: every other name is a repeat.
const std::size_t DISTINCT_NAMES = 65536 - 1000;

// `count` elements named by `name` + index (of as many different names as the limit
// allows), each holding `text` (none when empty).
std::string elements(std::size_t count, std::size_t nameLength, std::size_t textLength) {
    std::string out = "<Settings>";
    out.reserve(FILE_BYTES);
    const std::string text(textLength, 't');
    char index[32];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(index, sizeof index, "%zu", i % DISTINCT_NAMES);
        std::string name = "e" + std::string(index);
        if (name.size() < nameLength) name += std::string(nameLength - name.size(), 'n');
        out += textLength ? "<" + name + ">" + text + "</" + name + ">" : "<" + name + "/>";
    }
    return out + "</Settings>";
}

// Elements of 64 attributes each (TinyXML's check for repeated names is quadratic in the
// attributes of one element), their names and values `length` bytes long: names that
// differ early, or (`prefixed`) only in their last bytes, which TinyXML compares longest;
// with `distinct`, as many different names in the file as the limit allows (expat keeps
// each name it reads until the end of its pass).
std::string attributes(std::size_t count, std::size_t length, bool prefixed = false, bool distinct = false) {
    std::string out = "<Settings>";
    out.reserve(FILE_BYTES);
    char name[32];
    const std::string value(length, 'v');
    const std::string padding(length > 9 ? length - 9 : 0, 'n');
    for (std::size_t i = 0; i < count; ++i) {
        if (i % ATTRIBUTES_PER_ELEMENT == 0) out += i ? "/><a" : "<a";
        std::snprintf(name, sizeof name, "n%08zu", distinct ? i % DISTINCT_NAMES : i % ATTRIBUTES_PER_ELEMENT);
        out += " " + (prefixed ? padding + name : name + padding) + "='" + value + "'";
    }
    return out + "/></Settings>";
}

std::string worstCase(const std::string& kind) {
    // Most elements, with short names (held inside the string object).
    if (kind == "elements") return elements(ELEMENTS_ONLY, 1, 0);
    // As many elements as the estimate allows, with names long enough for the heap,
    // filling the file.
    if (kind == "long-names") return elements(ELEMENTS_ONLY, FILE_BYTES / ELEMENTS_ONLY - 3 - 1, 0);
    // Elements holding a text each, the texts filling the file.
    if (kind == "texts") return elements(WITH_TEXTS, 8, FILE_BYTES / WITH_TEXTS - 21 - 1);
    // Most attributes whose names and values both need the heap, filling the file.
    if (kind == "attributes") return attributes(FILE_BYTES / 40, 16);
    // The same, with as many different names as there may be.
    if (kind == "distinct-attributes") return attributes(FILE_BYTES / 40, 16, false, true);
    // Fewer attributes whose long names differ only at their end, filling the file.
    if (kind == "prefixed-attributes") return attributes(FILE_BYTES / 1040, 512, true);
    // One text that fills the file.
    if (kind == "one-text") return elements(1, 1, FILE_BYTES - 64);
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "write") == 0) {
        const std::string text = worstCase(argv[2]);
        if (text.empty()) return 2;
        std::FILE* out = std::fopen(argv[3], "wb");
        if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0)
            return 1;
        std::printf("%s: %zu bytes\n", argv[2], text.size());
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "load") == 0) {
        bool loaded = false;
        double seconds = 0;
        {
            const auto start = std::chrono::steady_clock::now();
            Settings settings(argv[2]);
            loaded = settings.load();
            for (int type = SettingsBase::TYPE_CALIBRATION; type <= SettingsBase::TYPE_USER; ++type)
                settings.getSettings(static_cast<SettingsBase::Type>(type));
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        struct rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        std::string reason;
        if (!loaded) Settings::isLoadableFile(argv[2], &reason);
        std::printf("%s%s, peak %ld MiB, %.2f s\n", loaded ? "loaded" : "refused: ", reason.c_str(),
                    usage.ru_maxrss / 1024, seconds);
        return loaded ? 0 : 3;
    }
    std::fprintf(stderr, "usage: %s write KIND PATH | load PATH\n", argv[0]);
    return 2;
}
