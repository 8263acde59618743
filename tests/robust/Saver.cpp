// The child process of the crash and concurrency tests.
//
//   tervox_robust_saver <file> <letters> <first round> <rounds>
//
// Loads <file> and saves it <rounds> times (0: until killed), round r setting the version
// to the text saverVersion(<letters>, r), from round <first round> on. Exit status 0 when
// every save succeeded, 2 when the file did not load, 3 when a save failed.
#include <tervox/Settings.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "SaverDocument.h"

int main(int argc, char** argv) {
    if (argc != 5) return 1;
    const std::string letters = argv[2];
    if (letters.empty()) return 1;
    const unsigned long first = std::strtoul(argv[3], nullptr, 10);
    const unsigned long rounds = std::strtoul(argv[4], nullptr, 10);

    tervox::internal::Settings settings(argv[1]);
    if (!settings.load()) return 2;
    for (unsigned long round = first; rounds == 0 || round < first + rounds; ++round) {
        settings.setVersion(tervox::test::saverVersion(letters, round).c_str());
        if (!settings.save()) {
            std::fprintf(stderr, "save %lu: %s\n", round, settings.getLastError().getMessage().c_str());
            return 3;
        }
    }
    return 0;
}
