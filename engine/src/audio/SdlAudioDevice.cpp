// Opens an SDL2 playback device and feeds it from the mixer on SDL's audio thread.
// SDL converts formats when the hardware differs, so the mixer always sees float stereo.
#include "audio/SdlAudioDevice.h"

#include <SDL.h>

#include "audio/Mixer.h"

namespace engine {
namespace audio {
namespace {
void fill(void* user, Uint8* stream, int bytes) {
  static_cast<Mixer*>(user)->render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}
}  // namespace

bool SdlAudioDevice::open(Mixer* mixer, int sampleRate, int bufferFrames, const char** error) {
  close();
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      *error = SDL_GetError();
      return false;
    }
    initedSubsystem_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(bufferFrames);
  want.callback = fill;
  want.userdata = mixer;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    *error = SDL_GetError();
    if (initedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    initedSubsystem_ = false;
    return false;
  }
  bufferFrames_ = have.samples;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioDevice::close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // returns after the last callback has finished
  device_ = 0;
  if (initedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  initedSubsystem_ = false;
}

void SdlAudioDevice::lock() {
  if (device_ != 0) SDL_LockAudioDevice(device_);
}

void SdlAudioDevice::unlock() {
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

}  // namespace audio
}  // namespace engine
