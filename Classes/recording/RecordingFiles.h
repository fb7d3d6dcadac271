// Names of the files a recording leaves beside its score: the transcription a player reads and the
// MIDI file of the performance. The hand-over writes them; a host's publisher takes them along.
#pragma once

#include <string>

// A recording is the player's alone (the microphone's sound among them): its files are made 0600,
// the folders it is published into 0700.
constexpr int kRecordingFilePermissions = 0600;
constexpr int kRecordingFolderPermissions = 0700;

constexpr const char* kTranscriptionSuffix = "-transcription.musicxml";
constexpr const char* kPerformanceMidiSuffix = "-performance.mid";

inline std::string transcriptionPathFor(const std::string& scorePath) { return scorePath + kTranscriptionSuffix; }
struct PerformanceTake;
// Writes the take's transcription and MIDI file beside `scorePath`; `date` is "YYYY-MM-DD". A file
// that cannot be written is logged and left out; the score is not touched.
void saveTakeFiles(const PerformanceTake& take, const std::string& scorePath, const std::string& date);

inline std::string performanceMidiPathFor(const std::string& scorePath) { return scorePath + kPerformanceMidiSuffix; }
