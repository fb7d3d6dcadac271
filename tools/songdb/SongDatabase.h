// Writes the song database "zither.sqlite": table `song` (one row per song, titles as the list
// reads them) and table `note` (one row per note, onsets in eighths of a beat).
#pragma once

#include <string>
#include <vector>

#include "Song.h"

namespace songdb {

// Builds the whole database in a new "<path>.tmp-XXXXXX" in one transaction, then renames it over `path`,
// so `path` is either the previous file or a complete new one. Returns false with `error` set.
bool writeSongDatabase(const std::vector<Song>& songs, const std::string& path, std::string& error);

}  // namespace songdb
