// Tests of TrackerRecords.
