// Tests of UserSettings.
