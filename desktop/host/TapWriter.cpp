// The writer thread: pops blocks from the tap, converts them to 16-bit (x 32767, rounded, clipped),
// writes them with libsndfile, naps when the ring is empty, and drains it to the end once told to stop.
#include "TapWriter.h"

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "WavFile.h"
#include "engine/Log.h"
#include "engine/WriteFaults.h"

namespace desktop {
namespace {
const char* const kTag = "DesktopHost";

// Symmetric: -1 and +1 map to -32767 and +32767 (halves round away from zero); anything beyond is
// clipped, never wrapped.
inline int16_t toPcm16(float x) {
  const double scaled = std::fmin(std::fmax(static_cast<double>(x) * 32767.0, -32767.0), 32767.0);
  return static_cast<int16_t>(std::lround(scaled));
}
}  // namespace

bool TapWriter::open(const std::string& path, int sampleRate, engine::AudioTap* tap) {
  abandon();
  SNDFILE* file = openPcm16Wav(path, sampleRate, 2);
  if (!file) return false;
  file_ = file;
  tap_ = tap;
  path_ = path;
  stopping_ = false;
  failed_ = false;
  written_ = 0;
  headerEveryFrames_ = static_cast<uint64_t>(kHeaderSeconds) * static_cast<uint64_t>(sampleRate > 0 ? sampleRate : 1);
  thread_ = std::thread([this] { run(); });
  return true;
}

void TapWriter::syncHeader() {
  sf_command(file_, SFC_UPDATE_HEADER_NOW, nullptr, 0);
  sf_write_sync(file_);
}

void TapWriter::run() {
  std::vector<float> block(2 * kBlockFrames);
  std::vector<int16_t> pcm(2 * kBlockFrames);
  uint64_t headerAt = 0;  // frames the header counted at its last rewrite
  for (;;) {
    // Read the flag before draining: once it is seen, this pass empties what the producer left.
    const bool last = stopping_.load(std::memory_order_acquire);
    for (size_t n; (n = tap_->pop(block.data(), kBlockFrames)) > 0;) {
      if (failed_.load(std::memory_order_relaxed)) continue;  // keep draining, so the ring never overflows
      for (size_t i = 0; i < 2 * n; ++i) pcm[i] = toPcm16(block[i]);
      if (engine::writeFaultAtWrite(path_) == 0 &&
          sf_writef_short(file_, pcm.data(), static_cast<sf_count_t>(n)) == static_cast<sf_count_t>(n)) {
        const uint64_t written = written_.fetch_add(n, std::memory_order_release) + n;
        if (written - headerAt >= headerEveryFrames_) {
          syncHeader();
          headerAt = written;
        }
      } else {
        failed_.store(true, std::memory_order_relaxed);
      }
    }
    if (last) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(kNapMs));
  }
}

bool TapWriter::stopThread() {
  if (!thread_.joinable()) return false;
  stopping_.store(true, std::memory_order_release);
  thread_.join();
  return !failed_.load();
}

bool TapWriter::finish() {
  if (!file_) {
    engine::logError(kTag, "cannot write the recording: no file is open");
    return false;
  }
  const bool written = stopThread();
  const int full = engine::writeFaultAtWrite(path_);
  const std::string error = written ? "" : full ? std::strerror(full) : sf_strerror(file_);
  const bool closed = sf_close(file_) == 0;
  file_ = nullptr;
  if (!written || !closed) {
    engine::logError(kTag, "cannot write the recording %s: %s", path_.c_str(), written ? "close failed" : error.c_str());
    std::remove(path_.c_str());
    return false;
  }
  return true;
}

void TapWriter::abandon() {
  if (!file_) return;
  stopThread();
  sf_close(file_);
  file_ = nullptr;
  std::remove(path_.c_str());
}

}  // namespace desktop
