// Where a sound's attack is heard in a rendered signal: the first millisecond whose RMS comes within
// a depth (20 dB by default) of the loudest millisecond. Used by tests and latency benchmarks alike.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {
namespace testing {

// RMS of every window of `window` frames: result[i] covers x[i, i + window).
std::vector<double> windowRms(const std::vector<float>& x, size_t window);

// First frame at or after `from` where a 1 ms window's RMS is within `depthDb` of the loudest 1 ms
// window at or after `from`; -1 when the signal there is silent or shorter than a millisecond.
long long attackFrame(const std::vector<float>& x, int rate, size_t from = 0, double depthDb = 20.0);

}  // namespace testing
}  // namespace engine
