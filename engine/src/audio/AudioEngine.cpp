// The main-thread side of the audio engine: file decoding and caching, argument checks, ids,
// commands to the mixer, collection of finished voices, and the choice of back end.
#include "engine/AudioEngine.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <thread>
#include <unordered_map>

#include "audio/Mixer.h"
#include "audio/MusicStream.h"
#include "audio/PlaybackDevice.h"
#include "audio/ResampledCache.h"
#include "audio/Sample.h"
#include "audio/SincBank.h"
#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {
const char* const kTag = "audio";
constexpr float kMaxPitch = 8.0f;
constexpr float kMinPitch = 1.0f / 64.0f;
constexpr int kDeviceRate = 48000;
constexpr float kMaxRampSeconds = 10.0f;

// Seconds of a fade or glide: NaN and values <= 0 mean at once, at most kMaxRampSeconds.
float clampRampSeconds(float seconds) { return seconds > 0.0f ? std::min(seconds, kMaxRampSeconds) : 0.0f; }
constexpr long long kOfflinePiece = 4096;  // frames mixed between waits for the music decoder
constexpr double kSettleSeconds = 1.0;     // a device whose callback takes no command for this long has stalled
// Music blocks one update may decode (FrameLoop): 8192 frames keep 44.1 kHz music fed down to about
// 6 frames a second and refill the ring soon after a late frame; a full ring takes a block every few frames.
constexpr int kMusicBlocksPerFrame = 2;
#ifdef __EMSCRIPTEN__
constexpr MusicDecoding kDefaultMusicDecoding = MusicDecoding::FrameLoop;
#else
constexpr MusicDecoding kDefaultMusicDecoding = MusicDecoding::Thread;
#endif

uint64_t toFixedStep(double step) {
  return static_cast<uint64_t>(std::llround(step * static_cast<double>(audio::kFixedPointOne)));
}
}  // namespace

struct AudioEngine::Impl {
  enum class Backend { Null, Offline, Device };
  struct ActiveEffect {
    std::shared_ptr<const audio::Sample> sample;  // keeps the decoded data alive while the voice plays
    bool loop = false;
    std::shared_ptr<const audio::ResampledPcm> pcm;  // likewise the ready-made PCM it reads, if any
  };

  Backend backend = Backend::Null;
  int sampleRate = kDeviceRate;
  std::unique_ptr<audio::Mixer> mixer = std::make_unique<audio::Mixer>();
  audio::PlaybackDevice device;
  audio::SincBank kernels;
  audio::ResampledCache resampled;
  std::unordered_map<std::string, std::shared_ptr<const audio::Sample>> cache;
  AudioEngine::StandInFunction standIn;
  std::unordered_map<int, ActiveEffect> active;
  int activeLoops = 0;
  std::unique_ptr<audio::MusicStream> music;                  // the current music, if any
  std::vector<std::unique_ptr<audio::MusicStream>> retiring;  // handed back to the mixer, not yet released
  MusicDecoding musicDecoding = kDefaultMusicDecoding;
  int nextId = 1;
  std::vector<AudioCall> record;  // only while recordCalls is on
  bool recordCalls = false;
  bool loggedPitch = false, loggedPan = false, loggedGain = false;
  AudioRenderObserver observer = nullptr;
  void* observerUser = nullptr;
  AudioTap* tap = nullptr;  // not owned; see attachOutputTap

  Impl() { mixer->configure(sampleRate, true); }

  // Index of the recorded call, or -1 when recording is off.
  long recordCall(const AudioCall& call) {
    if (!recordCalls) return -1;
    record.push_back(call);
    return static_cast<long>(record.size()) - 1;
  }

  void drain() {
    audio::MixerReport report;
    while (mixer->receive(report)) {
      if (report.type == audio::MixerReport::Type::EffectFinished) {
        auto it = active.find(report.id);
        if (it == active.end()) continue;
        if (it->second.loop) --activeLoops;
        active.erase(it);
      } else if (music && music.get() == report.music) {
        music.reset();
      } else {
        for (size_t i = 0; i < retiring.size(); ++i) {
          if (retiring[i].get() == report.music) {
            retiring.erase(retiring.begin() + static_cast<long>(i));
            break;
          }
        }
      }
    }
  }

  bool send(const audio::MixerCommand& command) {
    drain();
    if (!mixer->send(command)) {
      logWarning(kTag, "command queue full, request dropped");
      return false;
    }
    if (backend == Backend::Null) {  // no audio thread: the mixer takes the command at once
      mixer->processCommands();
      drain();
    }
    return true;
  }

  std::shared_ptr<const audio::Sample> load(const std::string& file) {
    auto it = cache.find(file);
    if (it != cache.end()) return it->second;
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
      logWarning(kTag, "sound file not found: \"%s\"", file.c_str());
      return nullptr;
    }
    std::string error;
    auto sample = audio::decodeSampleFile(path, &error);
    if (!sample) {
      logWarning(kTag, "cannot decode \"%s\": %s", file.c_str(), error.c_str());
      return nullptr;
    }
    cache.emplace(file, sample);
    return sample;
  }

  // Input frames per output frame for `sample` at `pitch` (already checked).
  double stepOf(const audio::Sample& sample, float pitch) const {
    return std::fmin(static_cast<double>(pitch) * sample.sampleRate / sampleRate, audio::SincBank::kMaxStep);
  }

  float checkPitch(float pitch) {
    float safe = pitch;
    if (std::isnan(pitch) || pitch <= 0.0f)
      safe = 1.0f;
    else if (pitch > kMaxPitch)
      safe = kMaxPitch;
    else if (pitch < kMinPitch)
      safe = kMinPitch;
    if (safe != pitch && !loggedPitch) {
      loggedPitch = true;
      logWarning(kTag, "pitch %g out of range (0, %g], using %g; further cases are not logged", pitch, kMaxPitch, safe);
    }
    return safe;
  }

  float checkRange(float value, float low, float high, float fallback, const char* what, bool* logged) {
    float safe = std::isnan(value) ? fallback : std::fmin(std::fmax(value, low), high);
    if (safe != value && !*logged) {
      *logged = true;
      logWarning(kTag, "%s %g out of range [%g, %g], using %g; further cases are not logged", what, value, low, high,
                 safe);
    }
    return safe;
  }

  int allocateId() {
    for (;;) {
      const int id = nextId;
      nextId = nextId == INT_MAX ? 1 : nextId + 1;
      if (active.find(id) == active.end()) return id;
    }
  }

  void startMusic(std::unique_ptr<audio::MusicStream> stream) {
    audio::MixerCommand command;
    command.type = audio::MixerCommand::Type::SetMusic;
    command.music = stream.get();
    const double step = static_cast<double>(stream->sampleRate()) / sampleRate;
    command.kernel = kernels.kernelFor(step);
    command.step = toFixedStep(step);
    if (music) retiring.push_back(std::move(music));
    music = std::move(stream);
    if (!send(command)) {
      music.reset();  // the mixer never saw it
    }
  }

  void stopMusic() {
    if (!music) return;
    audio::MixerCommand command;
    command.type = audio::MixerCommand::Type::StopMusic;
    retiring.push_back(std::move(music));
    send(command);
  }

  // True while a device's thread renders: the mixer is then touched only through its queues.
  bool renderRunsElsewhere() const { return backend == Backend::Device && device.isOpen(); }

  // Waits until the mixer has taken every command sent. The audio thread is never held up: it takes
  // them at its next buffer. With no render running elsewhere they are taken here. A device that takes
  // nothing for kSettleSeconds is treated as lost (closed, then mixed here silently).
  void settle() {
    const double deadline = monotonicSeconds() + kSettleSeconds;
    while (!mixer->settled()) {
      if (renderRunsElsewhere() && monotonicSeconds() > deadline) {
        logWarning(kTag, "audio device stopped taking commands; treating it as lost");
        device.markLost();
      }
      if (renderRunsElsewhere()) {
        std::this_thread::sleep_for(std::chrono::microseconds(250));
      } else {
        mixer->processCommands();
      }
      drain();  // makes room for the reports that let the mixer go on
    }
    drain();
  }

  // Sends a command whose pointers the caller may release as soon as this returns.
  void sendSettled(const audio::MixerCommand& command) {
    while (!mixer->send(command)) settle();  // a full queue empties at the next buffer
    settle();
  }

  // Stops everything, then leaves the mixer set for `rate` (with no render running) or as it is.
  void clearSounds(int rate, bool instantStops) {
    if (renderRunsElsewhere()) {
      audio::MixerCommand command;
      command.type = audio::MixerCommand::Type::Clear;
      sendSettled(command);
    } else {
      mixer->clear();
      mixer->configure(rate, instantStops);
      mixer->setObserver(observer, observerUser);
      mixer->setTap(tap);
    }
    active.clear();
    activeLoops = 0;
    music.reset();
    retiring.clear();
  }

  void switchTo(Backend next, int rate) {
    device.close();
    clearSounds(rate, next == Backend::Null);
    backend = next;
    sampleRate = rate;
  }
};

AudioEngine* AudioEngine::getInstance() {
  static AudioEngine* instance = new AudioEngine();  // lives for the process
  return instance;
}

AudioEngine::AudioEngine() : impl_(std::make_unique<Impl>()) {}
AudioEngine::~AudioEngine() { shutdown(); }

void AudioEngine::setStandIn(StandInFunction standIn) { impl_->standIn = std::move(standIn); }

int AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain,
                            long long startFrame) {
  Impl& m = *impl_;
  m.drain();
  AudioCall call{AudioCall::Kind::PlayEffect, file, loop, pitch, pan, gain, 0};
  call.startFrame = startFrame < 0 ? -1 : startFrame;
  const long recordIndex = m.recordCall(call);
  auto sample = m.load(file);
  if (!sample && m.standIn) {
    const StandIn in = m.standIn(file);
    if (!in.file.empty() && in.file != file && (sample = m.load(in.file))) {
      log(kTag, "\"%s\" sounds in place of \"%s\"", in.file.c_str(), file.c_str());
      pitch *= in.pitchScale;
    }
  }
  if (!sample) return 0;
  pitch = m.checkPitch(pitch);
  pan = m.checkRange(pan, -1.0f, 1.0f, 0.0f, "pan", &m.loggedPan);
  gain = m.checkRange(gain, 0.0f, 1.0f, 1.0f, "gain", &m.loggedGain);
  if (loop && m.activeLoops >= audio::Mixer::kVoices) {
    logWarning(kTag, "cannot play \"%s\": every voice holds a looping effect", file.c_str());
    return 0;
  }

  const double step = m.stepOf(*sample, pitch);
  const double angle = (static_cast<double>(pan) + 1.0) * 0.25 * 3.14159265358979323846;
  double left = pan >= 1.0f ? 0.0 : std::cos(angle);
  double right = pan <= -1.0f ? 0.0 : std::sin(angle);
  if (sample->channels == 2) {  // stereo files: the same law as a balance, unity at the centre
    left = std::fmin(1.0, left * std::sqrt(2.0));
    right = std::fmin(1.0, right * std::sqrt(2.0));
  }

  audio::MixerCommand command;
  command.type = audio::MixerCommand::Type::Play;
  command.loop = loop;
  command.id = m.allocateId();
  command.sample = sample.get();
  command.kernel = m.kernels.kernelFor(step);
  command.step = toFixedStep(step);
  command.gainLeft = static_cast<float>(left * gain);
  command.gainRight = static_cast<float>(right * gain);
  command.startFrame = startFrame < 0 ? -1 : startFrame;
  std::shared_ptr<const audio::ResampledPcm> pcm;
  if (!loop && m.backend != Impl::Backend::Null) pcm = m.resampled.find(sample, command.kernel, command.step);
  command.pcm = pcm.get();
  m.active[command.id] = Impl::ActiveEffect{sample, loop, pcm};
  if (loop) ++m.activeLoops;
  if (!m.send(command)) {
    m.active.erase(command.id);
    if (loop) --m.activeLoops;
    return 0;
  }
  if (m.backend == Impl::Backend::Null && m.active.find(command.id) == m.active.end()) return 0;  // refused at once
  if (recordIndex >= 0) m.record[static_cast<size_t>(recordIndex)].id = command.id;
  return command.id;
}

void AudioEngine::stopEffect(int id, float fadeSeconds) {
  Impl& m = *impl_;
  m.drain();
  m.recordCall(AudioCall{AudioCall::Kind::StopEffect, "", false, 1.0f, 0.0f, 1.0f, id});
  if (m.active.find(id) == m.active.end()) return;
  audio::MixerCommand command;
  command.type = audio::MixerCommand::Type::Stop;
  command.id = id;
  command.fadeSeconds = clampRampSeconds(fadeSeconds);  // 0: the short stop
  m.send(command);
}

void AudioEngine::setEffectPitch(int id, float pitch, float rampSeconds) {
  Impl& m = *impl_;
  m.drain();
  AudioCall call{AudioCall::Kind::SetEffectPitch, "", false, pitch, 0.0f, 1.0f, id};
  call.ramp = rampSeconds;
  m.recordCall(call);
  auto it = m.active.find(id);
  if (it == m.active.end()) return;
  pitch = m.checkPitch(pitch);
  const double ramp = clampRampSeconds(rampSeconds);
  const double step = m.stepOf(*it->second.sample, pitch);
  audio::MixerCommand command;
  command.type = audio::MixerCommand::Type::SetPitch;
  command.id = id;
  command.kernel = m.kernels.kernelFor(step);
  command.step = toFixedStep(step);
  command.rampFrames = static_cast<int>(std::lround(ramp * m.sampleRate));
  m.send(command);
}

void AudioEngine::stopAllEffects() {
  Impl& m = *impl_;
  m.drain();
  m.recordCall(AudioCall{AudioCall::Kind::StopAllEffects, "", false, 1.0f, 0.0f, 1.0f, 0});
  if (m.active.empty()) return;
  audio::MixerCommand command;
  command.type = audio::MixerCommand::Type::StopAll;
  m.send(command);
}

void AudioEngine::preloadEffect(const std::string& file) {
  Impl& m = *impl_;
  m.drain();
  m.recordCall(AudioCall{AudioCall::Kind::PreloadEffect, file, false, 1.0f, 0.0f, 1.0f, 0});
  m.load(file);
}

void AudioEngine::unloadEffect(const std::string& file) {
  Impl& m = *impl_;
  m.drain();
  auto it = m.cache.find(file);
  if (it == m.cache.end()) return;
  m.resampled.forget(it->second.get());
  m.cache.erase(it);
}

void AudioEngine::prepareEffect(const std::string& file, float pitch) {
  Impl& m = *impl_;
  auto sample = m.load(file);
  if (!sample) return;
  const double step = m.stepOf(*sample, m.checkPitch(pitch));
  m.resampled.prepare(sample, m.kernels.kernelFor(step), toFixedStep(step));
}

void AudioEngine::setResampledLimitBytes(size_t bytes) { impl_->resampled.setLimitBytes(bytes); }

size_t AudioEngine::getResampledBytes() { return impl_->resampled.bytes(); }

void AudioEngine::waitForResampling() { impl_->resampled.waitUntilIdle(); }

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
  Impl& m = *impl_;
  m.drain();
  m.recordCall(AudioCall{AudioCall::Kind::PlayMusic, file, loop, 1.0f, 0.0f, 1.0f, 0});
  const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
  if (path.empty()) {
    logWarning(kTag, "music file not found: \"%s\"", file.c_str());
    return;
  }
  std::string error;
  auto stream = audio::MusicStream::open(path, loop, m.musicDecoding, &error);
  if (!stream) {
    logWarning(kTag, "cannot decode music \"%s\": %s", file.c_str(), error.c_str());
    return;
  }
  m.startMusic(std::move(stream));
}

void AudioEngine::stopBackgroundMusic() {
  Impl& m = *impl_;
  m.drain();
  m.recordCall(AudioCall{AudioCall::Kind::StopMusic, "", false, 1.0f, 0.0f, 1.0f, 0});
  m.stopMusic();
}

void AudioEngine::setMusicDecoding(MusicDecoding decoding) { impl_->musicDecoding = decoding; }

bool AudioEngine::isBackgroundMusicPlaying() {
  impl_->drain();
  return impl_->music != nullptr;
}

bool AudioEngine::isEffectPlaying(int id) {
  impl_->drain();
  return impl_->active.find(id) != impl_->active.end();
}

int AudioEngine::getPlayingEffectCount() {
  impl_->drain();
  return static_cast<int>(impl_->active.size());
}

void AudioEngine::update() {
  Impl& m = *impl_;
  if (m.backend == Impl::Backend::Device) {
    switch (m.device.watch(monotonicSeconds())) {
      case audio::PlaybackDevice::Change::Lost:
        logWarning(kTag, "audio device lost; playing on silently until a device appears");
        break;
      case audio::PlaybackDevice::Change::Reopened:
        logWarning(kTag, "audio device opened again; sound is back");
        break;
      case audio::PlaybackDevice::Change::None:
        break;
    }
  }
  m.drain();
  if (m.music) m.music->pump(kMusicBlocksPerFrame);
}

unsigned AudioEngine::getDeviceId() const { return impl_->backend == Impl::Backend::Device ? impl_->device.id() : 0; }

void AudioEngine::deviceRemoved() {
  if (impl_->backend == Impl::Backend::Device) impl_->device.markLost();
}

void AudioEngine::useOfflineBackend(int sampleRate) {
  if (sampleRate < 8000 || sampleRate > 384000) {
    logWarning(kTag, "offline sample rate %d unsupported, using %d", sampleRate, kDeviceRate);
    sampleRate = kDeviceRate;
  }
  impl_->switchTo(Impl::Backend::Offline, sampleRate);
}

void AudioEngine::renderOffline(float* interleavedStereo, int frames) {
  Impl& m = *impl_;
  if (frames <= 0) return;
  if (m.backend != Impl::Backend::Offline) {
    std::fill(interleavedStereo, interleavedStereo + 2 * static_cast<long long>(frames), 0.0f);
    return;
  }
  for (long long done = 0; done < frames;) {
    const int n = static_cast<int>(std::min<long long>(kOfflinePiece, frames - done));
    if (m.music) {  // offline time runs faster than the decoder: let it catch up first
      const double step = static_cast<double>(m.music->sampleRate()) / m.sampleRate;
      m.music->waitForFrames(static_cast<long long>(n * step) + 2 * audio::SincBank::kMaxTaps);
    }
    m.mixer->render(interleavedStereo + 2 * done, n);
    done += n;
  }
}

void AudioEngine::useNullBackend() { impl_->switchTo(Impl::Backend::Null, kDeviceRate); }

bool AudioEngine::openDeviceBackend(int bufferFrames) {
  Impl& m = *impl_;
  if (bufferFrames < 16 || bufferFrames > 8192) {
    logWarning(kTag, "device buffer of %d frames unsupported, using 256", bufferFrames);
    bufferFrames = 256;
  }
  m.switchTo(Impl::Backend::Device, kDeviceRate);
  const char* error = "";
  if (!m.device.open(m.mixer.get(), kDeviceRate, bufferFrames, &error)) {
    logWarning(kTag, "no audio device (%s); sound is off", error);
    m.switchTo(Impl::Backend::Null, kDeviceRate);
    return false;
  }
  return true;
}

void AudioEngine::shutdown() { impl_->switchTo(Impl::Backend::Null, kDeviceRate); }

int AudioEngine::getSampleRate() const { return impl_->sampleRate; }

bool AudioEngine::isMixing() const { return impl_->backend != Impl::Backend::Null; }

long long AudioEngine::getAudioClock() const { return static_cast<long long>(impl_->mixer->clock()); }

int AudioEngine::getOutputLatencyFrames() const {
  return impl_->renderRunsElsewhere() ? impl_->device.bufferFrames() : 0;
}

long long AudioEngine::getLateStartCount() const { return static_cast<long long>(impl_->mixer->lateStarts()); }

void AudioEngine::setCallRecording(bool on) { impl_->recordCalls = on; }

const std::vector<AudioCall>& AudioEngine::getCallRecord() const { return impl_->record; }

void AudioEngine::clearCallRecord() { impl_->record.clear(); }

void AudioEngine::reset() {
  Impl& m = *impl_;
  m.clearSounds(m.sampleRate, m.backend == Impl::Backend::Null);
  m.resampled.forget(nullptr);
  m.cache.clear();
  m.record.clear();
  m.loggedPitch = m.loggedPan = m.loggedGain = false;
  m.nextId = 1;
}

bool AudioEngine::attachOutputTap(AudioTap* tap) {
  Impl& m = *impl_;
  m.tap = tap;
  audio::MixerCommand command;
  command.type = audio::MixerCommand::Type::SetTap;
  command.tap = tap;
  m.sendSettled(command);  // from here on the audio thread no longer touches the previous tap
  return m.backend != Impl::Backend::Null;
}

void AudioEngine::detachOutputTap() { attachOutputTap(nullptr); }

void AudioEngine::setRenderObserver(AudioRenderObserver observer, void* user) {
  Impl& m = *impl_;
  m.observer = observer;
  m.observerUser = user;
  audio::MixerCommand command;
  command.type = audio::MixerCommand::Type::SetObserver;
  command.observer = observer;
  command.observerUser = user;
  m.sendSettled(command);
}

}  // namespace engine
