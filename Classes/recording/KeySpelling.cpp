// Pitch spelling by the line of fifths around the key, and the measure's accidental memory.
#include "recording/KeySpelling.h"

namespace {
const char kFifthsOrder[] = "FCGDAEB";                   // step letters a fifth apart, F at -1
const int kNaturalSemitone[7] = {5, 0, 7, 2, 9, 4, 11};  // of F C G D A E B
}  // namespace

SpelledPitch spellInKey(int midiNote, int fifths) {
  const int pitchClass = ((midiNote % 12) + 12) % 12;
  // The twelve spellings from four fifths below the key's tonic to seven above it.
  for (int q = fifths - 4; q <= fifths + 7; ++q) {
    const int index = ((q + 1) % 7 + 7) % 7;
    const int alter = (q + 1 >= 0) ? (q + 1) / 7 : -((-(q + 1) + 6) / 7);
    if (((kNaturalSemitone[index] + alter) % 12 + 12) % 12 != pitchClass) continue;
    SpelledPitch pitch;
    pitch.step = kFifthsOrder[index];
    pitch.alter = alter;
    pitch.octave = (midiNote - alter) / 12 - 1;  // B sharp and C flat keep the octave of their letter
    return pitch;
  }
  return SpelledPitch{'C', 0, midiNote / 12 - 1};  // not reached: twelve fifths hold every class
}

int keySignatureAlter(char step, int fifths) {
  const int position = static_cast<int>(std::string_view(kFifthsOrder).find(step));  // F = 0 .. B = 6
  if (fifths > 0) return position < fifths ? 1 : 0;
  if (fifths < 0) return position >= 7 + fifths ? -1 : 0;
  return 0;
}

const char* MeasureAccidentals::accidentalFor(const SpelledPitch& pitch, bool tiedFromBefore) {
  const std::pair<char, int> place(pitch.step, pitch.octave);
  const auto known = shown_.find(place);
  const int inForce = known != shown_.end() ? known->second : keySignatureAlter(pitch.step, fifths_);
  shown_[place] = pitch.alter;
  if (tiedFromBefore || inForce == pitch.alter) return nullptr;
  return pitch.alter > 0 ? "sharp" : pitch.alter < 0 ? "flat" : "natural";
}
