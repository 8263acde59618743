// Tests of AllSections.
