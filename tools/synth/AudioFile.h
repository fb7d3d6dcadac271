// Mono audio files through libsndfile: MP3 (LAME, gapless through its info tag) and WAV out, any format in.
// Errors come back as text so that the tools can name the file and the cause.
#pragma once
#include <string>
#include <vector>

namespace synth {

struct Audio {
  std::vector<float> samples;  // first channel only
  int sampleRate = 0;
};

// Writes `samples` (mono, -1..1) as MP3 when the name ends in ".mp3", else as 16-bit WAV.
// Returns an empty string on success, else what went wrong.
std::string writeAudio(const std::string& path, const std::vector<float>& samples, int sampleRate);

// Reads the first channel of any file libsndfile decodes; `error` is set on failure.
bool readAudio(const std::string& path, Audio& out, std::string& error);

}  // namespace synth
