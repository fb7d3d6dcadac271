// Recorded notes and their list (one reference per held note), and the pitch of a sounded string
// as a MIDI note number.
#include "recording/Note.h"

#include <cmath>

#include "zither/XianPitch.h"

Note::Note(int startTick, int durationTicks, int endTick, int stringIndex, int level, int midiNote)
    : startTick(startTick),
      durationTicks(durationTicks),
      endTick(endTick),
      stringIndex(stringIndex),
      level(level),
      midiNote(midiNote) {}

Note* Note::create(int startTick, int durationTicks, int endTick, int stringIndex, int level, int midiNote) {
  Note* note = new Note(startTick, durationTicks, endTick, stringIndex, level, midiNote);
  note->autorelease();
  return note;
}

void NoteList::pushBack(Note* note) {
  if (note == nullptr) return;
  note->retain();
  notes_.push_back(note);
}

void NoteList::clear() {
  std::vector<Note*> held;
  held.swap(notes_);  // released after the list is empty, so no destructor sees it half-cleared
  for (Note* note : held) note->release();
}

int sampleMidiNote(int i) { return xianPitchOf(i).midiNote; }

int semitonesOfFactor(float factor) {
  if (!(factor > 0) || !std::isfinite(factor)) return 0;  // not a playback factor: the sample's pitch
  const double semitones = 12.0 * std::log2(static_cast<double>(factor));
  // Beyond ten octaves either way nothing sounds; the bound keeps the integer arithmetic safe.
  return static_cast<int>(std::lround(std::fmax(-128.0, std::fmin(128.0, semitones))));
}

int soundingMidiNote(int i, float factor) { return sampleMidiNote(i) + semitonesOfFactor(factor); }
