// Tests of ControlPanelSettings.
