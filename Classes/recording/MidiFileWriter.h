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

// The file's bytes: tempo and time signature first, then on each channel used (never 10, the
// drums) the program and the bend range, then the notes. Each note has a channel of its own while it
// sounds (up to 15 at once), so a bend moves that note only.
std::vector<uint8_t> midiFileBytes(const std::vector<PlayedNote>& notes, double secondsPerBeat, int beatsPerBar);
