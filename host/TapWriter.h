// Drains an engine AudioTap into a WAV file (16-bit PCM stereo) on a writer thread of its own (or
// from drain() calls), so that the audio thread only copies into the tap's ring; the header's sizes
// are kept true as it goes.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "WavFile.h"
#include "engine/AudioTap.h"

namespace host {

class TapWriter {
 public:
  static constexpr size_t kBlockFrames = 4096;  // frames moved per file write
  static constexpr int kNapMs = 10;             // the writer's sleep when the ring is empty
  static constexpr int kHeaderSeconds = 2;      // of sound between rewrites of the header's sizes
  static constexpr uint64_t kFrameBytes = 4;    // 16-bit stereo

  // Who writes the file: a thread of its own, or the caller of drain(). The page drains on its main
  // thread: a thread's file calls would be proxied to it anyway, and finishing would block it on a join.
  enum class Drain { OwnThread, Caller };

  explicit TapWriter(Drain drain = Drain::OwnThread) : drain_(drain) {}
  TapWriter(const TapWriter&) = delete;
  TapWriter& operator=(const TapWriter&) = delete;
  ~TapWriter() { abandon(); }

  // Creates `path` and starts the writer on `tap` (not owned: it must outlive finish() or
  // abandon()). False (logged, nothing started, writeError() the reason) when the file cannot be
  // created.
  bool open(const std::string& path, int sampleRate, engine::AudioTap* tap);
  // Once the producer has stopped pushing: writes what the tap still holds and closes the file.
  RecordingEnd finish();
  // Stops the writer, closes and removes the file.
  void abandon();
  // With Drain::Caller, writes what the tap holds now (often enough that its ring never fills);
  // nothing otherwise.
  void drain();

  bool isOpen() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }
  uint64_t framesWritten() const { return written_.load(std::memory_order_acquire); }  // so far
  // The errno of the first write that failed (the writer then writes nothing more) or of a failed
  // open, or 0. Any thread.
  int writeError() const { return writeError_.load(std::memory_order_acquire); }

 private:
  void run();
  void stopThread();  // joins the writer
  void writeWhatTheTapHolds();

  // Makes the header's sizes match the frames written so far and pushes the file to the disk, so a
  // process killed now leaves a playable file.
  void syncHeader();

  Drain drain_;
  SNDFILE* file_ = nullptr;
  engine::AudioTap* tap_ = nullptr;
  uint64_t headerEveryFrames_ = 0;
  std::string path_;
  std::vector<float> block_;  // frames popped from the tap
  std::vector<int16_t> pcm_;  // the same as 16-bit
  uint64_t headerAt_ = 0;     // frames the header counted at its last rewrite
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> writeError_{0};
  std::atomic<uint64_t> written_{0};
};

}  // namespace host
