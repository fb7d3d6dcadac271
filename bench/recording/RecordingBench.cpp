// Cost of the hand-over by recording length: ordering alone, and the whole step (sort, group, write
// the score, save it) for a played performance and for plucks under one long tremolo.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/testing/Harness.h"
#include "recording/MusicScoreManager.h"
#include "recording/Note.h"
#include "recording/RecordFinishedLayer.h"

namespace {

// A headless engine for the layer and the writable directory; log lines are formatted and dropped.
struct Engine {
  Engine() {
    engine::setLogSink([](const std::string&, const std::string&) {}, false);
  }
  ~Engine() { engine::setLogSink(nullptr); }
  engine::testing::Harness harness;
};

// A player's recording of `count` notes: a pluck every 20..108 ticks over the strings, every eighth
// one with a second string at once, every fiftieth a tremolo (appended when it ends, as recorded).
void playedNotes(NoteList& list, int count) {
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % range);
  };
  int tick = 0;
  for (int n = 0; n < count; ++n) {
    const int string = next(21);
    if (n % 50 == 49) {
      const int length = 600 + next(1400);
      list.pushBack(new Note(tick - length > 0 ? tick - length : 0, length, tick, string, 255, 50));
    } else {
      list.pushBack(new Note(tick, 100, tick + 100, string, 255, 38 + string));
    }
    list.items().back()->release();  // the list keeps the only reference
    if (n % 8 != 0) tick += 20 + next(88);
  }
}

// Every pluck under one tremolo held from the first to the last of them.
void underOneTremolo(NoteList& list, int count) {
  for (int n = 0; n + 1 < count; ++n) {
    list.pushBack(new Note(64 * n, 100, 64 * n + 100, n % 20, 255, 40));
    list.items().back()->release();
  }
  list.pushBack(new Note(0, 64 * count, 64 * count, 20, 255, 86));
  list.items().back()->release();
}

void BM_SortNotes(benchmark::State& state) {
  Engine running;
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    NoteList list;
    playedNotes(list, count);
    RecordFinishedLayer layer;
    layer.noteList = &list;
    state.ResumeTiming();
    layer.sortNotes();
    state.PauseTiming();
    list.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetComplexityN(count);
}

template <void (*Notes)(NoteList&, int)>
void BM_HandOver(benchmark::State& state) {
  Engine running;
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    NoteList list;
    Notes(list, count);
    MusicScoreManager::getInstance()->createScore(60, TIME_2_4);
    state.ResumeTiming();
    benchmark::DoNotOptimize(RecordFinishedLayer::create(static_cast<float>(count) / 4, &list));
    state.PauseTiming();
    engine::AutoreleasePool::getInstance()->clear();
    list.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetComplexityN(count);
}

}  // namespace

BENCHMARK(BM_SortNotes)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_TEMPLATE(BM_HandOver, playedNotes)
    ->Name("BM_HandOver/played")
    ->Arg(100)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK_TEMPLATE(BM_HandOver, underOneTremolo)
    ->Name("BM_HandOver/underOneTremolo")
    ->Arg(100)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

BENCHMARK_MAIN();
