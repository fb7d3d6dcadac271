// Records the default microphone through SDL's capture device into a WAV file (16-bit PCM, mono,
// at the device's rate). Main thread only; SDL queues the audio, so none of our code runs on the
// audio thread.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

class MicrophoneRecorder {
 public:
  MicrophoneRecorder() = default;
  MicrophoneRecorder(const MicrophoneRecorder&) = delete;
  MicrophoneRecorder& operator=(const MicrophoneRecorder&) = delete;
  ~MicrophoneRecorder();  // closes the device; nothing is written

  // Starts a recording that stop() will write to `wavPath` (replacing any recording not yet
  // stopped). False (logged) when there is no capture device: stop() then writes an empty WAV.
  bool start(const std::string& wavPath);
  // Moves the audio SDL has queued into memory; stop() does it too.
  void pump();
  // Ends the recording and writes the WAV, empty when nothing was captured. False (logged) when
  // the file cannot be written or no recording was started.
  bool stop();
  // Ends the recording without writing anything.
  void discard();

  bool isStarted() const { return started_; }
  bool isCapturing() const { return device_ != 0; }
  const std::string& wavPath() const { return wavPath_; }
  int sampleRate() const { return sampleRate_; }
  size_t capturedSamples() const { return samples_.size(); }  // moved out of SDL's queue so far

 private:
  SDL_AudioDeviceID device_ = 0;
  bool audioInitialised_ = false;
  bool started_ = false;
  int sampleRate_ = 48000;  // of the device when one is open; of an empty WAV otherwise
  std::string wavPath_;
  std::vector<int16_t> samples_;
  void closeDevice();
};

// Writes mono 16-bit samples as a PCM WAV file; false (logged, no partial file left) on failure.
bool writeWav16Mono(const std::string& path, const std::vector<int16_t>& samples, int sampleRate);

}  // namespace desktop
