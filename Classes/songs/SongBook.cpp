// Note records: onset times from beats and tempo, and the note-to-string and pitch-factor tables
// that teaching applies to every note.
#include "songs/SongBook.h"

#include "zither/ZitherTuning.h"

namespace {

int pitchClassOf(int note) { return ((note % 12) + 12) % 12; }

// Degree 1..5 of the open string that plays each pitch class (0..11).
constexpr int kDegreeOfClass[12] = {5, 1, 1, 2, 2, 3, 3, 3, 4, 4, 5, 5};

}  // namespace

SongBook* SongBook::initWithID(int id, int song, int note, float beat, int tempo, int sound) {
  auto* record = new SongBook();
  record->id = id;
  record->song = song;
  record->note = note;
  record->beat = beat;
  record->tempo = tempo;
  record->noteSound = sound;
  record->autorelease();
  return record;
}

void SongBook::caculateTimeWithLastTime(float lastTime, float lastBeat) {
  const float secondsPerUnit = 60.0f / static_cast<float>(tempo) / 8.0f;
  time = (beat - lastBeat) * secondsPerUnit + lastTime;
}

bool SongBook::isOpenNote() const {
  const int c = pitchClassOf(note);
  return c == 1 || c == 3 || c == 5 || c == 8 || c == 10;
}

int SongBook::Xian() const {
  int octave = 4;
  if (note <= 12)
    octave = 0;
  else if (note <= 24)
    octave = 1;
  else if (note <= 36)
    octave = 2;
  else if (note <= 48)
    octave = 3;
  const int index = 5 * octave + kDegreeOfClass[pitchClassOf(note)] - 1;
  if (index < 0) return 0;
  return index > kXianCount - 1 ? kXianCount - 1 : index;
}

float SongBook::Pitch() const {
  if (note >= 51 && note <= 60) return semitoneRatio[note - 49];
  if (note >= 61 && note <= 72) return 2 * semitoneRatio[note - 61];
  if (note >= 73 && note <= 84) return 4 * semitoneRatio[note - 73];
  switch (pitchClassOf(note)) {
    case 2:
    case 4:
    case 6:
    case 9:
    case 11:
      return semitoneRatio[1];
    case 7:
    case 0:
      return semitoneRatio[2];
    default:
      return semitoneRatio[0];
  }
}
