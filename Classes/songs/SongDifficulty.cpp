// Counting pressed and fast notes along the song's own timing.
#include "songs/SongDifficulty.h"

namespace {

constexpr double kFastSeconds = 0.4;
constexpr double kUnitsPerQuarter = 8;

bool isOpenClass(int note) {
  const int c = ((note % 12) + 12) % 12;
  return c == 1 || c == 3 || c == 5 || c == 8 || c == 10;
}

}  // namespace

double songDifficulty(const std::vector<DifficultyNote>& notes) {
  int pressed = 0, fast = 0;
  double time = 0, lastOnset = -1;
  for (size_t i = 0; i < notes.size(); ++i) {
    if (!isOpenClass(notes[i].note)) ++pressed;
    if (i > 0 && notes[i].tempo > 0)
      time += (notes[i].beat - notes[i - 1].beat) * 60.0 / notes[i].tempo / kUnitsPerQuarter;
    if (i > 0 && time == lastOnset) continue;  // a chord's other notes
    if (lastOnset >= 0 && time - lastOnset < kFastSeconds - 1e-6) ++fast;
    lastOnset = time;
  }
  return pressed + fast + static_cast<double>(notes.size()) / 10.0;
}
