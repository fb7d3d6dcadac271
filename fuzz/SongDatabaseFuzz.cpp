// Fuzzes the song database reader with mutated database files: the resource is replaced by the input,
// the song list and three songs' notes are read through the working copy, and nothing but log lines
// may come of a damaged file.
#include <cstdint>
#include <fstream>
#include <string>

#include "app/AppShared.h"
#include "app/RefArray.h"
#include "engine/FileUtils.h"
#include "engine/testing/Harness.h"
#include "songs/MySong.h"
#include "songs/SongScene_iPhone.h"

namespace {
engine::testing::Harness* gHarness = nullptr;  // lives for the process
std::string gResources;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gHarness = new engine::testing::Harness();
  gResources = gHarness->writablePath() + "resources/";
  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->createDirectory(gResources);
  files->setResourceRoot(gResources);
  files->setSearchPaths({""});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(gResources + "zither.sqlite", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  engine::FileUtils::getInstance()->purgeCachedEntries();
  for (MySong* song : SongScene_iPhone::readSongTable()) song->release();
  for (int song = 0; song <= 2; ++song) SongScene_iPhone::LoadDataFromDatabase(song);
  songNotes->clear();
  gHarness->step(0);  // drains the autorelease pool, as the end of a frame does
  gHarness->clearLog();
  return 0;
}
