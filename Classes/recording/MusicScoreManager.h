// Builds the MusicXML 3.0 partwise score of a recording measure by measure (TinyXML-2) and saves it.
// Process-wide singleton; main thread only. Durations are divisions (256 per quarter note).
#pragma once

#include <memory>
#include <random>
#include <string>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

enum TimeSig { TIME_2_4 = 0, TIME_3_4 = 1, TIME_4_4 = 2, TIME_6_8 = 3 };

class MusicScoreManager {
 public:
  // saveScore results besides 0.
  static constexpr int kNoScore = 19;       // no createScore yet
  static constexpr int kNoDeclaration = 2;  // the XML declaration could not be made
  static constexpr int kCannotOpen = 4;     // TinyXML-2's "file could not be opened"
  static constexpr int kWriteFailed = 20;   // writing or closing failed; the file was removed

  static MusicScoreManager* getInstance();

  // Starts a new document (the previous one is dropped) at `tempo` quarter notes per minute.
  void createScore(int tempo, TimeSig sig);
  // Appends a rest, a note (MIDI pitch) or a chord of `count` pitches sharing one duration.
  void addRest(int duration);
  void addNote(int pitch, int duration);
  void addMultiNote(const int* pitches, int count, int duration);
  // Completes the document and writes it to `path`: 0 on success, otherwise an error code
  // (the partial file is removed).
  int saveScore(const std::string& path);
  // Opens the next measure (used internally; public as the writer's steps are).
  void nextMeasure();
  // Of the score created last (0 and TIME_2_4 before any).
  int getTempo() const { return tempo; }
  TimeSig getTimeSig() const { return timeSig; }
  // Divisions written since the score began (what the writer drops below 32 is not counted);
  // 0 before the first createScore.
  int position() const { return document ? (measureNumber - 1) * measureLength + measurePosition : 0; }

  MusicScoreManager(const MusicScoreManager&) = delete;
  MusicScoreManager& operator=(const MusicScoreManager&) = delete;
  ~MusicScoreManager();

 private:
  static constexpr int kStaffSteps = 84;  // staff steps 0..83: MIDI notes 12..127

  // One written piece of a duration and what is left for the tied (or following) pieces.
  struct Piece {
    int length;
    int remainder;
  };
  // One pitch as written: letter, alteration (-1, 0, 1), octave, staff step.
  struct Spelling {
    int step;
    int alter;
    int octave;
    int staffStep;
  };

  MusicScoreManager();
  Piece splitDuration(int duration) const;
  Spelling spell(int pitch) const;
  // Moves `pitch` by whole octaves into 12..127 (logged when it moves).
  static int pitchInRange(int pitch);
  const char* accidentalFor(const Spelling& s);
  tinyxml2::XMLElement* child(tinyxml2::XMLElement* parent, const char* name, const char* text = nullptr);
  // Appends `pieceLength` to the open measure and closes it when full (width set for rests).
  void advance(int pieceLength, bool widthOnClose);
  // Writes one note or chord, piece by piece, tied over barlines and past a whole note.
  void writeNotes(const int* pitches, int count, int duration, bool chord);
  // A system-layout under `parent` holding the system margins (left 22, right 0).
  tinyxml2::XMLElement* writeSystemLayout(tinyxml2::XMLElement* parent);
  void writeFirstMeasureHeader();
  tinyxml2::XMLElement* buildRoot();
  int writeFile(const std::string& path);

  std::unique_ptr<tinyxml2::XMLDocument> document;  // none before the first createScore
  int tempo = 0;                                    // quarter notes per minute
  TimeSig timeSig = TIME_2_4;
  int measureLength = 0;                           // divisions per measure
  int measureNumber = 0;                           // number of the open measure, from 1
  int measurePosition = 0;                         // divisions filled in the open measure
  tinyxml2::XMLElement* partElement = nullptr;     // owned by `document`; collects closed measures
  tinyxml2::XMLElement* measureElement = nullptr;  // owned by `document`; the open measure
  int cursorX = 0;                                 // default-x of the next note, in tenths
  bool preferSharps = false;                       // black keys as sharps (else flats), per score
  bool sharpShown[kStaffSteps] = {};               // per staff step: a sharp printed in this measure
  bool flatShown[kStaffSteps] = {};                // per staff step: a flat printed in this measure
  bool tiePending = false;                         // the next written piece ends a tie
  std::mt19937 random;                             // the spelling bit of each score
};
