// Tests of DisplaySettings.
