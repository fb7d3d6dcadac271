// One note of the song being taught: a row of the note table with its onset time, the string that
// plays it (Xian) and the factor that raises that string to the note (Pitch).
#pragma once

#include "engine/Ref.h"

class SongBook : public engine::Ref {
 public:
  // Notes teaching can play: 1..50 lie on strings 0..20.
  static constexpr int kLowestNote = 1;
  static constexpr int kHighestNote = 50;

  // A new record, autoreleased (the song's note array retains it); time and nextTime start at 0.
  static SongBook* initWithID(int id, int song, int note, float beat, int tempo, int sound);
  ~SongBook() override = default;

  // time = (beat - lastBeat) x (60 / tempo / 8) + lastTime, in 32-bit floats: the note's tempo
  // governs the gap from the previous note (lastTime, lastBeat) to this one.
  void caculateTimeWithLastTime(float lastTime, float lastBeat);
  // String 0..20 that plays the note: five strings an octave; notes above 48 on string 20.
  int Xian() const;
  // Factor raising the string of Xian() to the note: 1 for open-string notes, a semitone or two
  // for pressed ones, more for the notes above the top string (51..84).
  float Pitch() const;
  // Pitch class 1, 3, 5, 8 or 10: played on an open string; every other class is pressed.
  bool isOpenNote() const;
  bool isTeachable() const { return note >= kLowestNote && note <= kHighestNote; }

  int id = 0;          // row id; notes are taught in ascending id order
  int song = 0;        // key of the song
  int note = 0;        // chromatic note number; pitch class = note mod 12
  float beat = 0;      // onset in eighths of a beat from the start of the song
  int tempo = 0;       // beats per minute over the gap before this note (positive)
  int noteSound = 0;   // kept; nothing reads it
  float time = 0;      // onset, seconds from the start of the song
  float nextTime = 0;  // onset of the following note; 0 for the last

 private:
  SongBook() = default;
};
