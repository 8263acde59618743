// Tests of DocumentScan.
