// The metronome's clicks: a short wooden knock, higher on the first beat of a bar.
#pragma once
#include <vector>

namespace synth {

// One click, mono at kSampleRate: the MP3 lead-in of silence, then about 60 ms of knock.
std::vector<float> renderClick(bool strong);

}  // namespace synth
