// Opens SDL's audio subsystem on first use, the default capture device at the wanted rate (or the
// device's own), and reads with SDL_DequeueAudio.
#include "SdlCaptureDevice.h"

#include "engine/Log.h"

namespace desktop {
namespace {
const char* const kTag = "desktop";
}

SdlCaptureDevice::~SdlCaptureDevice() {
  close();
  if (audioInitialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlCaptureDevice::open(int wantedRate, int* rate) {
  close();
  if (!audioInitialised_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      engine::logWarning(kTag, "microphone: no audio system (%s)", SDL_GetError());
      return false;
    }
    audioInitialised_ = true;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = wantedRate;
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
  *rate = got.freq;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

size_t SdlCaptureDevice::read(int16_t* samples, size_t capacity) {
  if (device_ == 0) return 0;
  const Uint32 bytes = SDL_DequeueAudio(device_, samples, static_cast<Uint32>(capacity * sizeof(int16_t)));
  return bytes / sizeof(int16_t);
}

void SdlCaptureDevice::pause() {
  if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
}

void SdlCaptureDevice::close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

}  // namespace desktop
