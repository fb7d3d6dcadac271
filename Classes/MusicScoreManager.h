// Builds the MusicXML 3.0 partwise score of a recording measure by measure (TinyXML-2) and saves it.
// Process-wide singleton; main thread only. Durations are divisions (256 per quarter note).
#pragma once

#include <memory>
#include <string>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

enum TimeSig { TIME_2_4 = 0, TIME_3_4 = 1, TIME_4_4 = 2, TIME_6_8 = 3 };

class MusicScoreManager {
 public:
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

  MusicScoreManager(const MusicScoreManager&) = delete;
  MusicScoreManager& operator=(const MusicScoreManager&) = delete;
  ~MusicScoreManager();

 private:
  MusicScoreManager();
  // Implementation state lives in the source file.
  struct State;
  std::unique_ptr<State> state_;
};
