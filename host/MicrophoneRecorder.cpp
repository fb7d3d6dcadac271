// The device queues the microphone's audio and the main thread dequeues it into the WAV
// (libsndfile), rewriting the header's sizes every few seconds.
#include "MicrophoneRecorder.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "WavFile.h"
#include "engine/Log.h"
#include "engine/WriteFaults.h"

namespace host {
namespace {
const char* const kTag = "LocalHost";
size_t gMemoryLimitBytes = 0;  // 0: kMicrophoneMemoryLimitBytes
}  // namespace

size_t microphoneMemoryLimitBytes() { return gMemoryLimitBytes != 0 ? gMemoryLimitBytes : kMicrophoneMemoryLimitBytes; }
void setMicrophoneMemoryLimitBytes(size_t bytes) { gMemoryLimitBytes = bytes; }

MicrophoneRecorder::~MicrophoneRecorder() {
  closeDevice();
  if (file_) sf_close(file_);  // what was written stays, as after a crash
}

bool MicrophoneRecorder::start(const std::string& wavPath) {
  discard();
  started_ = true;
  wavPath_ = wavPath;
  sampleRate_ = 48000;
  captured_ = headerAt_ = written_ = 0;
  writeError_ = 0;
  capturing_ = device_ && device_->open(48000, &sampleRate_);
  if (!device_) engine::logWarning(kTag, "microphone: this program gives the host none");
  file_ = openPcm16Wav(wavPath_, sampleRate_, 1);
  if (capturing_) engine::log(kTag, "microphone: recording at %d Hz to %s", sampleRate_, wavPath_.c_str());
  return capturing_;
}

void MicrophoneRecorder::write(const int16_t* samples, size_t count) {
  captured_ += count;
  if (!file_) {
    if (writeError_ != 0) return;  // memory is full: what it holds is what the recording keeps
    const size_t limit = microphoneMemoryLimitBytes() / sizeof(int16_t);
    const size_t fits = std::min(count, limit > samples_.size() ? limit - samples_.size() : 0);
    samples_.insert(samples_.end(), samples, samples + fits);
    if (fits < count) {
      writeError_ = ENOBUFS;
      engine::logWarning(kTag, "microphone: %s cannot be made and memory holds no more (%zu samples); capture stops",
                         wavPath_.c_str(), samples_.size());
    }
    return;
  }
  if (writeError_ != 0) return;  // the file keeps what it had when the disk filled
  // The WAV's sizes count so much and no more: the samples up to it are written, then it is full.
  const uint64_t room = wavDataLimitBytes() / sizeof(int16_t) - written_;
  const size_t fits = count > room ? static_cast<size_t>(room) : count;
  const int fault = engine::writeFaultAtWrite(wavPath_);
  errno = 0;
  if (fault != 0 || sf_write_short(file_, samples, static_cast<sf_count_t>(fits)) != static_cast<sf_count_t>(fits)) {
    writeError_ = fault != 0 ? fault : errno != 0 ? errno : EIO;
    engine::logError(kTag, "microphone: cannot write %s: %s; writing stops here", wavPath_.c_str(),
                     std::strerror(writeError_));
    return;
  }
  written_ += fits;
  if (fits < count) {
    writeError_ = EOVERFLOW;
    engine::logWarning(kTag, "microphone: %s reached the largest size a WAV file can count", wavPath_.c_str());
    return;
  }
  if (captured_ - headerAt_ >= static_cast<size_t>(kHeaderSeconds) * static_cast<size_t>(sampleRate_)) {
    sf_command(file_, SFC_UPDATE_HEADER_NOW, nullptr, 0);
    sf_write_sync(file_);
    headerAt_ = captured_;
  }
}

void MicrophoneRecorder::pump() {
  if (!capturing_) return;
  int16_t chunk[4096];
  for (size_t count; (count = device_->read(chunk, sizeof chunk / sizeof chunk[0])) > 0;) write(chunk, count);
}

RecordingEnd MicrophoneRecorder::stop() {
  if (!started_) {
    engine::logWarning(kTag, "microphone: stop without a recording");
    return RecordingEnd::Failed;
  }
  if (capturing_) device_->pause();
  pump();
  closeDevice();
  started_ = false;
  RecordingEnd finished = RecordingEnd::Whole;
  if (!file_) {  // the file could not be made at the start: one more try with what was kept
    if (!writeWav16Mono(wavPath_, samples_, sampleRate_))
      finished = RecordingEnd::Failed;
    else if (writeError_ != 0)
      finished = RecordingEnd::Cut;
  } else {
    finished = closeRecordingWav(file_, wavPath_, writeError_);
    file_ = nullptr;
  }
  if (finished == RecordingEnd::Whole) {
    engine::log(kTag, "microphone: wrote %zu samples to %s", captured_, wavPath_.c_str());
  }
  samples_.clear();
  samples_.shrink_to_fit();
  return finished;
}

void MicrophoneRecorder::discard() {
  closeDevice();
  started_ = false;
  samples_.clear();
  if (file_) {
    sf_close(file_);
    file_ = nullptr;
    std::remove(wavPath_.c_str());
  }
}

void MicrophoneRecorder::closeDevice() {
  if (capturing_) device_->close();
  capturing_ = false;
}

bool writeWav16Mono(const std::string& path, const std::vector<int16_t>& samples, int sampleRate) {
  SNDFILE* file = openPcm16Wav(path, sampleRate, 1);
  if (!file) return false;
  const sf_count_t count = static_cast<sf_count_t>(samples.size());
  const int full = engine::writeFaultAtWrite(path);
  const bool allWritten = full == 0 && sf_write_short(file, samples.data(), count) == count;
  const bool closed = sf_close(file) == 0;
  if (!allWritten || !closed) {
    engine::logError(kTag, "cannot write the recording %s: %s", path.c_str(),
                     full ? std::strerror(full) : "write failed");
    std::remove(path.c_str());
    return false;
  }
  return true;
}

}  // namespace host
