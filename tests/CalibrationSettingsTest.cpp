// Tests of CalibrationSettings.
