// The browser's audio device: the mixer renders on its own thread (a wasm pthread) into a ring in
// shared memory, and an AudioWorklet on the browser's audio thread plays the ring out.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace engine {
namespace audio {

class Mixer;

class WebAudioDevice {
 public:
  ~WebAudioDevice() { close(); }
  // Starts the mixer thread and the page's audio graph (the worklet loads asynchronously; the ring
  // waits for it). False with `error` set when the page has no AudioWorklet. The mixer must outlive
  // the device (it is not owned).
  bool open(Mixer* mixer, int sampleRate, int bufferFrames, const char** error);
  void close();
  bool isOpen() const { return thread_.joinable(); }
  unsigned id() const { return 0; }  // the page's device has no id: a closed context is seen by watch()
  int bufferFrames() const { return aheadFrames_.load(); }

  enum class Change { None, Lost, Reopened };
  // Called once a frame on the main thread. The page closed its audio context: reported once as
  // lost. Quanta the worklet played as silence since the last call double the frames rendered ahead
  // (within a bound) and are logged.
  Change watch(double now);
  void markLost() { lost_ = true; }
  bool isLost() const { return lost_; }

 private:
  void run();
  // Grows the ring on the quanta the worklet played as silence and logs them: main thread.
  void watchUnderruns(double now);
  static constexpr double kDropoutLogSeconds = 1.0;
  static int roundedAhead(int frames);

  Mixer* mixer_ = nullptr;           // not owned; set by open
  std::atomic<int> aheadFrames_{0};  // frames rendered ahead of the worklet (the ring's fill); set by the main thread
  uint32_t underrunsSeen_ = 0;       // the worklet's underrun count at the last watch
  int sampleRate_ = 48000;
  std::thread thread_;
  std::atomic<bool> running_{false};
  bool lost_ = false;
  bool lostReported_ = false;
  double lastDropoutLog_ = -1e9;  // seconds (the engine's clock) of the last line on silent quanta
};

}  // namespace audio
}  // namespace engine
