// Records the default microphone (a CaptureDevice) into a WAV file (16-bit PCM, mono, at the
// device's rate), written as the audio comes with its header kept true. Main thread only; the device
// queues the audio, so none of our code runs on the audio thread.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CaptureDevice.h"
#include "WavFile.h"

namespace host {

class MicrophoneRecorder {
 public:
  // `device` is owned from here on; null: there is no microphone (start() answers false).
  explicit MicrophoneRecorder(std::unique_ptr<CaptureDevice> device) : device_(std::move(device)) {}
  MicrophoneRecorder(const MicrophoneRecorder&) = delete;
  MicrophoneRecorder& operator=(const MicrophoneRecorder&) = delete;
  ~MicrophoneRecorder();  // closes the device; nothing is written

  static constexpr int kHeaderSeconds = 2;  // of sound between rewrites of the header's sizes

  // Starts a recording into `wavPath` (replacing any recording not yet stopped). False (logged)
  // when there is no capture device: stop() then leaves an empty WAV. A file that cannot be made
  // now is tried again at stop() with the audio kept in memory, up to microphoneMemoryLimitBytes():
  // there the capture stops (writeError() ENOBUFS) and stop() keeps what was held.
  bool start(const std::string& wavPath);
  // Moves the audio the device has queued into the file (into memory when it has none); stop() does it too.
  // A failed write (a full disk) ends the writing: writeError() says why.
  void pump();
  // Ends the recording and completes the WAV, empty when nothing was captured. Cut when a write
  // failed on the way (what was written is kept, header true); Failed (logged, no file left) when
  // it cannot be written or no recording was started.
  RecordingEnd stop();
  // Ends the recording and removes its file.
  void discard();

  bool isStarted() const { return started_; }
  bool isCapturing() const { return capturing_; }
  const std::string& wavPath() const { return wavPath_; }
  int sampleRate() const { return sampleRate_; }
  size_t capturedSamples() const { return captured_; }  // moved out of the device's queue so far
  // The errno of the failed write that ended the writing of this recording, or 0.
  int writeError() const { return writeError_; }

 private:
  std::unique_ptr<CaptureDevice> device_;
  bool capturing_ = false;  // the device is open for this recording
  bool started_ = false;
  int sampleRate_ = 48000;  // of the device when one is open; of an empty WAV otherwise
  std::string wavPath_;
  std::vector<int16_t> samples_;  // captured while there is no file to write them to
  SNDFILE* file_ = nullptr;       // the WAV being written, or null
  size_t captured_ = 0;
  size_t headerAt_ = 0;   // samples the header counted at its last rewrite
  uint64_t written_ = 0;  // samples in the file
  int writeError_ = 0;
  void closeDevice();
  void write(const int16_t* samples, size_t count);
};

// Bytes of sound a microphone recording holds in memory while its file cannot be made: about 11 min
// at 48 kHz, a size a phone's browser tab can also afford. The limit applied: this, or what a test set
// (0 restores it). Main thread.
constexpr size_t kMicrophoneMemoryLimitBytes = size_t{64} << 20;
size_t microphoneMemoryLimitBytes();
void setMicrophoneMemoryLimitBytes(size_t bytes);

// Writes mono 16-bit samples as a PCM WAV file; false (logged, no partial file left) on failure.
bool writeWav16Mono(const std::string& path, const std::vector<int16_t>& samples, int sampleRate);

}  // namespace host
