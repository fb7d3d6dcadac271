// Records the instrument's own sound: a tap on the audio engine's mixed output, drained into a WAV
// file (16-bit PCM stereo at the engine's rate) by a writer thread of its own, or by pump() on the
// main thread (the page, whose main thread never waits for another). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "TapWriter.h"
#include "engine/AudioEngine.h"
#include "engine/AudioTap.h"

namespace host {

class MixRecorder {
 public:
  // 2^18 frames (5.5 s at 48 kHz, 2 MiB): how long the writer may stall (a slow disk) before
  // frames are dropped.
  static constexpr size_t kRingFrames = size_t{1} << 18;

  enum class Start { Recording, Silent, NoFile };

  // `audio` is not owned and must outlive the recorder. `drain` says who writes the file (the
  // writer's own thread, or pump()).
  explicit MixRecorder(engine::AudioEngine* audio, TapWriter::Drain drain = TapWriter::Drain::OwnThread)
      : audio_(audio), writer_(drain) {}
  MixRecorder(const MixRecorder&) = delete;
  MixRecorder& operator=(const MixRecorder&) = delete;
  ~MixRecorder() { discard(); }

  // Starts writing the mix to `wavPath`, replacing any recording not yet stopped. Silent (logged)
  // when the engine mixes nothing (no audio device): the file is made and stays empty. NoFile
  // (logged) when it cannot be created: nothing is recording.
  Start start(const std::string& wavPath);
  // Ends the recording and completes the file; logs its length and any frames dropped. Cut when a
  // write failed on the way (what was written is kept, header true); Failed (logged, no file left)
  // when nothing usable could be written or nothing was recording.
  RecordingEnd stop();
  // Ends the recording and removes its file.
  void discard();
  // Writes what the mix has brought so far, when the file is written by pump(); at least every 1 s.
  void pump() { writer_.drain(); }

  bool isStarted() const { return writer_.isOpen(); }
  // The errno of a failed write in the running (else the last) recording, after which it records
  // nothing more, or of a start that gave NoFile; 0 when none failed.
  int writeError() const { return writer_.writeError(); }
  // Frames the ring could not take: in the running recording so far, else in the last one.
  uint64_t droppedFrames() const { return tap_ ? tap_->droppedFrames() : lastDropped_; }

 private:
  void detach();

  engine::AudioEngine* audio_;
  std::unique_ptr<engine::AudioTap> tap_;  // attached to the engine while recording
  TapWriter writer_;
  uint64_t lastDropped_ = 0;
};

}  // namespace host
