// A song's difficulty by the rule that orders the song list (content/songs/README.md): pressed
// notes + fast notes + notes / 10. Plain C++.
#pragma once

#include <cstddef>
#include <vector>

struct DifficultyNote {
  int note = 0;    // chromatic note number (pitch class = note mod 12)
  float beat = 0;  // onset, beat units (8 a quarter)
  int tempo = 0;   // quarter notes per minute over the gap before this note
};

// Fast notes start less than 0.4 s after the group before them; a chord counts once. Notes of a
// tempo that is not positive add no time.
double songDifficulty(const std::vector<DifficultyNote>& notes);
