// SDL capture without a callback: SDL queues the microphone's audio and the main thread dequeues
// it; libsndfile writes the WAV when the recording stops.
#include "MicrophoneRecorder.h"

#include <sndfile.h>

#include <cstdio>
#include <cstring>

#include "WavFile.h"
#include "engine/Log.h"
#include "engine/WriteFaults.h"

namespace desktop {
namespace {
const char* const kTag = "DesktopHost";
}

MicrophoneRecorder::~MicrophoneRecorder() {
  closeDevice();
  if (audioInitialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MicrophoneRecorder::start(const std::string& wavPath) {
  discard();
  started_ = true;
  wavPath_ = wavPath;
  sampleRate_ = 48000;
  if (!audioInitialised_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      engine::logWarning(kTag, "microphone: no audio system (%s)", SDL_GetError());
      return false;
    }
    audioInitialised_ = true;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = 48000;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 1024;
  wanted.callback = nullptr;  // queued: read with SDL_DequeueAudio
  SDL_AudioSpec got{};
  device_ = SDL_OpenAudioDevice(nullptr, 1, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    engine::logWarning(kTag, "microphone: no capture device (%s)", SDL_GetError());
    return false;
  }
  sampleRate_ = got.freq;
  SDL_PauseAudioDevice(device_, 0);
  engine::log(kTag, "microphone: recording at %d Hz to %s", sampleRate_, wavPath_.c_str());
  return true;
}

void MicrophoneRecorder::pump() {
  if (device_ == 0) return;
  int16_t chunk[4096];
  for (;;) {
    const Uint32 bytes = SDL_DequeueAudio(device_, chunk, sizeof chunk);
    if (bytes == 0) break;
    samples_.insert(samples_.end(), chunk, chunk + bytes / sizeof(int16_t));
  }
}

bool MicrophoneRecorder::stop() {
  if (!started_) {
    engine::logWarning(kTag, "microphone: stop without a recording");
    return false;
  }
  if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
  pump();
  closeDevice();
  started_ = false;
  const bool written = writeWav16Mono(wavPath_, samples_, sampleRate_);
  if (written) engine::log(kTag, "microphone: wrote %zu samples to %s", samples_.size(), wavPath_.c_str());
  samples_.clear();
  samples_.shrink_to_fit();
  return written;
}

void MicrophoneRecorder::discard() {
  closeDevice();
  started_ = false;
  samples_.clear();
}

void MicrophoneRecorder::closeDevice() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

bool writeWav16Mono(const std::string& path, const std::vector<int16_t>& samples, int sampleRate) {
  SNDFILE* file = openPcm16Wav(path, sampleRate, 1);
  if (!file) return false;
  const sf_count_t count = static_cast<sf_count_t>(samples.size());
  const int full = engine::writeFaultAtWrite(path);
  const bool allWritten = full == 0 && sf_write_short(file, samples.data(), count) == count;
  const bool closed = sf_close(file) == 0;
  if (!allWritten || !closed) {
    engine::logError(kTag, "cannot write the recording %s: %s", path.c_str(), full ? std::strerror(full) : "write failed");
    std::remove(path.c_str());
    return false;
  }
  return true;
}

}  // namespace desktop
