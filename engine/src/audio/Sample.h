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
  // Where a one-shot starts: the quietest frame of the few just before the attack (the first frame
  // within kAttackDepthDb of the peak). A lead-in before it, and an encoder's pre-echo there, are not
  // heard; starting where the signal is nearest zero makes no step.
  long long start = 0;
};

constexpr double kAttackDepthDb = 30.0;
constexpr int kStartSearchFrames = 16;  // how far before the attack the quietest frame is looked for

// The start frame of `sample` as above (0 when it is silent or loud from its first frame).
long long findStart(const Sample& sample);

// Decodes a whole file (WAV, MP3, anything libsndfile reads). Returns null and sets `error`
// when the file cannot be opened or holds no decodable audio; a truncated file yields what decodes.
std::shared_ptr<const Sample> decodeSampleFile(const std::string& fullPath, std::string* error);

}  // namespace audio
}  // namespace engine
