// Tests of ValueText.
