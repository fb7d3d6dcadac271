// The take being recorded, kept on disk as it grows ("<base>.take" beside the host's "<base>.wav"),
// so that a recording whose program died without a word (SIGKILL, the X server gone) still gets its
// score, transcription and MIDI file at the next start. Process-wide singleton; main thread only.
#pragma once

#include <string>
#include <vector>

#include "recording/MusicScoreManager.h"
#include "recording/PerformanceTake.h"

class TakeJournal {
 public:
  static TakeJournal* getInstance();

  // The recorder's take: named by PerformanceTake::clear() (the recorder clears it at each start),
  // forgotten when it is destroyed. Not owned.
  void follow(const PerformanceTake* take);
  void forget(const PerformanceTake* take);

  // Starts keeping the followed take in `path` (created afresh, 0600): its facts at once (tempo and
  // time of the score created last, key, song, start), its events as flush() finds them. Replaces
  // a journal still open. False (logged) when there is no take or the file cannot be made; the
  // recording goes on without one.
  bool open(const std::string& path);
  // Opens the journal of a recovered take again, so that its hand-over notes its score there (a
  // kill during that one leaves nothing a later start cannot remove); no events are added to it.
  // False (logged) when it cannot be opened.
  bool reopen(const std::string& path);
  // Appends the events added since the last flush; with `sync` pushes them to the disk as well.
  void flush(bool sync);
  // The recording stopped: the last events and its end tick are written and synced.
  void finish();
  // The hand-over saves the take's score at `scorePath`: a start that finds the journal removes
  // what that save left, since it makes the score again.
  void noteScore(const std::string& scorePath);
  // Lets the file go (the publish removes it); discard() removes it too.
  void close();
  void discard();

  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }  // of the open journal, else ""

  TakeJournal(const TakeJournal&) = delete;
  TakeJournal& operator=(const TakeJournal&) = delete;

 private:
  TakeJournal() = default;
  void append(const std::string& text);  // to pending_, written by the next flush

  const PerformanceTake* take_ = nullptr;
  int fd_ = -1;
  std::string path_;
  size_t written_ = 0;   // events of the take already in the file
  std::string pending_;  // lines not yet written
  bool writeFailed_ = false;
  bool appendsEvents_ = false;  // open() for the take being recorded, not reopen()
};

// The journal's path for the host's recording file "<base>.wav": "<base>.take".
std::string takeJournalPathFor(const std::string& wavPath);

// A take read back from its journal.
struct RecoveredTake {
  PerformanceTake take;
  int tempo = 60;
  TimeSig timeSig = TIME_2_4;
  bool finished = false;  // the recording had stopped (its end tick is known)
  // Where hand-overs of the take saved (or were saving) its score: the stop's, and any of an
  // earlier start that was itself cut short.
  std::vector<std::string> scorePaths;
};

// Reads a journal; a line cut short at the end (the program killed while writing it) is left out.
// False, with `error` saying why, when `path` is no take journal.
bool readTakeJournal(const std::string& path, RecoveredTake* recovered, std::string* error);

// Hands a recovered take over as a stop would, `seconds` long (the sound kept of it; the end tick
// covers at least every event): its tremolos still sounding end there, the recorder's notes are
// made from its events, and RecordFinishedLayer saves the score, transcription and MIDI file and
// calls the host's publishing page.
void handOverRecoveredTake(RecoveredTake* recovered, float seconds);
