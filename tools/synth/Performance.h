// Plays a parsed melody on the synthesized instrument: every note is a plucked string (or a tremolo),
// chords are rolled, a re-struck pitch damps its previous note, and loops wrap their ringing.
#pragma once
#include <vector>

#include "Melody.h"

namespace synth {

// The rendered piece, mono at kSampleRate. For a looping melody the length is exactly the written
// music times `repeat`, and the tails of the last notes sound over the start, so the loop is seamless.
// A one-shot melody gets a one-second ringing tail faded to silence.
std::vector<float> renderMelody(const Melody& melody);

}  // namespace synth
