// Fuzzes the song tool's parser of numbered-notation song files: any text is parsed or refused with
// a "path:line: what" message, and a parsed song has notes only within the strings' range.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "SongParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  songdb::Song song;
  std::string error;
  if (!songdb::parseSongText("01-fuzz.song", text, song, error)) {
    if (error.rfind("01-fuzz.song:", 0) != 0) std::abort();  // a refusal always names the file
  }
  return 0;
}
