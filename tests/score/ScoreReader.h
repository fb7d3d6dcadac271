// Reads a saved score back for the score and recording tests: its measures and notes as plain
// values, the xmllint verdicts against the MusicXML 3.0 DTD and XSD, and the checks every score must pass.
#pragma once

#include <string>
#include <vector>

struct ReadNote {
  bool rest = false;
  bool chord = false;
  int duration = 0;
  std::string step;  // empty for a rest
  int alter = 0;
  int octave = 0;
  std::string type;
  bool dot = false;
  std::string accidental;
  std::string stem;
  bool voice = false;
  bool tieStart = false;  // <tie type="start"/>
  bool tieStop = false;
  bool tiedStart = false;  // <notations><tied type="start"/>
  bool tiedStop = false;
  std::string defaultX;  // attribute text, empty when absent
  std::string defaultY;
  int midi = 0;   // from step, alter and octave; 0 for a rest
  int onset = 0;  // divisions since the score began (a chord note at its group's onset)
  std::string pitchName() const { return step + std::to_string(alter) + "/" + std::to_string(octave); }
};

struct ReadMeasure {
  std::string number;
  std::string width;
  std::vector<std::string> children;  // element names in order
  std::vector<ReadNote> notes;
};

struct ReadScore {
  bool loaded = false;  // the file parsed and holds a part
  std::string text;     // the whole file
  int measureLength = 0;
  std::vector<ReadMeasure> measures;
  std::vector<ReadNote> allNotes() const;
  // The sounding notes (no rests), tied continuations merged into the note they continue.
  std::vector<ReadNote> sounding() const;
};

// Parses `path`; fails the current test (and returns an empty score) when it cannot.
ReadScore readScore(const std::string& path);

// Empty when `path` is valid against the DTD (dtd = true) or the XSD; else xmllint's complaint.
std::string xmllintErrors(const std::string& path, bool dtd);
// Empty when `path` is valid against both; else the complaints.
std::string validateScore(const std::string& path);

// Adds a test failure for every broken rule: DTD, XSD, measure lengths, ties, chords.
void expectSoundScore(const std::string& path, const ReadScore& score);
