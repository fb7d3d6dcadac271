// Opening a recording's WAV file (16-bit PCM) for writing, shared by the microphone recorder and
// the mix tap's writer; a file that cannot be made is logged by name. Closing one that a write
// failure cut short, and mending the sizes of one whose writer was killed before it could close it.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>

#include "recording/RecordingFiles.h"

namespace host {

// Creates `path` afresh (engine::createNewFile, 0600: a link planted there is replaced, never
// followed) and opens it for writing. The open file (the caller closes it with sf_close), or null
// after one log line naming `path`, with `error` (when given) set to the errno (EIO when there is
// none) and no empty or torn header left.
SNDFILE* openPcm16Wav(const std::string& path, int sampleRate, int channels, int* error = nullptr);

// Bytes of sound a WAV's 32-bit sizes count at most, kept a little below 4 GiB (6 h 12 min of 48 kHz
// stereo): a recording stops there (its writer reports EOVERFLOW) and keeps what it has.
constexpr uint64_t kWavDataLimitBytes = 0xFFFF0000u;
// The limit the writers apply: kWavDataLimitBytes, or what a test set (0 restores it). Any thread.
uint64_t wavDataLimitBytes();
void setWavDataLimitBytes(uint64_t bytes);

constexpr uint64_t kPcmWavHeaderBytes = 44;  // RIFF, fmt and data chunk heads of a PCM file

enum class RecordingEnd {
  Whole,   // every frame is in the file
  Cut,     // a write failed (a full disk): the frames before it are kept, the header true (logged)
  Failed,  // nothing usable: no file was open, or nothing could be kept (logged, the file removed)
};

// Closes a recording's WAV whose writing ended with `writeError` (an errno, 0 for none) and says
// what is left of it.
RecordingEnd closeRecordingWav(SNDFILE* file, const std::string& path, int writeError);

struct WavSizes {
  int64_t frames = 0;  // whole frames in the data chunk
  int sampleRate = 0;
};

// Rewrites the RIFF and data sizes of the PCM WAV at `path` to cover every whole frame the file
// holds (a torn last frame is cut off); of a file longer than the sizes can count, the frames they
// can (the rest stays in the file, unread by players). False, with `error` saying why, when it is no PCM WAV or
// cannot be read or written; the file is then left as it was.
bool makeWavSizesTrue(const std::string& path, WavSizes* sizes, std::string* error);

}  // namespace host
