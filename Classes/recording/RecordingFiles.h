// Names of the files a recording leaves beside its score: the transcription a player reads and the
// MIDI file of the performance. The hand-over writes them; a host's publisher takes them along.
#pragma once

#include <string>

constexpr const char* kTranscriptionSuffix = "-transcription.musicxml";
constexpr const char* kPerformanceMidiSuffix = "-performance.mid";

inline std::string transcriptionPathFor(const std::string& scorePath) { return scorePath + kTranscriptionSuffix; }
struct PerformanceTake;
// Writes the take's transcription and MIDI file beside `scorePath`; `date` is "YYYY-MM-DD". A file
// that cannot be written is logged and left out; the score is not touched.
void saveTakeFiles(const PerformanceTake& take, const std::string& scorePath, const std::string& date);

inline std::string performanceMidiPathFor(const std::string& scorePath) { return scorePath + kPerformanceMidiSuffix; }
