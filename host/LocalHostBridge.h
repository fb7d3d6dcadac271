// The local host both programs share: toasts drawn over the scenes, recording of the instrument's
// sound (or the microphone) to "<base>.wav", a local publishing step, a notice instead of the video page.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CaptureDevice.h"
#include "LocalPublisher.h"
#include "MicrophoneRecorder.h"
#include "MixRecorder.h"
#include "Platform/HostBridge.h"
#include "RecordSource.h"

namespace host {

// What the host says in its program's own words: the notice instead of the video page and help page
// 1's lines. Each program gives its own; the host's are plain and name no program.
struct HostWords {
  std::string videoNotice = "暂不提供视频课程";
  std::vector<std::string> helpLines;  // empty: the app's own lines
  bool videoNew = true;                // the 视频 entry's NEW badge (the page has nothing new behind it)
};

class LocalHostBridge : public HostBridge {
 public:
  using ToastFunction = std::function<void(const std::string& text)>;

  // `toast` shows a notice (the overlay in the program, a recorder in tests). Paths from the app
  // are kept inside the engine's writable directory. Main thread only.
  // `mixDrain` says who writes the mix's WAV: a thread of its own, or pump() (the page).
  // `microphone` is the program's capture device, owned from here on; null: there is none.
  explicit LocalHostBridge(ToastFunction toast, RecordSource source = RecordSource::Mix,
                           TapWriter::Drain mixDrain = TapWriter::Drain::OwnThread,
                           std::unique_ptr<CaptureDevice> microphone = nullptr);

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
  bool stopPlayRecord() override;                       // the local host never plays recordings back: nothing to stop
  bool clearRecordFile() override;                      // ends any recording and deletes the last recording's file
  std::string recordingsFolder() const override;        // "recordings/" of the writable directory
  std::vector<std::string> helpLines() const override;  // the words' help lines
  bool marksVideoNew() const override { return words_.videoNew; }
  void setWords(HostWords words) { words_ = std::move(words); }

  // What a program that ended before it could finish left behind (killed, the X server gone, power
  // lost, a hung disk at quit): publishes cut short are finished (mendUnfinishedPublishes); a
  // recording file has its sizes mended to cover the sound it holds and is published, with the
  // score, transcription and MIDI file made again from its take's journal ("<base>.take") when
  // there is one; a recording shorter than kShortestKeptSeconds is dropped; what earlier builds left
  // unpublished is adopted (adoptStrandedRecordings). The player is told by one toast and the log. Call once at start,
  // before any recording.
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

  static const char* const kNoMicrophoneNotice;       // toasted when recording starts without a microphone
  static const char* const kNotSavedNotice;           // toasted when the WAV cannot be written
  static const char* const kNoSoundNotice;            // toasted when the mix is recorded without an audio device
  static const char* const kUnfinishedKeptNotice;     // followed by the folder the unfinished recording went to
  static const char* const kUnfinishedPublishNotice;  // followed by the folder of a publish finished at start
  static const char* const kStrandedAdoptedNotice;    // followed by the folder stranded scores were moved into

 private:
  ToastFunction toast_;
  HostWords words_;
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
// the WAV's largest size for EOVERFLOW, the microphone's memory full for ENOBUFS, else the folder
// and errno's words.
std::string writeFailureWords(int error, const std::string& path);

// The key and timbre the instrument plays in now, from the shared performance state, for the
// publish manifest; a value out of range gives empty text (unknown).
PublishInfo sharedStatePublishInfo();

// What a program gives its host: its own words, its microphone, what a recording takes by default
// and who writes the mix's WAV.
struct LocalHostSetup {
  HostWords words;
  std::unique_ptr<CaptureDevice> microphone;  // null: the program has none
  RecordSource source = RecordSource::Mix;
  TapWriter::Drain mixDrain = TapWriter::Drain::OwnThread;
};

// Makes the host `setup` describes, whose toasts are drawn by the overlay above the running scene
// and whose manifests name the current key and timbre, sets it as the app's host bridge, pumps it
// every 0.25 s, and returns it (it lives for the rest of the process).
LocalHostBridge* installLocalHost(LocalHostSetup setup);

}  // namespace host
