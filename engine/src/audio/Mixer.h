// The real-time mixer: a fixed pool of resampled voices plus one music stream, summed in float
// and passed through a soft limiter. render() runs on the audio thread; it never allocates or locks.
#pragma once

#include <atomic>
#include <cstdint>

#include "audio/SpscQueue.h"

namespace engine {
class AudioTap;
namespace audio {

struct Sample;
struct SincKernel;
struct ResampledPcm;
class MusicStream;

// Steps and read positions are 32.32 fixed point: whole input frames above the fraction bits.
constexpr int kFixedPointFracBits = 32;
constexpr uint64_t kFixedPointOne = uint64_t{1} << kFixedPointFracBits;  // one input frame

using RenderObserver = void (*)(const float* interleavedStereo, int frames, void* user);

// Main thread -> audio thread. Pointers stay valid until the matching report comes back (Clear, SetTap,
// SetObserver: until the main thread has seen the mixer take the command, see Mixer::settled).
struct MixerCommand {
  enum class Type : uint8_t { Play, Stop, StopAll, SetMusic, StopMusic, SetPitch, Clear, SetTap, SetObserver };
  Type type = Type::Play;
  bool loop = false;
  int id = 0;
  const Sample* sample = nullptr;      // Play: owned by the main thread's active-effect table
  const ResampledPcm* pcm = nullptr;   // Play: the sample ready-made at `step`, or nullptr; owned likewise
  const SincKernel* kernel = nullptr;  // Play, SetMusic: owned by the SincBank (never freed)
  uint64_t step = 0;                   // Play, SetMusic, SetPitch: input frames per output frame, 32.32 fixed point
  int rampFrames = 0;                  // SetPitch: output frames over which the step glides to `step`
  long long startFrame = -1;           // Play: the audio clock's frame to start on; -1 at once
  float gainLeft = 0.0f, gainRight = 0.0f;
  float fadeSeconds = 0.0f;           // Stop: length of the fade; 0 for the short stop ramp
  MusicStream* music = nullptr;       // SetMusic: owned by the main thread
  AudioTap* tap = nullptr;            // SetTap: not owned, or nullptr
  RenderObserver observer = nullptr;  // SetObserver, with its user pointer
  void* observerUser = nullptr;
};

// Audio thread -> main thread: the voice or stream is no longer referenced by the mixer.
struct MixerReport {
  enum class Type : uint8_t { EffectFinished, MusicReleased };
  Type type = Type::EffectFinished;
  int id = 0;
  MusicStream* music = nullptr;
};

class Mixer {
 public:
  static constexpr int kVoices = 64;
  static constexpr int kChunkFrames = 1024;  // render() works through longer requests in pieces

  struct Voice {
    // Waiting: a scheduled start whose frame the clock has not reached. Done: finished, report not yet delivered.
    enum class State : uint8_t { Free, Waiting, Active, Done };
    State state = State::Free;
    bool loop = false;
    bool wrapped = false;  // a loop has passed its end at least once
    int id = 0;
    const Sample* sample = nullptr;
    const SincKernel* kernel = nullptr;
    // While set, the voice reads this ready-made PCM at frame pcmFrame instead of resampling; a pitch
    // change hands it over to the resampler at the same position.
    const ResampledPcm* pcm = nullptr;
    long long pcmFrame = 0;
    uint64_t position = 0;  // input frames, 32.32 fixed point (not kept up while reading PCM)
    uint64_t step = 0;
    float gainLeft = 0.0f, gainRight = 0.0f;
    float fade = 1.0f;  // 1 while playing; falls to 0 after a stop
    float fadeStep = 0.0f;
    uint64_t started = 0;     // order of starts, for taking over the oldest one-shot
    uint64_t startFrame = 0;  // Waiting: the frame of the audio clock it starts on
    // Pitch glide: the step follows stepExact, multiplied by glideRatio each frame, for glideFrames
    // more frames; then it is targetStep exactly.
    int glideFrames = 0;
    double stepExact = 0.0;
    double glideRatio = 1.0;
    uint64_t targetStep = 0;
  };

  struct Music {
    MusicStream* stream = nullptr;
    const SincKernel* kernel = nullptr;
    uint64_t position = 0;
    uint64_t step = 0;
    float fade = 1.0f;
    float fadeStep = 0.0f;
  };

  // Only while no render runs: sample rate, and whether stops are immediate (null back end).
  void configure(int sampleRate, bool instantStops);
  // Only while no render runs: forgets every voice, the music, queued commands and reports.
  void clear();
  // Only while no render runs (a running render takes SetObserver and SetTap commands instead).
  void setObserver(RenderObserver observer, void* user) {
    observer_ = observer;
    observerUser_ = user;
  }
  // The tap that gets a copy of every buffer (not owned), or nullptr.
  void setTap(AudioTap* tap) { tap_ = tap; }

  // Main thread.
  bool send(const MixerCommand& command);
  bool receive(MixerReport& report) { return reports_.pop(report); }
  // True once the audio side has taken every command sent: from then on it holds no pointer that
  // a Clear, SetTap or SetObserver among them let go of.
  bool settled() const { return handled_.load(std::memory_order_acquire) == sent_; }

  // Audio thread (or the main thread when no audio thread exists).
  void processCommands();
  // Renders with flush-to-zero and denormals-are-zero set, restoring the caller's mode after.
  void render(float* interleavedStereo, int frames);
  float limiterEnvelope() const { return envelope_; }  // the peak level the limiter tracks
  // The audio clock: frames rendered since the mixer was last cleared (any thread).
  uint64_t clock() const { return clock_.load(std::memory_order_acquire); }
  // Scheduled starts taken after their frame had been rendered: they started at once (any thread).
  uint64_t lateStarts() const { return lateStarts_.load(std::memory_order_relaxed); }

 private:
  void handle(const MixerCommand& command);
  void startVoice(const MixerCommand& command);
  // Fades the voice out by `fadeStep` per frame (a faster fade already running is kept).
  void stopVoice(Voice& voice, float fadeStep);
  void glideVoice(Voice& voice, const MixerCommand& command);
  bool reportVoice(Voice& voice);
  void renderChunk(float* out, int frames);
  // Frames from `now` until the next waiting voice starts (at most `frames`), starting those due now.
  int framesUntilNextStart(uint64_t now, int frames);
  void renderMusic(int frames);
  void limit(float* out, int frames);

  SpscQueue<MixerCommand, 1024> commands_;
  uint64_t sent_ = 0;                 // commands queued (main thread)
  std::atomic<uint64_t> handled_{0};  // commands taken (audio thread)
  SpscQueue<MixerReport, 1024> reports_;
  Voice voices_[kVoices];
  Music music_;
  uint64_t startCounter_ = 0;
  std::atomic<uint64_t> clock_{0};
  std::atomic<uint64_t> lateStarts_{0};
  int waiting_ = 0;  // voices in the Waiting state
  int sampleRate_ = 48000;
  bool instantStops_ = false;
  float fadeStep_ = 1.0f / 96.0f;         // 2 ms stop ramp
  float attack_ = 0.0f, release_ = 0.0f;  // per-frame coefficients of the limiter's peak envelope
  float envelope_ = 0.0f;
  RenderObserver observer_ = nullptr;
  void* observerUser_ = nullptr;
  AudioTap* tap_ = nullptr;
  alignas(32) float mixLeft_[kChunkFrames];
  alignas(32) float mixRight_[kChunkFrames];
  alignas(32) float voiceChannels_[2][kChunkFrames];  // one voice resampled, before gain and pan
  alignas(32) float scratch_[2][256];                 // windows that cross a sample's or ring's edge, per channel
};

}  // namespace audio
}  // namespace engine
