// Resonances of a long paulownia box: an air mode, a few plate modes and a soft upper presence.
// Frequencies and levels were set by ear; Q values keep the ringing short (tens of milliseconds).
#include "Body.h"

#include "Timbre.h"

namespace synth {

namespace {
struct ModeSpec {
    double hz, q, gain;
};
const ModeSpec kModes[] = {
    {98, 7, 0.9}, {196, 9, 0.7}, {305, 11, 0.55}, {470, 12, 0.45},
    {720, 10, 0.35}, {1150, 8, 0.3}, {2400, 4, 0.2},
};
}  // namespace

Body::Body(double mix) : mix_(mix) {
    for (const auto& m : kModes) modes_.push_back({Biquad::bandPass(m.hz, m.q, kSampleRate), m.gain});
    dcBlock_ = Biquad::highPass(35.0, 0.7071, kSampleRate);
}

double Body::process(double x) {
    double wet = 0;
    for (auto& m : modes_) wet += m.filter.process(x) * m.gain;
    return dcBlock_.process(x + mix_ * wet);
}

void Body::reset() {
    for (auto& m : modes_) m.filter.reset();
    dcBlock_.reset();
}

}  // namespace synth
