// Helpers shared by the parser and the database writer.
// Title lines are joined with the literal "/n" the song list splits titles on.
#include "Song.h"

namespace songdb {

std::string joinTitleLines(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += "/n";
    out += lines[i];
  }
  return out;
}

}  // namespace songdb
