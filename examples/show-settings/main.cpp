// show-settings: loads the settings as a host does, from the default locations or from
// the file named on the command line, and prints where they came from and what they say.
#include <cstdio>

#include <tervox/Settings.h>

using tervox::internal::Settings;

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [Settings.xml]\n", argv[0]);
        return 2;
    }
    Settings settings = argc == 2 ? Settings(argv[1]) : Settings(false);
    static const char* const names[] = {"explicit path", "user profile", "all users profile", "fallback"};
    for (int s = Settings::SOURCE_EXPLICIT_PATH; s <= Settings::SOURCE_FALLBACK; ++s) {
        const char* path = settings.getFilePath(static_cast<Settings::Source>(s));
        std::printf("%-18s %s\n", names[s], path ? path : "(not set)");
    }
    if (!settings.load()) {
        std::fprintf(stderr, "show-settings: no readable settings file at any location\n");
        return 1;
    }
    std::printf("loaded from        %s\n", names[settings.getSource()]);
    std::printf("version            %s\n", settings.getVersion());
    std::printf("log_dir            %s\n", settings.getLogFileDirectory());
    std::printf("calibration_file   %s\n", settings.getCalibrationFilePath());
    return 0;
}
