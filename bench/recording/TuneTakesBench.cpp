// How often the transcription reads a tune as written, over many seeded takes of each tune at
// the tempos a player takes it at with a hand's jitter of 10 to 30 ms: the share
// of takes whose tempo (within 5 %), meter, pickup and every note's place and length are right,
// and the share right in each of those alone; apart from those, the share whose tempo marks are right
// (a closing ritardando marked "rit." with the tempo it reached, a steady take unmarked).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "TestTunes.h"
#include "recording/ScoreTranscriber.h"

namespace {

struct Checked {
  bool tempo = false, meter = false, pickup = false, notes = false, marks = false;
  std::string firstWrong;  // the first note read otherwise: "at/length as written, read at/length"
  bool all() const { return tempo && meter && pickup && notes; }
};

Checked check(const Tune& tune, int tempo, const Transcription& t) {
  Checked c;
  const bool compound = tune.beatType == 8;
  c.tempo = t.grid.compound == compound && std::fabs(t.grid.tempo() - tempo) <= 0.05 * tempo;
  c.meter = t.grid.timeBeats() == tune.beats && t.grid.timeBeatType() == tune.beatType;
  const int pickup = static_cast<int>(std::lround(tune.pickup * kDivisionsPerQuarter));
  c.pickup = c.meter && (t.hasPickup() ? t.measureLength() - t.scoreStart : 0) == pickup;
  std::string fault;
  const std::vector<TuneToken> tokens = parseTune(tune, fault);
  const std::vector<WrittenEvent>& events = t.staves[0];
  c.notes = c.pickup && t.staffCount == 1;
  size_t n = 0;
  int at = (pickup > 0 ? t.measureLength() : 0) - pickup;
  for (size_t k = 0; k < tokens.size() && c.notes; ++k) {
    const int length = static_cast<int>(std::lround(tokens[k].quarters * kDivisionsPerQuarter));
    if (tokens[k].midi != 0) {
      c.notes = n < events.size() && events[n].start == at && events[n].notes.size() == 1 &&
                events[n].notes[0].midiNote == tokens[k].midi && (events[n].length == length || k + 1 == tokens.size());
      if (!c.notes)
        c.firstWrong = "#" + std::to_string(n) + " " + std::to_string(at) + "/" + std::to_string(length) + " read " +
                       (n < events.size() ? std::to_string(events[n].start) + "/" + std::to_string(events[n].length)
                                          : std::string("none"));
      ++n;
    }
    at += length;
  }
  c.notes = c.notes && n == events.size();
  const std::vector<TempoMark>& m = t.tempoMarks;
  if (tune.ritardandoBar > 0) {
    c.marks = !m.empty() && m.front().words && std::string(m.front().words) == "rit." &&
              m.front().measure >= tune.ritardandoBar - 1 && m.back().perMinute > tune.ritardandoTo * tempo * 0.95 &&
              m.back().perMinute < 0.9 * tempo;
  } else {
    c.marks = m.empty();
  }
  return c;
}

struct Sweep {
  int tempo;
  double jitter;
};

// Tempos and jitters spread over the range a player uses, one per take.
Sweep sweepOf(const Tune& tune, int take) {
  const bool compound = tune.beatType == 8;
  const int low = tune.slowest ? tune.slowest : compound ? 40 : 60;
  const int high = tune.fastest ? tune.fastest : compound ? 66 : 120;
  const int tempo = low + (take * 37) % (high - low + 1);
  return {tempo, 0.010 + 0.020 * ((take * 11) % 21) / 20.0};
}

void BM_TuneTakesReadRight(benchmark::State& state, const Tune* tune) {
  const int takes = 40;
  double right = 0, tempo = 0, meter = 0, pickup = 0, notes = 0, marks = 0;
  std::string wrong;
  for (auto _ : state) {
    right = tempo = meter = pickup = notes = marks = 0;
    wrong.clear();
    for (int k = 0; k < takes; ++k) {
      const Sweep s = sweepOf(*tune, k);
      const TunePerformance played = performTune(*tune, s.tempo, s.jitter, tuneSeed(*tune, s.tempo, k + 1));
      const Transcription t = transcribe(played.take);
      const Checked c = check(*tune, s.tempo, t);
      right += c.all();
      tempo += c.tempo;
      meter += c.meter;
      pickup += c.pickup;
      notes += c.notes;
      marks += c.marks;
      if ((!c.all() || !c.marks) && std::getenv("GZ_TUNE_MISSES")) {
        std::string marksRead;
        for (const TempoMark& m : t.tempoMarks)
          marksRead += " m" + std::to_string(m.measure) + (m.words ? std::string(" ") + m.words : "") + " " +
                       std::to_string(m.perMinute);
        std::fprintf(stderr, "%s take %d at %d, %.0f ms: tempo %d%s, %d/%d, pickup %d/%d %s; marks%s\n", tune->name,
                     k + 1, s.tempo, s.jitter * 1000, t.grid.tempo(), t.grid.compound ? " dotted" : "",
                     t.grid.timeBeats(), t.grid.timeBeatType(), t.hasPickup() ? t.measureLength() - t.scoreStart : 0,
                     kDivisionsPerQuarter, c.firstWrong.c_str(), marksRead.c_str());
      }
    }
  }
  state.counters["read_right"] = right / takes;
  state.counters["tempo"] = tempo / takes;
  state.counters["meter"] = meter / takes;
  state.counters["pickup"] = pickup / takes;
  state.counters["notes"] = notes / takes;
  state.counters["tempo_marks"] = marks / takes;
}

const bool kRegistered = [] {
  for (const Tune& tune : testTunes())
    benchmark::RegisterBenchmark(("BM_TuneTakesReadRight/" + std::string(tune.name)).c_str(), BM_TuneTakesReadRight,
                                 &tune)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
