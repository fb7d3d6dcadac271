// The music decoder thread: reads blocks through libsndfile and writes them into the ring,
// rewinding at the end of a looping file so that passes join without a gap.
#include "audio/MusicStream.h"

#include "audio/SoundFile.h"

#include <algorithm>
#include <chrono>

namespace engine {
namespace audio {
namespace {
constexpr long long kBlockFrames = 4096;
}

std::unique_ptr<MusicStream> MusicStream::open(const std::string& fullPath, bool loop, std::string* error) {
  SF_INFO info;
  SNDFILE* file = openSoundFile(fullPath, &info, error);
  if (!file) return nullptr;
  std::unique_ptr<MusicStream> stream(new MusicStream());
  stream->path_ = fullPath;
  stream->file_ = file;
  stream->sampleRate_ = info.samplerate;
  stream->fileChannels_ = info.channels;
  stream->channels_ = info.channels >= 2 ? 2 : 1;
  stream->loop_ = loop;
  for (int c = 0; c < stream->channels_; ++c) stream->ring_[c].assign(kRingFrames, 0.0f);
  stream->thread_ = std::thread([s = stream.get()] { s->run(); });
  return stream;
}

MusicStream::~MusicStream() {
  quit_.store(true);
  if (thread_.joinable()) thread_.join();
  if (file_) sf_close(file_);
}

bool MusicStream::rewind() {
  if (sf_seek(file_, 0, SEEK_SET) == 0) return true;
  // Some decoders cannot seek; reopening gives the same stream from its start.
  sf_close(file_);
  SF_INFO info{};
  file_ = sf_open(path_.c_str(), SFM_READ, &info);
  return file_ != nullptr && info.channels == fileChannels_;
}

void MusicStream::run() {
  std::vector<float> block(static_cast<size_t>(kBlockFrames) * fileChannels_);
  long long passFrames = 0;  // frames decoded in the current pass through the file
  long long written = 0;
  while (!quit_.load(std::memory_order_relaxed)) {
    const long long space = kRingFrames - (written - consumed_.load(std::memory_order_acquire));
    if (space < kBlockFrames) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    const sf_count_t got = file_ ? sf_readf_float(file_, block.data(), kBlockFrames) : 0;
    if (got <= 0) {
      // A looping file that decoded something in this pass starts over; otherwise the stream ends.
      if (loop_ && passFrames > 0 && rewind()) {
        passFrames = 0;
        continue;
      }
      end_.store(written, std::memory_order_release);
      return;
    }
    for (sf_count_t i = 0; i < got; ++i) {
      const size_t slot = static_cast<size_t>((written + i) & (kRingFrames - 1));
      for (int c = 0; c < channels_; ++c) ring_[c][slot] = block[i * fileChannels_ + c];
    }
    written += got;
    passFrames += got;
    written_.store(written, std::memory_order_release);
  }
}

void MusicStream::waitForFrames(long long frames) const {
  frames = std::min(frames, kRingFrames - kBlockFrames);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (endFrame() < 0 && framesWritten() - consumed_.load(std::memory_order_acquire) < frames &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

}  // namespace audio
}  // namespace engine
