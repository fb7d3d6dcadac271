// What the recorder keeps of a performance for its transcription and MIDI file: every sounded
// string as it happened (ticks, string, sounding MIDI note, soft pluck), tremolo spans, glides, damps.
#pragma once

#include <string>
#include <vector>

struct TakeEvent {
  enum Kind {
    Pluck,         // a string plucked (open or pressed, as midiNote says)
    Harmonic,      // a soft pluck under a resting finger: the harmonic, at midiNote
    TremoloStart,  // a tremolo loop began at midiNote
    TremoloEnd,    // that string's tremolo stopped
    Glide,         // the ringing string glides (bend or vibrato) to `pitch`
    Damp,          // the string was damped
  };
  Kind kind = Pluck;
  int tick = 0;      // ticks since the recording began
  int xian = 0;      // string 0..20
  int midiNote = 0;  // Pluck, Harmonic, TremoloStart: the note it sounded
  float pitch = 0;   // Glide: the target as a fractional MIDI note number
};

// One recording's events in the order they happened. Owned by the recorder; read by the hand-over.
// The recorder clears its take at each start: that take is the one the TakeJournal keeps on disk
// while a host records (it must forget a take before it is destroyed).
struct PerformanceTake {
  std::vector<TakeEvent> events;
  float ticksPerSecond = 256;
  int endTick = 0;        // the recording's length
  int biandiao = 1;       // key 1..7 the performance was played in
  std::string songTitle;  // the song being taught when the recording began, or empty
  std::string startedAt;  // local "YYYY-MM-DD HH:MM" of the recording's start

  PerformanceTake() = default;
  PerformanceTake(const PerformanceTake&) = default;
  PerformanceTake& operator=(const PerformanceTake&) = default;
  ~PerformanceTake();

  void clear();
  void add(TakeEvent::Kind kind, int tick, int xian, int midiNote = 0, float pitch = 0) {
    events.push_back(TakeEvent{kind, tick, xian, midiNote, pitch});
  }
  double seconds(int tick) const { return tick / static_cast<double>(ticksPerSecond); }
};
