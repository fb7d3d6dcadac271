// One song as read from a numbered-notation file: titles, type and its notes with onsets in beat units.
// A beat unit is an eighth of a quarter-note beat, the unit the song database stores in `note.beat`.
#pragma once

#include <string>
#include <vector>

namespace songdb {

constexpr int kUnitsPerQuarter = 8;  // beat units in one quarter note (one beat)
constexpr int kLowestNote = 1;       // note 1 is the lowest D (MIDI 38)
constexpr int kHighestNote = 50;     // the top string pressed one semitone
constexpr int kMidiOfNoteZero = 37;  // MIDI = note + 37

struct SongNote {
  int note = 0;    // chromatic note number, 1..50
  int onset = 0;   // beat units from the start of the song
  int length = 0;  // sounding length in beat units, ties included
  int tempo = 0;   // quarter notes per minute of the gap from the previous note to this one
  int line = 0;    // source line, for messages
};

// One bar as written: where it starts and the meter it fills (beats of `unit`: 3 and 4 for 3/4).
struct SongBar {
  int onset = 0;  // beat units from the start of the song
  int beats = 0;
  int unit = 0;
};

struct Song {
  std::string path;                  // the file it came from
  int number = 0;                    // song key and list position, from the file name
  std::vector<std::string> titleCn;  // one or two lines of the Chinese title (UTF-8)
  std::vector<std::string> titleEn;  // one or two lines of the English title
  std::string type;                  // free text kept with the song
  std::string origin;                // where the tune comes from, as the song list shows it (江苏民歌)
  int bars = 0;                      // complete bars in the melody
  std::vector<SongBar> barList;      // every complete bar, in order
  int tonic = 0;                     // note number of the unmarked degree 1 (key 1=D: 25, D4)
  std::vector<SongNote> notes;       // in onset order; notes of a chord in written order
};

// Joins title lines with the two-character "/n" separator the song list splits on.
std::string joinTitleLines(const std::vector<std::string>& lines);

}  // namespace songdb
