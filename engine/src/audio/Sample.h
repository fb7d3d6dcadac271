// A decoded sound file held in memory as planar float channels, and the libsndfile decoder for it.
// Samples are created on the main thread and shared (read-only) with the mixer's voices.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace audio {

struct Sample {
  int sampleRate = 0;
  int channels = 0;  // 1 or 2 (files with more channels keep their first two)
  long long frames = 0;
  std::vector<float> data[2];  // one array per channel, `frames` long
};

// Decodes a whole file (WAV, MP3, anything libsndfile reads). Returns null and sets `error`
// when the file cannot be opened or holds no decodable audio; a truncated file yields what decodes.
std::shared_ptr<const Sample> decodeSampleFile(const std::string& fullPath, std::string* error);

}  // namespace audio
}  // namespace engine
