// Writes a transcription as a MusicXML 3.0 partwise file: a grand staff in the performance's key,
// tempo and meter, notes split at beats and barlines with ties, beams by beat, triplets, marks.
#pragma once

#include <string>

#include "recording/ScoreTranscriber.h"

// Our program's name, written as the file's encoding software.
extern const char* const kEncodingSoftware;

// Saves `t` to `path`; `date` ("YYYY-MM-DD") is the encoding date. 0 when written, else the
// TinyXML-2 error of the write.
int saveTranscription(const Transcription& t, const std::string& path, const std::string& date);
