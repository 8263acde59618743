// Tests of TrackerSettings.
