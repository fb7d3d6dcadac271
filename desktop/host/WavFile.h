// Opening a recording's WAV file (16-bit PCM) for writing, shared by the microphone recorder and
// the mix tap's writer; a file that cannot be made is logged by name.
#pragma once

#include <sndfile.h>

#include <string>

namespace desktop {

// The open file (the caller closes it with sf_close), or null after one log line naming `path`.
SNDFILE* openPcm16Wav(const std::string& path, int sampleRate, int channels);

}  // namespace desktop
