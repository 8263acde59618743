#!/usr/bin/env python3
"""A small Python host: prints the user's settings and, given an IPD, sets and saves it.

Usage: host.py [SETTINGS_FILE|-] [IPD]     ("-": the file a host finds at its locations)
"""
import sys

import tervox_settings

path = sys.argv[1] if len(sys.argv) > 1 and sys.argv[1] != "-" else None
try:
    with tervox_settings.Settings(path) as settings:
        for key, value in settings.to_dict("user").items():
            print(key, "=", value)
        if len(sys.argv) > 2:
            settings["user.ipd"] = float(sys.argv[2])
            settings.save()
            print("saved user.ipd =", settings["user.ipd"])
except (tervox_settings.SettingsError, ValueError) as error:
    sys.exit("host.py: %s" % error)
