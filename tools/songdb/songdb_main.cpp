// songdb: reads every song file given and writes the song database.
// Usage: songdb -o <zither.sqlite> <song file>...; any bad file stops it before anything is written.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "SongDatabase.h"
#include "SongParser.h"

int main(int argc, char** argv) {
  std::string output;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-o" && i + 1 < argc)
      output = argv[++i];
    else
      inputs.push_back(arg);
  }
  if (output.empty() || inputs.empty()) {
    std::fprintf(stderr, "usage: songdb -o <zither.sqlite> <song file>...\n");
    return 2;
  }

  std::vector<songdb::Song> songs;
  std::set<int> numbers;
  bool ok = true;
  for (const std::string& path : inputs) {
    songdb::Song song;
    std::string error;
    if (!songdb::parseSongFile(path, song, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      ok = false;
    } else if (!numbers.insert(song.number).second) {
      std::fprintf(stderr, "%s:1: song number %d is used by another file\n", path.c_str(), song.number);
      ok = false;
    } else {
      songs.push_back(std::move(song));
    }
  }
  if (!ok) {
    std::fprintf(stderr, "songdb: %s not written\n", output.c_str());
    return 1;
  }

  std::string error;
  if (!songdb::writeSongDatabase(songs, output, error)) {
    std::fprintf(stderr, "songdb: %s\n", error.c_str());
    return 1;
  }
  size_t notes = 0;
  for (const songdb::Song& song : songs) notes += song.notes.size();
  std::printf("songdb: %zu songs, %zu notes -> %s\n", songs.size(), notes, output.c_str());
  return 0;
}
