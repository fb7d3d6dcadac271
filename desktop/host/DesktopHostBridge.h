// The host of the desktop program: toasts drawn over the scenes, recording of the instrument's sound
// (or the microphone) to "<base>.wav", a local publishing step, a notice instead of the video page.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "LocalPublisher.h"
#include "MicrophoneRecorder.h"
#include "MixRecorder.h"
#include "Platform/HostBridge.h"
#include "RecordSource.h"

namespace desktop {

// What the host says in its program's own words: the notice instead of the video page and help page
// 1's lines. The desktop's by default; the page gives its own.
struct HostWords {
  std::string videoNotice;
  std::vector<std::string> helpLines;  // empty: the desktop's, naming recordingsFolder()
  bool videoNew = true;                // the 视频 entry's NEW badge (the page has nothing new behind it)
};

class DesktopHostBridge : public HostBridge {
 public:
  using ToastFunction = std::function<void(const std::string& text)>;

  // `toast` shows a notice (the overlay in the program, a recorder in tests). Paths from the app
  // are kept inside the engine's writable directory. Main thread only.
  // `mixDrain` says who writes the mix's WAV: a thread of its own, or pump() (the page).
  explicit DesktopHostBridge(ToastFunction toast, RecordSource source = RecordSource::Mix,
                             TapWriter::Drain mixDrain = TapWriter::Drain::OwnThread);

  bool showToast(const std::string& text) override;
  // Moves the files into "recordings/<date-time>/" and toasts where they went (or what was missing).
  bool transToPFPublish(const std::string& audioPath, const std::string& scorePath, int64_t seconds) override;
  bool transToVideo() override;  // a toast (the words' videoNotice): no video lessons here
  bool prepareRecord() override;
  // Records the chosen source to basePath + ".wav". When that source cannot record (no microphone;
  // for the mix, no audio device) the user gets a toast, the app onRecordFailed, and stopRecord still
  // writes an empty WAV; a WAV that cannot be created is reported the same way. A base outside the
  // writable directory is refused (onRecordFailed).
  bool startRecord(const std::string& basePath) override;
  // Writes the WAV; a toast and onRecordFailed when it cannot be written. A recording cut short by a
  // failed write (a full disk) keeps what was written, and its toasts say so, naming the folder.
  bool stopRecord() override;
  bool stopPlayRecord() override;                 // the desktop host never plays recordings back: nothing to stop
  bool clearRecordFile() override;                // ends any recording and deletes the last recording's file
  std::string recordingsFolder() const override;  // "recordings/" of the writable directory
  // The words' help lines; the desktop's: its --help, the recordings folder, adding a song.
  std::vector<std::string> helpLines() const override;
  bool marksVideoNew() const override { return words_.videoNew; }
  void setWords(HostWords words) { words_ = std::move(words); }

  // What a program that ended before it could finish left behind (killed, the X server gone, power
  // lost, a hung disk at quit): publishes cut short are finished (mendUnfinishedPublishes); a
  // recording file has its sizes mended to cover the sound it holds and is published, with the
  // score, transcription and MIDI file made again from its take's journal ("<base>.take") when
  // there is one; a recording shorter than kShortestKeptSeconds is dropped. The player is told by
  // one toast and the log. Call once at start, before any recording.
  void keepUnfinishedRecording(const std::string& wavPath);
  static constexpr double kShortestKeptSeconds = 0.5;
  // The WAV being written, or "" when no recording runs.
  std::string recordingPath() const;

  void setPublishInfoProvider(PublishInfoProvider provider) { publishInfo_ = std::move(provider); }
  // Told the folder (ending in '/') of each recording the app hands over and publishes.
  using PublishedFunction = std::function<void(const std::string& folder)>;
  void setPublishedListener(PublishedFunction listener) { published_ = std::move(listener); }
  // Told every notice as it is shown (the page repeats them where its own overlay would hide them).
  void setToastListener(ToastFunction listener) { toastListener_ = std::move(listener); }
  // Moves captured audio out of the microphone's queue (and the mix into its file when pump() writes
  // it), and asks the app to stop a recording whose file cannot grow (HostCallbacks::onRecordHalted,
  // once); the program calls it every 0.25 s.
  void pump();
  const MicrophoneRecorder& recorder() const { return recorder_; }
  const MixRecorder& mixRecorder() const { return mix_; }
  RecordSource recordSource() const { return source_; }
  // What the next recording takes; a running recording goes on with the source it began with.
  void setRecordSource(RecordSource source);

  static const char* const kVideoNotice;              // the desktop's
  static const char* const kNoMicrophoneNotice;       // toasted when recording starts without a microphone
  static const char* const kNotSavedNotice;           // toasted when the WAV cannot be written
  static const char* const kNoSoundNotice;            // toasted when the mix is recorded without an audio device
  static const char* const kUnfinishedKeptNotice;     // followed by the folder the unfinished recording went to
  static const char* const kUnfinishedPublishNotice;  // followed by the folder of a publish finished at start

 private:
  ToastFunction toast_;
  HostWords words_{kVideoNotice, {}};
  PublishInfoProvider publishInfo_;
  PublishedFunction published_;
  ToastFunction toastListener_;
  RecordSource source_;
  RecordSource recording_;  // the source of the running (else the last) recording
  MicrophoneRecorder recorder_;
  MixRecorder mix_;
  std::string lastWavPath_;     // the file the last startRecord named; "" before any
  std::string cutShortNotice_;  // why the last recording stopped early, for its publish notice
  bool haltPosted_ = false;     // the app was asked to stop the running recording
  int pumps_ = 0;
  // While keepUnfinishedRecording hands a recovered take over, and what its publish did.
  bool recovering_ = false;
  PublishResult recovered_;
};

// The words for a write to `path` that failed with `error`: "磁盘已满（<folder>/）" for a full disk,
// else the folder and errno's words.
std::string writeFailureWords(int error, const std::string& path);

// The key and timbre the instrument plays in now, from the shared performance state, for the
// publish manifest; a value out of range gives empty text (unknown).
PublishInfo sharedStatePublishInfo();

// Makes a desktop host recording `source`, whose toasts are drawn by the overlay above the running scene and whose
// manifests name the current key and timbre, sets it as the app's host bridge and returns it (it
// lives for the rest of the process).
DesktopHostBridge* installDesktopHost(RecordSource source = RecordSource::Mix,
                                      TapWriter::Drain mixDrain = TapWriter::Drain::OwnThread);

}  // namespace desktop
