// Cutting a staff into written pieces: barlines, then whole beats from a beat (quarter, dotted
// quarter, half, dotted half, whole; in compound time dotted quarter and dotted half), else the rest
// of the beat in the longest values that fit; rests never pass a beat.
#include "recording/TranscriptionPieces.h"

#include <algorithm>

namespace {

// Length of the next piece of a note or rest from `at`, at most `left`, within the bar ending at `barEnd`.
int nextPieceLength(const Transcription& t, int at, int left, int barEnd, bool rest) {
  const int beat = t.beatLength();
  const int chunk = std::min(left, barEnd - at);
  if (at % beat == 0 && chunk >= beat) {
    if (rest) return beat;
    if (t.grid.compound) return chunk >= 36 ? 36 : 18;
    // A dotted quarter ends mid-beat, so only where that beat is in sixteenths.
    const bool halfBeatWritable = !t.isTripletBeat(at / beat + 1);
    for (int value : {48, 36, 24, 18, 12}) {
      if (value > chunk) continue;
      if (value == 18 && !halfBeatWritable) continue;
      return value;
    }
  }
  const int inBeat = std::min(chunk, (at / beat + 1) * beat - at);
  if (t.isTripletBeat(at / beat)) return inBeat >= 8 ? 8 : std::max(inBeat, 1);
  for (int value : {12, 9, 6, 3})  // quarter, dotted eighth, eighth, sixteenth
    if (value <= inBeat) return value;
  return std::max(inBeat, 1);
}

void addPieces(const Transcription& t, std::vector<WrittenPiece>& pieces, int from, int length,
               const WrittenEvent* event) {
  const int bar = t.measureLength();
  int at = from, left = length;
  while (left > 0) {
    const int barStart = std::max(at / bar * bar, t.scoreStart);
    WrittenPiece piece;
    piece.start = at;
    piece.event = event;
    if (!event && at == barStart && left >= (at / bar + 1) * bar - barStart) {
      piece.length = (at / bar + 1) * bar - barStart;
      piece.wholeBar = true;
    } else {
      piece.length = nextPieceLength(t, at, left, (at / bar + 1) * bar, event == nullptr);
    }
    piece.firstOfEvent = event && at == from;
    piece.tiedFromBefore = event && at != from;
    at += piece.length;
    left -= piece.length;
    piece.tiedToNext = event && left > 0;
    pieces.push_back(piece);
  }
}

bool beamable(const WrittenPiece& p) { return p.event != nullptr && p.length < kDivisionsPerQuarter; }
bool twoBeams(const WrittenPiece& p) { return p.length == 3; }

// Beams join the short notes of one beat that no rest separates; sixteenths get a second beam.
void beamByBeat(std::vector<WrittenPiece>& pieces, int beat) {
  size_t i = 0;
  while (i < pieces.size()) {
    size_t end = i;
    while (end < pieces.size() && beamable(pieces[end]) && pieces[end].start / beat == pieces[i].start / beat) ++end;
    if (end - i >= 2) {
      for (size_t k = i; k < end; ++k) {
        pieces[k].beam[0] = k == i ? "begin" : k + 1 == end ? "end" : "continue";
        if (!twoBeams(pieces[k])) continue;
        const bool before = k > i && twoBeams(pieces[k - 1]);
        const bool after = k + 1 < end && twoBeams(pieces[k + 1]);
        pieces[k].beam[1] = before && after ? "continue"
                            : before        ? "end"
                            : after         ? "begin"
                            : k == i        ? "forward hook"
                                            : "backward hook";
      }
    }
    i = std::max(end, i + 1);
  }
}

void bracketTriplets(std::vector<WrittenPiece>& pieces, int beatLength) {
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].length % 3 == 0 || pieces[i].wholeBar) continue;
    const int beat = pieces[i].start / beatLength;
    size_t last = i;
    while (last + 1 < pieces.size() && pieces[last + 1].start / beatLength == beat) ++last;
    pieces[i].tuplet = "start";
    pieces[last].tuplet = last == i ? nullptr : "stop";
    i = last;
  }
}

}  // namespace

bool noteValueOf(int length, const char*& type, bool& dotted) {
  static const struct {
    int length;
    const char* type;
    bool dotted;
  } kValues[] = {{48, "whole", false},   {36, "half", true},  {24, "half", false},   {18, "quarter", true},
                 {12, "quarter", false}, {9, "eighth", true}, {8, "quarter", false}, {6, "eighth", false},
                 {4, "eighth", false},   {3, "16th", false}};
  for (const auto& v : kValues) {
    if (v.length != length) continue;
    type = v.type;
    dotted = v.dotted;
    return true;
  }
  return false;
}

std::vector<WrittenPiece> writtenPieces(const Transcription& t, int staff) {
  std::vector<WrittenPiece> pieces;
  const std::vector<WrittenEvent>& events = t.staves[staff];
  int at = t.scoreStart;
  for (const WrittenEvent& event : events) {
    if (event.start > at) addPieces(t, pieces, at, event.start - at, nullptr);
    addPieces(t, pieces, event.start, event.length, &event);
    at = event.start + event.length;
  }
  const int total = t.measureCount * t.measureLength();
  if (total > at) addPieces(t, pieces, at, total - at, nullptr);
  beamByBeat(pieces, t.beatLength());
  bracketTriplets(pieces, t.beatLength());
  return pieces;
}
