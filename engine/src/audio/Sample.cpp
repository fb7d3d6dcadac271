// Whole-file decoding through libsndfile into planar float channels.
// Reads in blocks until the decoder stops, so files with a wrong or unknown length still load.
#include "audio/Sample.h"

#include <algorithm>
#include <cmath>

#include "audio/SoundFile.h"

namespace engine {
namespace audio {

std::shared_ptr<const Sample> decodeSampleFile(const std::string& fullPath, std::string* error) {
  SF_INFO info;
  SNDFILE* file = openSoundFile(fullPath, &info, error);
  if (!file) return nullptr;
  auto sample = std::make_shared<Sample>();
  sample->sampleRate = info.samplerate;
  sample->channels = info.channels >= 2 ? 2 : 1;
  const int fileChannels = info.channels;
  if (info.frames > 0 && info.frames < (1LL << 31)) {
    for (int c = 0; c < sample->channels; ++c) sample->data[c].reserve(static_cast<size_t>(info.frames));
  }
  constexpr sf_count_t kBlock = 4096;
  std::vector<float> block(static_cast<size_t>(kBlock) * fileChannels);
  for (;;) {
    const sf_count_t got = sf_readf_float(file, block.data(), kBlock);
    if (got <= 0) break;
    for (sf_count_t i = 0; i < got; ++i) {
      for (int c = 0; c < sample->channels; ++c) sample->data[c].push_back(block[i * fileChannels + c]);
    }
  }
  sf_close(file);
  sample->frames = static_cast<long long>(sample->data[0].size());
  if (sample->frames == 0) {
    *error = "no decodable audio";
    return nullptr;
  }
  for (int c = 0; c < sample->channels; ++c) sample->data[c].shrink_to_fit();
  sample->start = findStart(*sample);
  return sample;
}

long long findStart(const Sample& sample) {
  auto level = [&](long long i) {
    float most = 0.0f;
    for (int c = 0; c < sample.channels; ++c) most = std::max(most, std::fabs(sample.data[c][static_cast<size_t>(i)]));
    return most;
  };
  float top = 0.0f;
  for (long long i = 0; i < sample.frames; ++i) top = std::max(top, level(i));
  if (!(top > 0.0f)) return 0;
  const float loud = top * static_cast<float>(std::pow(10.0, -kAttackDepthDb / 20.0));
  long long attack = 0;
  while (level(attack) < loud) ++attack;
  long long start = attack;
  for (long long i = attack; i >= std::max(0LL, attack - kStartSearchFrames); --i) {
    if (level(i) < level(start)) start = i;  // the latest of equally quiet frames
  }
  return start;
}

}  // namespace audio
}  // namespace engine
