// Opens an SDL2 playback device and feeds it from the mixer on SDL's audio thread.
// SDL converts formats when the hardware differs, so the mixer always sees float stereo.
#include "audio/sdl/SdlAudioDevice.h"

#include <SDL.h>

#include "audio/Mixer.h"

namespace engine {
namespace audio {
namespace {
void fill(void* user, Uint8* stream, int bytes) {
  static_cast<Mixer*>(user)->render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

constexpr double kRetrySeconds = 0.5;    // between attempts to open a device after a loss
constexpr double kMaxSilentStep = 0.25;  // a stalled main thread does not mix a long burst
}  // namespace

bool SdlAudioDevice::open(Mixer* mixer, int sampleRate, int bufferFrames, const char** error) {
  close();
  mixer_ = mixer;
  sampleRate_ = sampleRate;
  bufferFrames_ = bufferFrames;
  return openDevice(error);  // close() has cleared the lost state
}

bool SdlAudioDevice::openDevice(const char** error) {
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      *error = SDL_GetError();
      return false;
    }
    initedSubsystem_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = sampleRate_;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(bufferFrames_);
  want.callback = fill;
  want.userdata = mixer_;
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

void SdlAudioDevice::markLost() {
  if (!mixer_ || lost_) return;
  close();  // waits for the last callback: from here on the main thread is the mixer's only reader
  lost_ = true;
  silentSince_ = -1;
  silence_.assign(2 * static_cast<size_t>(bufferFrames_ > 0 ? bufferFrames_ : 256), 0.0f);
}

SdlAudioDevice::Change SdlAudioDevice::watch(double now) {
  if (!lost_) {
    if (device_ == 0 || SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_STOPPED) return Change::None;
    markLost();
  }
  Change change = Change::None;
  if (!lostReported_) {
    lostReported_ = true;
    nextTry_ = now + kRetrySeconds;
    change = Change::Lost;
  }
  if (silentSince_ < 0 || now - silentSince_ > kMaxSilentStep) silentSince_ = now;
  const int perBuffer = static_cast<int>(silence_.size() / 2);
  while (now - silentSince_ >= static_cast<double>(perBuffer) / sampleRate_) {
    mixer_->render(silence_.data(), perBuffer);
    silentSince_ += static_cast<double>(perBuffer) / sampleRate_;
  }
  if (change == Change::None && now >= nextTry_) {
    nextTry_ = now + kRetrySeconds;
    const char* error = "";
    if (openDevice(&error)) {
      lost_ = lostReported_ = false;
      change = Change::Reopened;
    }
  }
  return change;
}

void SdlAudioDevice::close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // returns after the last callback has finished
  device_ = 0;
  lost_ = lostReported_ = false;
  if (initedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  initedSubsystem_ = false;
}

}  // namespace audio
}  // namespace engine
