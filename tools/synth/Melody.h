// Melody files of content/melodies/: a small text format in numbered notation (see the README there)
// read into timed note events for the performer. Errors name "file:line: what is wrong".
#pragma once
#include <string>
#include <vector>

namespace synth {

struct MelodyNote {
  double beat = 0;   // onset, in beats from the start of the piece
  double beats = 1;  // written length
  int midi = 62;
  double level = 1.0;    // voice level
  bool tremolo = false;  // rapid re-plucks for the written length
  int chordIndex = 0;    // position within its chord, low to high (rolled when > 0)
};

struct Melody {
  std::string title;
  double tempo = 72;   // beats per minute
  int meter = 4;       // beats per bar
  int tonicMidi = 62;  // degree 1 of the middle octave (key D: D4)
  std::string timbre = "zheng_forte";
  bool loop = false;  // true: the file loops seamlessly; false: one shot with a ringing tail
  int repeat = 1;     // times the written music is played in one file
  double totalBeats = 0;
  std::vector<MelodyNote> notes;
};

// Parses `text`; `fileName` prefixes error messages. Returns false with `error` set on bad input.
bool parseMelody(const std::string& text, const std::string& fileName, Melody& out, std::string& error);

}  // namespace synth
