// A one-shot sample resampled once at one fixed step to the device rate, from its start to its end:
// voices at that step mix it by gain and pan alone. Made off the audio thread, read-only after.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {
namespace audio {

struct ResampledPcm {
  int channels = 1;
  long long frames = 0;        // output frames, up to where the resampled voice would end
  uint64_t start = 0;          // the sample position of frame 0, 32.32 fixed point
  uint64_t step = 0;           // input frames per output frame, 32.32 fixed point
  std::vector<float> data[2];  // `frames` per channel
  size_t bytes() const { return static_cast<size_t>(frames) * channels * sizeof(float); }
};

}  // namespace audio
}  // namespace engine
