// The one place the local host creates a recording's WAV file (libsndfile's reason goes into
// the log line), and the mending of a killed recording's header by walking its RIFF chunks.
#include "WavFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/WriteFaults.h"

namespace host {
namespace {
std::atomic<uint64_t> gWavDataLimit{0};
}  // namespace

uint64_t wavDataLimitBytes() {
  const uint64_t set = gWavDataLimit.load(std::memory_order_relaxed);
  return set != 0 ? set : kWavDataLimitBytes;
}

void setWavDataLimitBytes(uint64_t bytes) { gWavDataLimit.store(bytes, std::memory_order_relaxed); }

SNDFILE* openPcm16Wav(const std::string& path, int sampleRate, int channels, int* error) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  // A file of our own, never one a planted link points at; libsndfile gets the descriptor, so a
  // path of any length works (it refuses names of 1 KiB and more).
  errno = 0;
  const int fd = engine::createNewFile(path, kRecordingFilePermissions);
  const int openErrno = errno;
  SNDFILE* file = fd >= 0 ? sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE) : nullptr;
  const int sndErrno = errno;
  if (!file) {
    const int why = fd < 0 ? (openErrno != 0 ? openErrno : EIO) : sndErrno != 0 ? sndErrno : EIO;
    engine::logError("LocalHost", "cannot write the recording %s: %s", path.c_str(),
                     fd < 0 ? std::strerror(why) : sf_strerror(nullptr));
    // What was made here is ours: an empty or torn header is left behind by no one.
    if (fd >= 0) std::remove(path.c_str());
    if (error) *error = why;
  }
  return file;
}

}  // namespace host

namespace host {
namespace {

uint32_t readLe32(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void writeLe32(unsigned char* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

RecordingEnd closeRecordingWav(SNDFILE* file, const std::string& path, int writeError) {
  const bool closed = sf_close(file) == 0;
  if (writeError == 0 && closed) return RecordingEnd::Whole;
  // What reached the disk before the failure stays a playable file: its sizes are made to match.
  WavSizes sizes;
  std::string why;
  if (writeError != 0 && makeWavSizesTrue(path, &sizes, &why) && sizes.frames > 0) {
    engine::logError("LocalHost", "cannot write all of the recording %s: %s; its first %lld frames (%.1f s) are kept",
                     path.c_str(), std::strerror(writeError), static_cast<long long>(sizes.frames),
                     static_cast<double>(sizes.frames) / sizes.sampleRate);
    return RecordingEnd::Cut;
  }
  const std::string reason = writeError == 0 ? "close failed"
                             : why.empty()   ? std::strerror(writeError)
                                             : std::strerror(writeError) + ("; " + why);
  engine::logError("LocalHost", "cannot write the recording %s: %s", path.c_str(), reason.c_str());
  std::remove(path.c_str());
  return RecordingEnd::Failed;
}

bool makeWavSizesTrue(const std::string& path, WavSizes* sizes, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return fail(error, std::strerror(errno));
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return fail(error, "not a regular file");
  const uint64_t fileSize = static_cast<uint64_t>(status.st_size);
  unsigned char riff[12];
  if (::pread(fd, riff, sizeof riff, 0) != static_cast<ssize_t>(sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0) {
    return fail(error, "not a WAV file");
  }
  // Walk the chunks to "data", taking the frame size and rate from "fmt " on the way.
  uint64_t at = 12;
  unsigned blockAlign = 0;
  int rate = 0;
  for (;;) {
    unsigned char head[8];
    if (at + 8 > fileSize || ::pread(fd, head, 8, static_cast<off_t>(at)) != 8) return fail(error, "no data chunk");
    const uint32_t size = readLe32(head + 4);
    if (std::memcmp(head, "fmt ", 4) == 0) {
      unsigned char format[16];
      if (size < 16 || ::pread(fd, format, 16, static_cast<off_t>(at + 8)) != 16) return fail(error, "short fmt chunk");
      if ((format[0] | format[1] << 8) != 1) return fail(error, "not PCM");
      rate = static_cast<int>(readLe32(format + 4));
      blockAlign = format[12] | format[13] << 8;
    } else if (std::memcmp(head, "data", 4) == 0) {
      break;
    }
    at += 8 + uint64_t{size} + (size & 1);
  }
  if (blockAlign == 0 || rate <= 0) return fail(error, "no fmt chunk before the data");
  const uint64_t dataStart = at + 8;
  if (dataStart > fileSize) return fail(error, "no data chunk");
  // Past what the sizes can count, they count what they can; nothing is cut from the file.
  const uint64_t countable = (uint64_t{UINT32_MAX} - (dataStart - 8)) / blockAlign;
  const uint64_t whole = (fileSize - dataStart) / blockAlign;
  const bool tooLong = whole > countable;
  const uint64_t frames = tooLong ? countable : whole;
  const uint64_t dataBytes = frames * blockAlign;
  unsigned char size[4];
  writeLe32(size, static_cast<uint32_t>(dataStart + dataBytes - 8));
  bool ok = ::pwrite(fd, size, 4, 4) == 4;
  writeLe32(size, static_cast<uint32_t>(dataBytes));
  ok = ok && ::pwrite(fd, size, 4, static_cast<off_t>(at + 4)) == 4;
  ok = ok && (tooLong || ::ftruncate(fd, static_cast<off_t>(dataStart + dataBytes)) == 0) && ::fsync(fd) == 0;
  if (!ok) return fail(error, std::strerror(errno));
  if (sizes) *sizes = WavSizes{static_cast<int64_t>(frames), rate};
  return true;
}

}  // namespace host
