// One recorded performance note (ticks of 1/256 s, the string and the MIDI note it sounded), the
// recorder's list of them, and the string-to-MIDI rule the recorder captures pitches with.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/Ref.h"

class Note : public engine::Ref {
 public:
  // The five recorded fields in order, plus the sounding MIDI note. Starts with the creator's
  // reference; create() hands it to the autorelease pool.
  Note(int startTick, int durationTicks, int endTick, int stringIndex, int level, int midiNote);
  static Note* create(int startTick, int durationTicks, int endTick, int stringIndex, int level, int midiNote);

  int startTick;      // ticks since the recording began
  int durationTicks;  // length in ticks
  int endTick;        // startTick + durationTicks
  int stringIndex;    // the sounded string, 0..20; never changed by ordering
  int level;          // 255 for every recorded note
  int midiNote;       // what the string sounded: sample note plus the semitones it was played at
};

// The recorder's notes in the order they were appended. The list holds one reference to each note
// it contains and releases them when cleared or destroyed; reorder through items().
class NoteList {
 public:
  NoteList() = default;
  ~NoteList() { clear(); }
  NoteList(const NoteList&) = delete;
  NoteList& operator=(const NoteList&) = delete;

  void pushBack(Note* note);  // retains `note` (ignored when null)
  void clear();
  size_t size() const { return notes_.size(); }
  bool empty() const { return notes_.empty(); }
  Note* at(size_t index) const { return index < notes_.size() ? notes_[index] : nullptr; }
  // The held notes, for reordering in place; the list keeps owning every element.
  std::vector<Note*>& items() { return notes_; }

 private:
  std::vector<Note*> notes_;
};

// MIDI note of string i's sample (string 0 is 38, string 20 is 86; other indices read the nearest string).
int sampleMidiNote(int i);
// Whole semitones of a playback factor (1 is 0, 2^(k/12) is k).
int semitonesOfFactor(float factor);
// The MIDI note string i sounds at playback factor `factor`.
int soundingMidiNote(int i, float factor);
