// The ring between the mixer thread and the worklet: frame counters in shared memory, the worklet
// advancing `read` and waking the mixer thread with Atomics.notify on it. The mixer thread never
// allocates, locks or logs; it waits on the counter (a futex) when the ring holds enough. How far it
// renders ahead starts from what the browser says of its output and grows, on the main thread, when
// the worklet finds the ring empty (browsers that report no base latency call it in longer bursts).
#include "audio/web/WebAudioDevice.h"

#include <emscripten.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <cstdint>

#include "audio/Mixer.h"
#include "engine/Log.h"

namespace engine {
namespace audio {
namespace {

constexpr int kQuantum = 128;                     // frames of one Web Audio render quantum
constexpr int kRingFrames = 4096;                 // a power of two, many quanta
constexpr int kRenderTimes = 64;                  // blocks whose render start time is kept (for latency measurement)
constexpr double kPollMs = 1.0;                   // the longest the mixer thread sleeps between looks at the ring
constexpr int kMaxAheadFrames = kRingFrames / 2;  // the most the ring keeps ahead (43 ms at 48 kHz)
constexpr int kGuessAheadFrames = 1024;           // where the browser reports no base latency (Firefox): enough there
constexpr double kWorkletStartMs = 10000;         // a worklet not running this long after it could is reported

// Laid out for the worklet: four 32-bit counters, then the interleaved stereo frames.
struct Ring {
  std::atomic<uint32_t> written{0};    // frames the mixer thread has put in
  std::atomic<uint32_t> read{0};       // frames the worklet has taken out
  std::atomic<uint32_t> underruns{0};  // quanta the worklet played as silence (set by the worklet)
  uint32_t frameCount = kRingFrames;
  float frames[kRingFrames * 2] = {};
};

alignas(16) Ring gRing;
std::atomic<double> gRenderStart[kRenderTimes];  // ms (emscripten_get_now) a block's render began

// clang-format off
EM_JS(int, gz_webaudio_start, (void* ring, int sampleRate, double startMs), {
  var AC = window.AudioContext || window.webkitAudioContext;
  if (!AC || typeof AudioWorkletNode === 'undefined') return 0;
  var ctx = Module.gzAudioContext ||
            (Module.gzAudioContext = new AC({latencyHint: 'interactive', sampleRate: sampleRate}));
  Module.gzAudioRing = ring;  // counters: written, read, underruns (32-bit words)
  // iOS mutes Web Audio with the ring/silent switch unless the page says it plays music.
  try { if (navigator.audioSession) navigator.audioSession.type = 'playback'; } catch (e) {}
  var url = Module.locateFile ? Module.locateFile("gz-audio-worklet.js", "") : 'gz-audio-worklet.js';
  var counters = new Int32Array(wasmMemory.buffer, ring, 2);
  // A worklet that never loads, or never plays once the context runs, is said on the page.
  var failed = function(why) {
    err('the sound did not start: ' + why);
    if (window.gzNotice) gzNotice('声音没有启动：' + why, 'The sound did not start: ' + why + '. Reload the page.');
  };
  var watchdog = function() {
    clearTimeout(Module.gzAudioWatchdog);
    if (ctx.state !== 'running' || !Module.gzAudioNode) return;
    var read = Atomics.load(counters, 1);
    Module.gzAudioWatchdog = setTimeout(function() {
      if (ctx.state === 'running' && Atomics.load(counters, 1) === read) failed('the audio worklet does not play');
    }, startMs);
  };
  var loading = setTimeout(function() { failed('the audio worklet did not load'); }, startMs);
  // The worklet's script is fetched by the page and handed over as a blob: a worklet's own fetch
  // passes no service worker in some browsers (Firefox), and would fail offline.
  Module.gzAudioReady = fetch(url).then(function(r) {
    if (!r.ok) throw new Error(url + ': HTTP ' + r.status);
    return r.blob();
  }).then(function(script) {
    var blobUrl = URL.createObjectURL(new Blob([script], {type: 'text/javascript'}));
    return ctx.audioWorklet.addModule(blobUrl).finally(function() { URL.revokeObjectURL(blobUrl); });
  }).then(function() {
    clearTimeout(loading);
    var node = new AudioWorkletNode(ctx, 'gz-ring-player', {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
      processorOptions: {memory: wasmMemory.buffer, ring: ring}});
    node.connect(ctx.destination);
    if (Module.gzAudioNode) Module.gzAudioNode.disconnect();
    Module.gzAudioNode = node;
    if (Module.onAudioStarted) Module.onAudioStarted(ctx, node);
    ctx.addEventListener('statechange', watchdog);
    watchdog();
  }).catch(function(e) { clearTimeout(loading); failed(String(e)); });
  if (!Module.gzAudioResume) {
    // Browsers start sound only from a user's gesture: the first touch, click or key resumes it.
    Module.gzAudioResume = function() { if (ctx.state !== 'running') ctx.resume(); };
    ['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function(type) {
      window.addEventListener(type, Module.gzAudioResume, {capture: true});
    });
  }
  return 1;
});

// Frames the browser renders in one burst for the device (its base latency): the worklet is called
// that many frames' worth of times in a row, so the ring must hold them all beforehand. 0 where the
// browser does not say (Firefox reports 0).
EM_JS(int, gz_webaudio_burst_frames, (), {
  var ctx = Module.gzAudioContext;
  return ctx && ctx.baseLatency ? Math.ceil(ctx.baseLatency * ctx.sampleRate) : 0;
});

EM_JS(void, gz_webaudio_stop, (), {
  if (Module.gzAudioNode) { Module.gzAudioNode.disconnect(); Module.gzAudioNode = null; }
});

EM_JS(int, gz_webaudio_closed, (), {
  return Module.gzAudioContext && Module.gzAudioContext.state === 'closed' ? 1 : 0;
});
// clang-format on

}  // namespace

bool WebAudioDevice::open(Mixer* mixer, int sampleRate, int bufferFrames, const char** error) {
  close();
  mixer_ = mixer;
  sampleRate_ = sampleRate;
  gRing.written.store(0);
  gRing.read.store(0);
  gRing.underruns.store(0);
  underrunsSeen_ = 0;
  if (!gz_webaudio_start(&gRing, sampleRate, kWorkletStartMs)) {
    *error = "the browser has no AudioWorklet";
    return false;
  }
  // At least one quantum more than a burst, so the mixer thread has a quantum's time to refill.
  const int burst = gz_webaudio_burst_frames();
  aheadFrames_.store(roundedAhead(std::max(bufferFrames, burst > 0 ? burst + kQuantum : kGuessAheadFrames)));
  running_.store(true);
  thread_ = std::thread([this] { run(); });
  return true;
}

void WebAudioDevice::close() {
  if (!thread_.joinable()) return;
  running_.store(false);
  emscripten_futex_wake(&gRing.read, 1);
  thread_.join();
  gz_webaudio_stop();
  lost_ = false;
  lostReported_ = false;
}

void WebAudioDevice::run() {
  while (running_.load(std::memory_order_relaxed)) {
    const uint32_t read = gRing.read.load(std::memory_order_acquire);
    const uint32_t written = gRing.written.load(std::memory_order_relaxed);
    if (written - read + kQuantum > static_cast<uint32_t>(aheadFrames_.load(std::memory_order_relaxed))) {
      // Enough is queued: sleep until the worklet takes a quantum, or at most kPollMs (a wake from the
      // browser's audio thread can come late: the poll bounds how late the next quantum is made).
      emscripten_futex_wait(&gRing.read, read, kPollMs);
      continue;
    }
    gRenderStart[(written / kQuantum) % kRenderTimes].store(emscripten_get_now(), std::memory_order_relaxed);
    mixer_->render(gRing.frames + 2 * (written % kRingFrames), kQuantum);
    gRing.written.store(written + kQuantum, std::memory_order_release);
  }
}

int WebAudioDevice::roundedAhead(int frames) {
  const int ahead = std::min(std::max(frames, kQuantum), kMaxAheadFrames);
  return (ahead + kQuantum - 1) / kQuantum * kQuantum;
}

// Silent quanta grow the ring (doubling, up to its most), each growth logged; otherwise they are
// logged at most once a kDropoutLogSeconds, with how full the ring is.
void WebAudioDevice::watchUnderruns(double now) {
  const uint32_t underruns = gRing.underruns.load(std::memory_order_relaxed);
  if (underruns == underrunsSeen_) return;
  const uint32_t fresh = underruns - underrunsSeen_;
  const int ahead = aheadFrames_.load();
  const int grown = roundedAhead(ahead * 2);
  if (grown <= ahead && now - lastDropoutLog_ < kDropoutLogSeconds) return;  // counted in the next line
  underrunsSeen_ = underruns;
  lastDropoutLog_ = now;
  const uint32_t depth = gRing.written.load(std::memory_order_relaxed) - gRing.read.load(std::memory_order_relaxed);
  if (grown > ahead) {
    aheadFrames_.store(grown);
    logWarning("audio",
               "%u quanta played as silence (%u in all), the ring holding %u frames: it now keeps %d frames ahead "
               "(%.1f ms)",
               fresh, underruns, depth, grown, grown * 1000.0 / sampleRate_);
  } else {
    logWarning("audio", "%u quanta played as silence (%u in all), the ring holding %u frames, at its most %d ahead",
               fresh, underruns, depth, ahead);
  }
}

WebAudioDevice::Change WebAudioDevice::watch(double now) {
  if (isOpen()) watchUnderruns(now);
  if (isOpen() && gz_webaudio_closed()) lost_ = true;
  if (lost_ && !lostReported_) {
    lostReported_ = true;
    return Change::Lost;
  }
  return Change::None;
}

}  // namespace audio
}  // namespace engine

// The time (ms, the page's clock) the mixer began rendering the block holding ring frame `frame`:
// for measuring where a pluck's latency goes.
extern "C" EMSCRIPTEN_KEEPALIVE double gz_audio_render_start(uint32_t frame) {
  return engine::audio::gRenderStart[(frame / engine::audio::kQuantum) % engine::audio::kRenderTimes].load();
}
