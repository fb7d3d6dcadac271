// The hand-over of a finished recording: orders and quantises its notes, writes them into the score,
// saves the score file and gives the audio, the score and the duration to the host's publishing page.
#pragma once

#include <string>

#include "engine/Layer.h"
#include "recording/Note.h"
#include "recording/PerformanceTake.h"

class RecordFinishedLayer : public engine::LayerColor {
 public:
  // Runs the whole hand-over at once with the recorder's `notes` (borrowed for the call; they are
  // reordered and quantised in place) and returns the layer. The autorelease pool holds the layer's
  // only reference, so the caller neither keeps nor releases it. Null when it cannot be made.
  // With `take` (borrowed for the call) its transcription and MIDI file are written beside the score.
  static RecordFinishedLayer* create(float seconds, NoteList* notes, const PerformanceTake* take = nullptr);

  // The publish action (`sender` may be null): saves the score and calls the host.
  void faBu(engine::Ref* sender);
  void saveRecord();

  // Puts the notes on the 36-division grid, snaps durations, sorts them stably by start, merges
  // notes that start together into chords and pushes overlapping notes back in sequence.
  void sortNotes();
  // Feeds the ordered notes to the score writer as rests, notes and chords.
  void recordNotes();

  // Chord window: at most this many divisions after a leader's start (half its length when shorter).
  static constexpr int kChordWindowMax = 48;
  static constexpr int kGridDivisions = 36;

  NoteList* noteList = nullptr;           // the recorder's list; not owned, used only inside create()
  const PerformanceTake* take = nullptr;  // the recorder's take; not owned, used only inside create()
  float durationSeconds = 0;              // elapsed seconds of the recording
  std::string scoreName;                  // "MyNotation" + local date and time
  std::string scorePath;                  // writable directory + scoreName
  std::string recordPath;                 // the host's audio file

 public:
  // Public for construction in create(); use create().
  RecordFinishedLayer() = default;
};
