// Cost of reading the song table from a large library (64 MiB): when the shipped file is unchanged
// (the working copy is trusted) and when it changed before every read (the whole file is copied).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "engine/testing/Harness.h"
#include "engine/testing/TempDir.h"
#include "songs/MySong.h"
#include "songs/SongScene_iPhone.h"

namespace {

constexpr int kLibraryMiB = 64;

// A library of 20 songs padded with a table of blobs to kLibraryMiB, searched before the resources.
struct LargeLibrary {
  LargeLibrary() {
    const std::string path = folder.file("zither.sqlite");
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE song (_id, song, name_cn, name_en, type); CREATE TABLE note (id, song, note, beat, "
                 "tempo, sound); CREATE TABLE padding (bytes); BEGIN;",
                 nullptr, nullptr, nullptr);
    for (int i = 1; i <= 20; ++i) {
      const std::string row =
          "INSERT INTO song VALUES (" + std::to_string(i) + "," + std::to_string(i) + ", '5bCP6LCD', 'Little', '')";
      sqlite3_exec(db, row.c_str(), nullptr, nullptr, nullptr);
    }
    for (int i = 0; i < kLibraryMiB; ++i) {
      sqlite3_exec(db, "INSERT INTO padding VALUES (randomblob(1048576))", nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::vector<std::string> paths = {folder.path()};
    for (const std::string& p : AppDelegate::resourceSearchPaths()) paths.push_back(p);
    harness = std::make_unique<engine::testing::Harness>(GZ_RESOURCES_DIR, paths);
  }
  void touchShippedFile() const { ::utimensat(AT_FDCWD, folder.file("zither.sqlite").c_str(), nullptr, 0); }

  engine::testing::TempDir folder{"gz-bench-library"};
  std::unique_ptr<engine::testing::Harness> harness;
};

void BM_ReadSongTable(benchmark::State& state) {
  LargeLibrary library;
  const bool changed = state.range(0) != 0;
  for (auto _ : state) {
    if (changed) library.touchShippedFile();
    std::vector<MySong*> songs = SongScene_iPhone::readSongTable();
    benchmark::DoNotOptimize(songs.data());
    for (MySong* song : songs) song->release();
    library.harness->clearLog();
  }
}
BENCHMARK(BM_ReadSongTable)->Name("readSongTable/unchanged")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSongTable)->Name("readSongTable/changed")->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
