// Reads a transcription's MusicXML back as a musician's list: sounding notes (ties merged) with
// pitch, onset and length in quarters from bar 1's downbeat, grace notes, marks, accidentals, key,
// meter, pickup, tempo and its changes, staves and header.
#pragma once

#include <string>
#include <vector>

struct HeardNote {
  int midi = 0;
  double onset = 0;     // quarters from the first downbeat (bar 1); a pickup is before 0
  double duration = 0;  // quarters, tied pieces summed
  int staff = 1;
  bool tremolo = false;
  bool harmonic = false;
  bool slideIn = false;    // the end of a slide from a grace note
  std::string accidental;  // of its first piece
};

struct HeardGrace {
  int midi = 0;
  double before = 0;  // onset in quarters of the note it leads into
  bool slideOut = false;
};

struct HeardScore {
  bool loaded = false;
  std::string title, software;
  int fifths = 99, beats = 0, beatType = 0, tempo = 0, staves = 0;
  bool tempoDotted = false;  // the metronome counts dotted quarters
  double pickup = 0;         // quarters in the implicit measure before bar 1
  struct Mark {
    int measure;  // its number as written
    std::string words;
    int perMinute;  // 0 when none
  };
  std::vector<Mark> tempoMarks;     // the directions after the opening metronome mark
  std::vector<double> rests;        // onsets (quarters from bar 1) of the rests, merged where they follow each other
  std::vector<std::string> clefs;   // "G2", "F4"
  std::vector<HeardNote> notes;     // sorted by onset, then pitch
  std::vector<HeardGrace> graces;   // in file order
  std::vector<std::string> faults;  // measures whose voices do not fill them, ties that end nowhere
  int wholeBarRests = 0;
  int beamedNotes = 0;     // notes carrying a first-level beam
  int tupletBrackets = 0;  // tuplet starts
};

HeardScore readTranscription(const std::string& path);
// The midi note of a written pitch.
int midiOf(const std::string& step, int alter, int octave);
