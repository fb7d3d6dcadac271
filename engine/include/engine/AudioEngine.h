// Plays sound effects (pitch, pan, gain) and streamed background music through a real-time mixer.
// Back ends: the platform's audio device, offline rendering on demand, or null. Every method: main
// thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioTap;

// One call made to the audio engine, as the caller made it (values before clamping).
struct AudioCall {
  enum class Kind { PlayEffect, StopEffect, StopAllEffects, PreloadEffect, PlayMusic, StopMusic, SetEffectPitch };
  Kind kind = Kind::PlayEffect;
  std::string file;   // PlayEffect, PreloadEffect, PlayMusic
  bool loop = false;  // PlayEffect, PlayMusic
  float pitch = 1.0f;
  float pan = 0.0f;
  float gain = 1.0f;
  int id = 0;         // PlayEffect: the id returned (0 = nothing played); StopEffect, SetEffectPitch: the id asked for
  float ramp = 0.0f;  // SetEffectPitch: seconds of the glide
  long long startFrame = -1;  // PlayEffect: the audio clock's frame it was asked to start on; -1 at once
};

// Called on the audio thread after each mixed buffer (interleaved stereo, `frames` frames).
// It must not allocate, lock, log or block. `user` is passed through untouched.
using AudioRenderObserver = void (*)(const float* interleavedStereo, int frames, void* user);

// Who decodes background music: a thread of its own (the desktop), or update() on the frame loop, a
// bounded piece per frame (the page, where starting and joining a thread blocks the browser).
enum class MusicDecoding { Thread, FrameLoop };

class AudioEngine {
 public:
  static AudioEngine* getInstance();

  // Plays a sample file (a bare name resolved through FileUtils; WAV or MP3). pitch is the rate
  // factor (> 0; 2 = an octave up), pan -1 (left only) .. +1 (right only), gain 0 .. 1.
  // Out-of-range values are clamped (logged once per kind). Returns a positive id, or 0 when nothing
  // could be played (missing or undecodable file, no back end). A file not preloaded is decoded here.
  // When all voices are busy the oldest one-shot is taken over; looping effects are never taken.
  // startFrame >= 0 schedules the start on the audio clock (see getAudioClock): the effect sounds from
  // exactly that frame however late this call was made, provided the mixer has not mixed it yet; a
  // start asked for too late sounds at once and is counted (getLateStartCount). Until it starts it
  // can be stopped (silently) or given another pitch like a playing one.
  int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f, float gain = 1.0f,
                 long long startFrame = -1);
  // What plays in place of a file that cannot be loaded (on the page, a sound whose package has not
  // arrived yet): another file, and a factor on the pitch asked for. An empty name: nothing plays.
  struct StandIn {
    std::string file;
    float pitchScale = 1.0f;
  };
  using StandInFunction = std::function<StandIn(const std::string& file)>;
  void setStandIn(StandInFunction standIn);
  // Stops one effect: a short fade to avoid a click, or with `fadeSeconds` > 0 a fade of that length
  // (at most 10 s) as it keeps playing, so a loop can ring out. Unknown or finished ids are ignored.
  void stopEffect(int id, float fadeSeconds = 0.0f);
  // Glides a playing effect's pitch factor (as playEffect's pitch) to `pitch` over `rampSeconds`
  // (0: at once), straight in cents from the pitch heard when the call reaches the mixer, with the
  // read position kept: no click, no zipper. Unknown or finished ids are ignored.
  void setEffectPitch(int id, float pitch, float rampSeconds);
  // Stops every effect; background music keeps playing.
  void stopAllEffects();
  // Decodes a file once and keeps it; every later play of it shares the decoded data.
  void preloadEffect(const std::string& file);
  // Drops a decoded file from the cache; voices still playing it keep it alive until they end.
  void unloadEffect(const std::string& file);
  // One-shots of a file at a fixed pitch are mixed from PCM resampled once to the output rate (off the
  // audio thread), by gain and pan alone; a pitch glide hands a voice over to the resampler seamlessly.
  // A (file, pitch) pair played twice is resampled then; prepareEffect queues it at once (decoding the
  // file here if needed). The PCM kept is bounded (64 MiB by default; 0 turns this off), the least
  // recently played pairs that no voice holds giving way.
  void prepareEffect(const std::string& file, float pitch = 1.0f);
  void setResampledLimitBytes(size_t bytes);
  size_t getResampledBytes();
  // Benchmark and test support: returns once every queued pair is resampled.
  void waitForResampling();

  // Streams a music file (decoded in pieces as setMusicDecoding says), replacing any current music.
  void playBackgroundMusic(const std::string& file, bool loop = true);
  void stopBackgroundMusic();
  bool isBackgroundMusicPlaying();
  // For music started from now on. The default: FrameLoop in the browser, Thread elsewhere. With
  // FrameLoop, frames that come too late for the ring let the music fall silent until it is refilled.
  void setMusicDecoding(MusicDecoding decoding);

  // True while the effect with this id still sounds (its voice has not been reported finished).
  bool isEffectPlaying(int id);
  int getPlayingEffectCount();
  // Collects voices the mixer finished (every method does this too) and, with FrameLoop decoding,
  // decodes the next pieces of the music. The frame loop calls it once a frame.
  // With the device back end it also watches the device: a lost one is logged once, the sounds go
  // on silently (mixed here at the device's pace) and a device is opened again when one appears.
  void update();
  // The platform's id of the playback device the device back end plays on (SDL's audio device id on
  // the desktop); 0 when none is open, and always in the browser, whose device has none.
  unsigned getDeviceId() const;
  // The playback device was removed (on the desktop: SDL's device-removed event for getDeviceId()):
  // as a loss seen by update().
  void deviceRemoved();

  // Back ends. Switching stops all effects and music. The default is the null back end.
  // Offline: nothing plays by itself; renderOffline mixes exactly `frames` frames on the calling thread.
  void useOfflineBackend(int sampleRate = 48000);
  void renderOffline(float* interleavedStereo, int frames);
  // Null: calls are accepted (and recorded when recording is on), ids given, nothing is mixed.
  void useNullBackend();
  // The platform's audio device at 48 kHz stereo float: SDL's on the desktop (SDL's environment
  // variables apply: SDL_AUDIODRIVER=disk writes the output to a file), Web Audio's in the browser.
  // Returns false, logs one line and falls back to null when no device opens.
  bool openDeviceBackend(int bufferFrames = 256);
  // Closes any device, stops every sound and the music thread; the null back end remains.
  void shutdown();
  int getSampleRate() const;  // of the current back end (48000 for null)
  bool isMixing() const;      // a back end mixes (device or offline): the audio clock advances

  // The audio clock: frames the mixer has mixed since the back end was chosen, at getSampleRate()
  // (the null back end mixes none: it stays 0). A scheduled start sent now for a later frame sounds on it.
  long long getAudioClock() const;
  // Frames mixed ahead of what is heard: the device's buffer (0 offline and null). The frame heard
  // now is about getAudioClock() - getOutputLatencyFrames().
  int getOutputLatencyFrames() const;
  // Scheduled starts that reached the mixer after their frame (since the back end was chosen).
  long long getLateStartCount() const;

  // Copies every buffer mixed from now on into `tap` (interleaved stereo at getSampleRate()), across
  // back end switches, until detached or replaced. The tap is not owned: it must stay alive until
  // detachOutputTap() (or the next attach) returns, after which the audio thread no longer touches it.
  // Returns false when the current back end mixes nothing (null): the tap then gets no frames.
  bool attachOutputTap(AudioTap* tap);
  void detachOutputTap();

  // Test support. Calls are recorded only while recording is on (off at start; the test harness
  // turns it on), so the program keeps no growing list. The record lives until cleared; reset()
  // returns the engine to its start state (back end and recording switch kept, sounds stopped,
  // cache, record, log-once flags and ids cleared).
  void setCallRecording(bool on);
  const std::vector<AudioCall>& getCallRecord() const;
  void clearCallRecord();
  void reset();
  // Observer of every mixed buffer, or nullptr; from the return on, the previous one is not called.
  // Like attachOutputTap and reset, it reaches a running device's thread through the command queue.
  void setRenderObserver(AudioRenderObserver observer, void* user);

  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;
  ~AudioEngine();

  struct Impl;

 private:
  AudioEngine();
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
