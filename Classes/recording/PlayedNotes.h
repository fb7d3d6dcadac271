// The notes a recorded take sounded, in seconds: each pluck, harmonic or tremolo with its real
// onset, where its sound ended and the glides (bends, vibrato) it made; read by transcription and MIDI.
#pragma once

#include <vector>

#include "recording/PerformanceTake.h"

struct PlayedNote {
  struct Glide {
    double at;    // seconds since the recording began
    float pitch;  // fractional MIDI note number glided to
  };
  double start = 0;  // seconds since the recording began
  double end = 0;    // where the sound ends: the ring's end, a damp, the next sound of the string, a tremolo's stop
  int xian = 0;
  int midiNote = 0;  // the pitch it was plucked at
  bool harmonic = false;
  bool tremolo = false;
  std::vector<Glide> glides;  // in time order
};

// How long a plucked string is heard after its pluck when nothing stops it sooner.
constexpr double kPluckRingSeconds = 2.0;

// The take's notes sorted by onset (simultaneous ones in the order they sounded). A tremolo that
// has no stop runs to the end of the recording; every note ends by the end of the recording.
std::vector<PlayedNote> playedNotes(const PerformanceTake& take);
