// What a lesson shows on the strip per note: the one it is at, and a judgement colour on any note
// (index into songNotes). The strip of numbered notation implements it; timed practice marks notes
// through it.
#pragma once

enum class NoteMark {
  None,         // as written
  OnTime,       // played right and in time
  Early,        // right string, before its window
  Late,         // right string, after its window
  Missed,       // not played
  WrongString,  // another string plucked for it
};

class LessonNoteMarks {
 public:
  virtual ~LessonNoteMarks() = default;
  // The note the lesson is at (its glyphs lit, the strip moved to keep it in view); -1 for none.
  virtual void setCurrentNote(int index) = 0;
  virtual void setNoteMark(int index, NoteMark mark) = 0;
  virtual NoteMark noteMark(int index) const = 0;
  virtual void clearNoteMarks() = 0;
};
