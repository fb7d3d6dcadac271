// A staff of a transcription cut into written pieces: notes and rests split at barlines, at beats
// where they start off the beat, and into single note values; ties, triplets and beams marked.
#pragma once

#include <vector>

#include "recording/ScoreTranscriber.h"

struct WrittenPiece {
  int start = 0;                        // divisions since the score began
  int length = 0;                       // divisions; a note value (triplets: 4 and 8)
  const WrittenEvent* event = nullptr;  // null for a rest; points into the transcription
  bool firstOfEvent = false;            // carries the event's graces and slide
  bool tiedFromBefore = false;
  bool tiedToNext = false;
  bool wholeBar = false;                     // a whole-measure rest
  const char* tuplet = nullptr;              // "start" or "stop" of a beat's triplet bracket
  const char* beam[2] = {nullptr, nullptr};  // beam levels 1 and 2: "begin", "continue", "end", hooks
};

// The pieces of staff `staff` (0 treble, 1 bass), filling every measure of the transcription.
std::vector<WrittenPiece> writtenPieces(const Transcription& t, int staff);

// The note type and dot of a piece's length; false when the length is no note value.
bool noteValueOf(int length, const char*& type, bool& dotted);
