// Cost of a take's companion files by performance length: the transcription alone, the
// transcription written as MusicXML, and the MIDI file's bytes.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/testing/TempDir.h"
#include "recording/MidiFileWriter.h"
#include "recording/Note.h"
#include "recording/PlayedNotes.h"
#include "recording/ScoreTranscriber.h"
#include "recording/TranscriptionWriter.h"

namespace {

// A player's take of `count` notes at quarter = 96 with the timing of a hand: eighths and
// sixteenths over the strings, every sixth onset a two-note chord, every 40th a tremolo of a beat,
// every 100th a five-string glissando, every 30th pluck bent up a semitone.
PerformanceTake playedTake(int count) {
  PerformanceTake take;
  take.startedAt = "2026-12-25 06:00";
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % range);
  };
  const double sixteenth = 60.0 / 96 / 4;
  double at = 1.0;
  auto tick = [&](double seconds) { return static_cast<int>(seconds * take.ticksPerSecond) + next(3) - 1; };
  for (int n = 0; n < count; ++n) {
    const int xian = next(21);
    const int midi = sampleMidiNote(xian);
    if (n % 40 == 39) {
      take.add(TakeEvent::TremoloStart, tick(at), xian, midi);
      at += 4 * sixteenth;
      take.add(TakeEvent::TremoloEnd, tick(at), xian);
      continue;
    }
    if (n % 100 == 99 && xian <= 15) {
      for (int g = 0; g < 4; ++g, ++n)
        take.add(TakeEvent::Pluck, tick(at - (4 - g) * 0.04), xian + g, sampleMidiNote(xian + g));
      take.add(TakeEvent::Pluck, tick(at), xian + 4, sampleMidiNote(xian + 4));
    } else {
      take.add(TakeEvent::Pluck, tick(at), xian, midi);
      if (n % 30 == 29) take.add(TakeEvent::Glide, tick(at + 0.1), xian, 0, midi + 1.0f);
    }
    if (n % 6 == 5 && xian + 5 < 21) {
      take.add(TakeEvent::Pluck, tick(at + 0.01), xian + 5, sampleMidiNote(xian + 5));
      ++n;
    }
    at += (next(3) == 0 ? 1 : 2) * sixteenth;
  }
  take.endTick = tick(at + 1);
  return take;
}

void BM_Transcribe(benchmark::State& state) {
  const PerformanceTake take = playedTake(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(transcribe(take));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void BM_TranscriptionFile(benchmark::State& state) {
  const PerformanceTake take = playedTake(static_cast<int>(state.range(0)));
  engine::testing::TempDir dir("gz-transcription-bench");
  const std::string path = dir.path() + "/take.musicxml";
  for (auto _ : state) {
    if (saveTranscription(transcribe(take), path, "2026-12-25") != 0) state.SkipWithError("not written");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void BM_MidiFile(benchmark::State& state) {
  const PerformanceTake take = playedTake(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(midiFileBytes(playedNotes(take), 60.0 / 96, 4));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_Transcribe)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_TranscriptionFile)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_MidiFile)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
