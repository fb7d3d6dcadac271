// Reads one song file in our numbered-notation format (content/songs/README.md) into a Song,
// checking every symbol, the note range and every bar against the meter.
#pragma once

#include <string>

#include "Song.h"

namespace songdb {

// Parses the file at `path`. On failure returns false and sets `error` to "path:line: what is wrong".
bool parseSongFile(const std::string& path, Song& song, std::string& error);

// Same, for text already read; `path` names the file in messages and gives the song number.
bool parseSongText(const std::string& path, const std::string& text, Song& song, std::string& error);

}  // namespace songdb
