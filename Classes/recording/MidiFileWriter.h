// The performance as a Standard MIDI File (format 0), unquantised: real onsets and ring lengths,
// velocities by pluck, glides as pitch bends over a set bend range, tremolos as their strokes.
#pragma once

#include <cstdint>
#include <vector>

#include "recording/PlayedNotes.h"

constexpr int kMidiTicksPerQuarter = 480;
constexpr int kMidiBendRangeSemitones = 12;  // set on every channel by RPN 0
constexpr int kMidiProgram = 107;            // General MIDI Koto, the nearest to a zheng
constexpr int kPluckVelocity = 96;
constexpr int kSoftVelocity = 48;  // a harmonic, plucked soft under a resting finger
constexpr int kTremoloVelocity = 80;
constexpr double kTremoloStrokeSeconds = 1.0 / 12;  // a tremolo's strokes follow at this pace

// How the file counts the performance's time: its beats where the transcription found them, so that
// its bars and tempo are the transcription's while every note keeps its real time.
struct MidiTimeMap {
  std::vector<double> beatSeconds;  // beats in time order from a downbeat on (two at least); beyond them
                                    // the last beat's tempo goes on
  double quartersPerBeat = 1;       // 1.5 for dotted-quarter beats
  int beatsPerBar = 4;
  int timeBeats = 4, timeBeatType = 4;  // the time signature
};

// The file's bytes: time signature and tempo (before the first bar that starts after 0 s, a lead-in
// bar of sixteenths of its own; then a tempo change at every beat that differs), then on each
// channel used (never 10, the drums) the program and the bend range, then the notes. Each note has a
// channel of its own while it sounds (up to 15 at once), so a bend moves that note only.
std::vector<uint8_t> midiFileBytes(const std::vector<PlayedNote>& notes, const MidiTimeMap& map);
// A steady tempo from 0 s: a beat of `secondsPerBeat` as a quarter, `beatsPerBar` to the bar.
std::vector<uint8_t> midiFileBytes(const std::vector<PlayedNote>& notes, double secondsPerBeat, int beatsPerBar);
