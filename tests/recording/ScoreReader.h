// Reads a saved MusicXML score back as measures of notes (pitch as a MIDI number, duration, chord,
// ties, dot), works out each note's onset, and validates the file against the MusicXML 3.0 DTD and XSD.
#pragma once

#include <string>
#include <vector>

struct ScoreNote {
  bool rest = false;
  bool chord = false;  // carries <chord/>: sounds with the note before it
  int midi = 0;        // from step, alter and octave; 0 for a rest
  int duration = 0;
  std::string type;
  bool dot = false;
  bool tieStart = false, tieStop = false;      // <tie type=...> (sound)
  bool tiedStart = false, tiedStop = false;    // <notations><tied type=...> (notation)
  int onset = 0;       // divisions since the score began
};

struct ScoreMeasure {
  std::string width;  // the width attribute, empty when absent
  std::vector<ScoreNote> notes;
};

struct Score {
  bool loaded = false;
  std::vector<ScoreMeasure> measures;
  // Every note and rest in order, with onsets.
  std::vector<ScoreNote> all() const;
  // The sounding notes (no rests), tied continuations merged into the note they continue.
  std::vector<ScoreNote> sounding() const;
};

Score readScore(const std::string& path);

// Empty when the file validates against both the DTD and the XSD; otherwise xmllint's complaint.
std::string validateScore(const std::string& path);
