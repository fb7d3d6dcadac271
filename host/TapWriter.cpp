// The writer thread (or drain()): pops blocks from the tap, converts them to 16-bit (x 32767, rounded,
// clipped), writes them with libsndfile, naps when the ring is empty, and drains it to the end once told
// to stop; after a failed write it writes no more, and finishing keeps what reached the file.
#include "TapWriter.h"

#include <sndfile.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "WavFile.h"
#include "engine/Log.h"
#include "engine/WriteFaults.h"

namespace host {
namespace {
const char* const kTag = "LocalHost";

// Symmetric: -1 and +1 map to -32767 and +32767 (halves round away from zero); anything beyond is
// clipped, never wrapped.
inline int16_t toPcm16(float x) {
  const double scaled = std::fmin(std::fmax(static_cast<double>(x) * 32767.0, -32767.0), 32767.0);
  return static_cast<int16_t>(std::lround(scaled));
}
}  // namespace

bool TapWriter::open(const std::string& path, int sampleRate, engine::AudioTap* tap) {
  abandon();
  int error = 0;
  SNDFILE* file = openPcm16Wav(path, sampleRate, 2, &error);
  writeError_ = error;
  if (!file) return false;
  file_ = file;
  tap_ = tap;
  path_ = path;
  stopping_ = false;
  writeError_ = 0;
  written_ = 0;
  headerEveryFrames_ = static_cast<uint64_t>(kHeaderSeconds) * static_cast<uint64_t>(sampleRate > 0 ? sampleRate : 1);
  headerAt_ = 0;
  block_.resize(2 * kBlockFrames);
  pcm_.resize(2 * kBlockFrames);
  if (drain_ == Drain::OwnThread) thread_ = std::thread([this] { run(); });
  return true;
}

void TapWriter::syncHeader() {
  sf_command(file_, SFC_UPDATE_HEADER_NOW, nullptr, 0);
  sf_write_sync(file_);
}

void TapWriter::writeWhatTheTapHolds() {
  for (size_t n; (n = tap_->pop(block_.data(), kBlockFrames)) > 0;) {
    if (writeError_.load(std::memory_order_relaxed) != 0) continue;  // keep draining: the ring never overflows
    for (size_t i = 0; i < 2 * n; ++i) pcm_[i] = toPcm16(block_[i]);
    // The WAV's sizes count so much and no more: the frames up to it are written, then it is full.
    const uint64_t room = wavDataLimitBytes() / kFrameBytes - written_.load(std::memory_order_relaxed);
    const size_t fits = n > room ? static_cast<size_t>(room) : n;
    int fault = engine::writeFaultAtWrite(path_);
    errno = 0;
    if (fault == 0 &&
        sf_writef_short(file_, pcm_.data(), static_cast<sf_count_t>(fits)) == static_cast<sf_count_t>(fits)) {
      const uint64_t written = written_.fetch_add(fits, std::memory_order_release) + fits;
      if (written - headerAt_ >= headerEveryFrames_) {
        syncHeader();
        headerAt_ = written;
      }
      if (fits < n) {
        engine::logWarning(kTag, "mix recording: %s reached the largest size a WAV file can count", path_.c_str());
        writeError_.store(EOVERFLOW, std::memory_order_release);
      }
    } else {
      if (fault == 0) fault = errno != 0 ? errno : EIO;
      writeError_.store(fault, std::memory_order_release);
    }
  }
}

void TapWriter::run() {
  for (;;) {
    // Read the flag before draining: once it is seen, this pass empties what the producer left.
    const bool last = stopping_.load(std::memory_order_acquire);
    writeWhatTheTapHolds();
    if (last) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(kNapMs));
  }
}

void TapWriter::drain() {
  if (drain_ == Drain::Caller && file_) writeWhatTheTapHolds();
}

void TapWriter::stopThread() {
  if (!thread_.joinable()) return;
  stopping_.store(true, std::memory_order_release);
  thread_.join();
}

RecordingEnd TapWriter::finish() {
  if (!file_) {
    engine::logError(kTag, "cannot write the recording: no file is open");
    return RecordingEnd::Failed;
  }
  stopThread();
  drain();  // what the producer left, when no thread writes
  SNDFILE* file = file_;
  file_ = nullptr;
  return closeRecordingWav(file, path_, writeError());
}

void TapWriter::abandon() {
  if (!file_) return;
  stopThread();
  sf_close(file_);
  file_ = nullptr;
  std::remove(path_.c_str());
}

}  // namespace host
