// Well-known tunes as written (pitches, note values, rests, pickup, meter) and a player's takes of
// them as the recorder's raw events: a hand's timing (onsets off by a seeded jitter), at a chosen
// tempo, with a closing ritardando where the tune has one. Shared by the tests and the benchmark.
#pragma once

#include <string>
#include <vector>

#include "recording/PerformanceTake.h"

struct Tune {
  const char* name;
  int biandiao;
  int beats, beatType;  // the time signature
  // "C#5:e." is a dotted eighth C sharp; "r:q" a quarter rest; a trailing "x" damps the note at its end.
  // Values: w h q e s (whole .. sixteenth), a dot adds half. "|" is a barline.
  const char* notes;
  double pickup = 0;      // quarters before the first barline
  int ritardandoBar = 0;  // from this bar (1 = the first full bar) the tempo falls to `ritardandoTo` at the end
  double ritardandoTo = 0.7;
  // The tempos a player takes it at, in beats a minute; 0: 60 to 120 (x/8: 40 to 66 dotted quarters).
  int slowest = 0, fastest = 0;
};

struct TuneToken {
  int midi = 0;  // 0 for a rest
  double quarters = 0;
  bool damped = false;
};

// The tune's notes and rests; `fault` names a bar that does not add up or a token not understood.
std::vector<TuneToken> parseTune(const Tune& tune, std::string& fault);

struct TunePerformance {
  PerformanceTake take;
  double endQuarters = 0;  // the tune's length
};

// The tune played at `tempo` beats a minute (a quarter, or a dotted quarter in x/8), each onset off
// by up to `jitterSeconds` (uniform, from `seed`); from the ritardando's bar the tempo falls linearly
// to the tune's `ritardandoTo` at the last onset; a damped note is stopped at its end.
TunePerformance performTune(const Tune& tune, int tempo, double jitterSeconds, unsigned seed);

// A seed of each take's own (tune, tempo, take number), so a take's timing stays as the tables grow.
unsigned tuneSeed(const Tune& tune, int tempo, int take);

// The tunes of the tests.
const std::vector<Tune>& testTunes();
const Tune* findTune(const std::string& name);
