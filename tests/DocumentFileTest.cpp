// Tests of DocumentFile.
