// The tuner's A4 reference, kept in the stored settings beside the instrument's choices.
#pragma once

constexpr const char* kStoredTunerA4Name = "tunerA4";  // 435..445 Hz

// The stored reference, or 440 when it is missing or out of range (logged).
int loadTunerA4();
// Stores the reference and flushes the settings file; a failed write is logged and toasted.
void storeTunerA4(int hz);
