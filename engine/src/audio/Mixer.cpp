// Mixer commands, voice allocation (the oldest one-shot is taken when the pool is full),
// per-buffer mixing and the master limiter. Nothing here allocates, locks, logs or decodes.
#include "audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "audio/FlushDenormals.h"
#include "audio/ResampledPcm.h"
#include "audio/Sample.h"
#include "audio/SincBank.h"
#include "audio/VoiceRender.h"
#include "engine/AudioTap.h"

namespace engine {
namespace audio {
namespace {
constexpr float kLimitThreshold = 0.891f;  // -1 dBFS: the limiter's gain rides above this peak level
constexpr float kClipKnee = 0.9f;          // above the knee peaks bend smoothly towards (never onto) 1.0
constexpr float kEnvelopeFloor = 1e-20f;   // an envelope below this (-400 dB) is 0, never subnormal

// Slope 1 at the knee, then u / (1 + u): strictly rising, so loud peaks are rounded, not flattened.
inline float softClip(float x) {
  const float a = std::fabs(x);
  if (a <= kClipKnee) return x;
  const float u = (a - kClipKnee) / (1.0f - kClipKnee);
  const float bent = kClipKnee + (1.0f - kClipKnee) * (u / (1.0f + u));
  return x < 0.0f ? -bent : bent;
}
}  // namespace

void Mixer::configure(int sampleRate, bool instantStops) {
  sampleRate_ = sampleRate;
  instantStops_ = instantStops;
  fadeStep_ = 1.0f / std::max(1.0f, 0.002f * sampleRate);
  attack_ = 1.0f - std::exp(-1.0f / (0.0005f * sampleRate));  // 0.5 ms
  release_ = std::exp(-1.0f / (0.150f * sampleRate));         // 150 ms
}

void Mixer::clear() {
  for (Voice& v : voices_) v = Voice{};
  music_ = Music{};
  envelope_ = 0.0f;
  startCounter_ = 0;
  waiting_ = 0;
  clock_.store(0, std::memory_order_release);
  lateStarts_.store(0, std::memory_order_relaxed);
  commands_.clear();
  reports_.clear();
  handled_.store(sent_, std::memory_order_release);
}

bool Mixer::send(const MixerCommand& command) {
  if (!commands_.push(command)) return false;
  ++sent_;
  return true;
}

bool Mixer::reportVoice(Voice& voice) {
  if (voice.state == Voice::State::Waiting) --waiting_;
  MixerReport report;
  report.type = MixerReport::Type::EffectFinished;
  report.id = voice.id;
  if (!reports_.push(report)) {
    voice.state = Voice::State::Done;  // delivered on a later buffer
    return false;
  }
  voice = Voice{};
  return true;
}

void Mixer::stopVoice(Voice& voice, float fadeStep) {
  if (voice.state != Voice::State::Active && voice.state != Voice::State::Waiting) return;
  if (instantStops_ || voice.state == Voice::State::Waiting) {  // nothing heard yet: no fade
    reportVoice(voice);
  } else if (voice.fadeStep < fadeStep) {
    voice.fadeStep = fadeStep;
  }
}

// Exponential in the step (straight in cents) from where the voice is now, so a glide that
// interrupts another starts from the pitch then heard.
void Mixer::glideVoice(Voice& voice, const MixerCommand& command) {
  if (voice.pcm && command.step == voice.step) return;  // no change of pitch: stays on its PCM
  if (voice.pcm) {  // hand over to the resampler where the PCM has got to: the same samples follow
    voice.position = voice.pcm->start + static_cast<uint64_t>(voice.pcmFrame) * voice.pcm->step;
    voice.pcm = nullptr;
  }
  if (command.kernel && command.kernel->maxStep > voice.kernel->maxStep) voice.kernel = command.kernel;
  if (command.rampFrames <= 0 || voice.step == 0 || voice.state == Voice::State::Waiting) {
    voice.step = command.step;
    voice.glideFrames = 0;
    return;
  }
  voice.stepExact = static_cast<double>(voice.step);
  voice.glideRatio = std::exp(std::log(static_cast<double>(command.step) / voice.stepExact) / command.rampFrames);
  voice.targetStep = command.step;
  voice.glideFrames = command.rampFrames;
}

void Mixer::startVoice(const MixerCommand& command) {
  Voice* slot = nullptr;
  for (Voice& v : voices_) {
    if (v.state == Voice::State::Free) {
      slot = &v;
      break;
    }
  }
  if (!slot) {
    for (Voice& v : voices_) {
      if (!v.loop && (!slot || v.started < slot->started)) slot = &v;
    }
    if (!slot) {  // every voice holds a loop: the new effect does not sound
      MixerReport report;
      report.id = command.id;
      reports_.push(report);
      return;
    }
    reportVoice(*slot);
  }
  Voice& v = *slot;
  v.state = Voice::State::Active;
  if (command.startFrame >= 0) {
    const uint64_t at = static_cast<uint64_t>(command.startFrame);
    const uint64_t now = clock_.load(std::memory_order_relaxed);
    if (at > now) {
      v.state = Voice::State::Waiting;
      v.startFrame = at;
      ++waiting_;
    } else if (at < now) {  // its frame is already mixed: it starts at once
      lateStarts_.fetch_add(1, std::memory_order_relaxed);
    }
  }
  v.loop = command.loop;
  v.wrapped = false;
  v.id = command.id;
  v.sample = command.sample;
  v.kernel = command.kernel;
  // A one-shot starts past its sample's lead-in.
  v.position = static_cast<uint64_t>(command.loop ? 0 : command.sample->start) << kFixedPointFracBits;
  v.pcm = command.pcm;
  v.pcmFrame = 0;
  v.step = command.step;
  v.gainLeft = command.gainLeft;
  v.gainRight = command.gainRight;
  v.fade = 1.0f;
  v.fadeStep = 0.0f;
  v.started = ++startCounter_;
  v.glideFrames = 0;
}

void Mixer::handle(const MixerCommand& command) {
  switch (command.type) {
    case MixerCommand::Type::Play:
      startVoice(command);
      break;
    case MixerCommand::Type::Stop: {
      const float step =
          command.fadeSeconds > 0.0f ? 1.0f / std::max(1.0f, command.fadeSeconds * sampleRate_) : fadeStep_;
      for (Voice& v : voices_) {
        if (v.state != Voice::State::Free && v.id == command.id) stopVoice(v, step);
      }
      break;
    }
    case MixerCommand::Type::SetPitch:
      for (Voice& v : voices_) {
        if ((v.state == Voice::State::Active || v.state == Voice::State::Waiting) && v.id == command.id)
          glideVoice(v, command);
      }
      break;
    case MixerCommand::Type::StopAll:
      for (Voice& v : voices_) stopVoice(v, fadeStep_);
      break;
    case MixerCommand::Type::Clear:  // the main thread forgets the voices and music once settled
      for (Voice& v : voices_) v = Voice{};
      music_ = Music{};
      envelope_ = 0.0f;
      startCounter_ = 0;
      waiting_ = 0;
      break;
    case MixerCommand::Type::SetTap:
      tap_ = command.tap;
      break;
    case MixerCommand::Type::SetObserver:
      observer_ = command.observer;
      observerUser_ = command.observerUser;
      break;
    case MixerCommand::Type::SetMusic:
    case MixerCommand::Type::StopMusic:
      if (music_.stream && (command.type == MixerCommand::Type::SetMusic || instantStops_)) {
        MixerReport report;
        report.type = MixerReport::Type::MusicReleased;
        report.music = music_.stream;
        reports_.push(report);
        music_ = Music{};
      } else if (music_.stream) {
        music_.fadeStep = fadeStep_;
      }
      if (command.type == MixerCommand::Type::SetMusic) {
        music_.stream = command.music;
        music_.kernel = command.kernel;
        music_.step = command.step;
      }
      break;
  }
}

void Mixer::processCommands() {
  // Each command reports at most two things; leave commands queued while the main thread is behind.
  MixerCommand command;
  uint64_t taken = 0;
  while (reports_.freeSpace() >= 2 && commands_.pop(command)) {
    handle(command);
    ++taken;
  }
  if (taken > 0) handled_.fetch_add(taken, std::memory_order_release);
}

void Mixer::renderMusic(int frames) {
  if (!music_.stream) return;
  if (audio::renderMusic(music_, mixLeft_, mixRight_, frames, scratch_)) {
    MixerReport report;
    report.type = MixerReport::Type::MusicReleased;
    report.music = music_.stream;
    if (reports_.push(report)) music_ = Music{};
  }
}

void Mixer::limit(float* out, int frames) {
  float envelope = envelope_;
  for (int n = 0; n < frames; ++n) {
    const float l = mixLeft_[n], r = mixRight_[n];
    const float peak = std::max(std::fabs(l), std::fabs(r));
    // fast attack, slow release; what overshoots during the attack is bent by the soft clip
    envelope = peak > envelope ? envelope + (peak - envelope) * attack_ : peak + (envelope - peak) * release_;
    const float gain = envelope > kLimitThreshold ? kLimitThreshold / envelope : 1.0f;
    out[2 * n] = softClip(l * gain);
    out[2 * n + 1] = softClip(r * gain);
  }
  envelope_ = envelope < kEnvelopeFloor ? 0.0f : envelope;  // for targets without a flush-to-zero mode
}

void Mixer::renderChunk(float* out, int frames) {
  std::fill(mixLeft_, mixLeft_ + frames, 0.0f);
  std::fill(mixRight_, mixRight_ + frames, 0.0f);
  for (Voice& v : voices_) {
    if (v.state == Voice::State::Done) reportVoice(v);
    if (v.state != Voice::State::Active) continue;
    if (audio::renderVoice(v, mixLeft_, mixRight_, frames, scratch_, voiceChannels_)) reportVoice(v);
  }
  renderMusic(frames);
  limit(out, frames);
}

int Mixer::framesUntilNextStart(uint64_t now, int frames) {
  if (waiting_ == 0) return frames;
  for (Voice& v : voices_) {
    if (v.state != Voice::State::Waiting) continue;
    if (v.startFrame <= now) {
      v.state = Voice::State::Active;
      --waiting_;
    } else if (v.startFrame - now < static_cast<uint64_t>(frames)) {
      frames = static_cast<int>(v.startFrame - now);
    }
  }
  return frames;
}

void Mixer::render(float* interleavedStereo, int frames) {
  const FlushDenormals flush;
  processCommands();
  uint64_t now = clock_.load(std::memory_order_relaxed);
  // Chunks end where a scheduled voice starts, so it sounds from its exact frame.
  for (int done = 0; done < frames;) {
    const int n = framesUntilNextStart(now, std::min(kChunkFrames, frames - done));
    renderChunk(interleavedStereo + 2 * done, n);
    done += n;
    now += static_cast<uint64_t>(n);
  }
  clock_.store(now, std::memory_order_release);
  if (tap_) tap_->push(interleavedStereo, frames);
  if (observer_) observer_(interleavedStereo, frames, observerUser_);
}

}  // namespace audio
}  // namespace engine
