/* A small C host: prints the user's IPD and, given a second argument, sets and saves it.
 * Usage: c-host [SETTINGS_FILE|-] [IPD]     ("-": the file a host finds at its locations) */
#include <stdio.h>

#include <tervox/tvx_settings.h>

int main(int argc, char** argv) {
    tvx_settings* settings = tvx_settings_open(argc > 1 && argv[1][0] != '-' ? argv[1] : NULL);
    char ipd[64];
    int failed = tvx_settings_last_error(settings) != TVX_OK;
    if (!failed) failed = tvx_settings_get(settings, "user.ipd", ipd, sizeof ipd) != TVX_OK;
    if (!failed) printf("user.ipd = %s\n", ipd);
    if (!failed && argc > 2)
        failed = tvx_settings_set(settings, "user.ipd", argv[2]) != TVX_OK || tvx_settings_save(settings) != TVX_OK;
    if (failed) fprintf(stderr, "c-host: %s\n", settings ? tvx_settings_error(settings) : "out of memory");
    else if (argc > 2) printf("saved user.ipd = %s\n", argv[2]);
    tvx_settings_close(settings);
    return failed;
}
