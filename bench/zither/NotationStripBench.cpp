// Cost of a lesson's strip at its start: laying out the longest shipped song's numbered notation
// (plain C++), and building the strip's nodes for it on the null renderer (labels, lines, dots).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/AppShared.h"
#include "engine/Director.h"
#include "engine/testing/Harness.h"
#include "songs/SongBook.h"
#include "songs/SongScene_iPhone.h"
#include "zither/NotationStrip.h"

namespace {

constexpr int kLongestSong = 12;  // 凤阳花鼓: 169 notes

struct ShippedSong {
  ShippedSong() {
    SongScene_iPhone::LoadDataFromDatabase(kLongestSong);
    song.tonic = teachingTonic;
    song.bars = teachingBars;
    for (size_t k = 0; k < songNotes->size(); ++k) {
      const SongBook* note = songNotes->atAs<SongBook>(k);
      song.notes.push_back(
          NotationNote{note->note, static_cast<int>(std::lround(note->beat)), note->noteSound, !note->isOpenNote()});
    }
  }
  engine::testing::Harness harness{GZ_RESOURCES_DIR, AppDelegate::resourceSearchPaths()};
  NotationSong song;
};

void BM_LayoutNotation(benchmark::State& state) {
  ShippedSong shipped;
  for (auto _ : state) {
    NotationLayout layout = layoutNotation(shipped.song);
    benchmark::DoNotOptimize(layout.glyphs.data());
  }
  state.counters["notes"] = static_cast<double>(shipped.song.notes.size());
}
BENCHMARK(BM_LayoutNotation)->Name("layoutNotation/longest song")->Unit(benchmark::kMicrosecond);

void BM_BuildStrip(benchmark::State& state) {
  ShippedSong shipped;
  for (auto _ : state) {
    NotationStrip* strip = NotationStrip::create(shipped.song, 100, true, 930, NotationStrip::Choices{});
    benchmark::DoNotOptimize(strip);
    shipped.harness.step(0);  // the autorelease pool lets it go
  }
}
BENCHMARK(BM_BuildStrip)->Name("NotationStrip::create/longest song")->Unit(benchmark::kMillisecond);

}  // namespace
