// The one place the desktop host creates a recording's WAV file; libsndfile's reason goes into
// the log line.
#include "WavFile.h"

#include <cstring>

#include "engine/Log.h"
#include "engine/WriteFaults.h"

namespace desktop {

SNDFILE* openPcm16Wav(const std::string& path, int sampleRate, int channels) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  const int refused = engine::writeFaultAtOpen(path);
  SNDFILE* file = refused ? nullptr : sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    engine::logError("DesktopHost", "cannot write the recording %s: %s", path.c_str(),
                     refused ? std::strerror(refused) : sf_strerror(nullptr));
  }
  return file;
}

}  // namespace desktop
