// Background music decoded in pieces by its own thread into a lock-free ring the mixer reads.
// Created and destroyed on the main thread; the mixer only reads the ring and publishes its progress.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace engine {
namespace audio {

class MusicStream {
 public:
  static constexpr long long kRingFrames = 1 << 16;  // per channel; about 1.4 s at 48 kHz

  // Opens the file and starts decoding; null (and `error`) when it cannot be opened.
  static std::unique_ptr<MusicStream> open(const std::string& fullPath, bool loop, std::string* error);
  ~MusicStream();  // stops and joins the decoder thread

  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  bool loops() const { return loop_; }

  // Mixer side. Frames are numbered from 0 over the whole stream (loop passes follow each other).
  const float* ring(int channel) const { return ring_[channel].data(); }
  long long framesWritten() const { return written_.load(std::memory_order_acquire); }
  // Total length of a finished stream, or -1 while the decoder may still add frames.
  long long endFrame() const { return end_.load(std::memory_order_acquire); }
  // Frames before this index are no longer needed and may be overwritten.
  void releaseBefore(long long frame) { consumed_.store(frame, std::memory_order_release); }

  // Main thread, offline rendering: waits (bounded) until `frames` frames past the released ones are
  // decoded, the ring is full, or the stream has ended.
  void waitForFrames(long long frames) const;

 private:
  MusicStream() = default;
  void run();
  bool rewind();

  std::string path_;
  SNDFILE* file_ = nullptr;
  int sampleRate_ = 0;
  int channels_ = 1;
  int fileChannels_ = 1;
  bool loop_ = false;
  std::vector<float> ring_[2];
  std::atomic<long long> written_{0};
  std::atomic<long long> consumed_{0};
  std::atomic<long long> end_{-1};
  std::atomic<bool> quit_{false};
  std::thread thread_;
};

}  // namespace audio
}  // namespace engine
