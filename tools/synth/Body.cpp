// Plate modes f(a, b) = f11 (r a^2 + b^2) / (r + 1) of an orthotropic board five times longer than wide
// (stiffer along the grain), slightly scattered as a real board is, plus two broad upper resonances.
#include "Body.h"

#include <algorithm>
#include <cmath>

#include "Strings.h"
#include "Timbre.h"

namespace synth {

namespace {
constexpr double kLowestMode = 88.0;     // Hz; measured paulownia bodies have theirs near 73 .. 100 Hz
constexpr double kAnisotropy = 0.2;      // r above
constexpr double kDrainPerSecond = 2.2;  // decay rate (1/s) a partial gains at the centre of a fully coupled mode

std::vector<BoardMode> buildModes() {
  std::vector<BoardMode> modes;
  Noise scatter(0xB0A4D);
  for (int b = 1; b <= 3; ++b) {
    for (int a = 1; a <= 12; ++a) {
      double hz = kLowestMode * (kAnisotropy * a * a + b * b) / (kAnisotropy + 1);
      if (a + b > 2) hz *= 1.0 + 0.05 * scatter.next();
      double q = 28.0 + 4.0 * b + 0.5 * a;
      double radiation = (a % 2 ? 1.0 : 0.6) * (b % 2 ? 1.0 : 0.5) / std::sqrt((double)a);
      modes.push_back({hz, q, a, b, radiation});
    }
  }
  modes.push_back({3300.0, 5.0, 0, 0, 0.35});
  modes.push_back({5200.0, 4.0, 0, 0, 0.25});
  std::sort(modes.begin(), modes.end(), [](const BoardMode& x, const BoardMode& y) { return x.hz < y.hz; });
  return modes;
}
}  // namespace

const std::vector<BoardMode>& boardModes() {
  static const std::vector<BoardMode> modes = buildModes();
  return modes;
}

BridgePoint bridgePoint(double hz) {
  const double x = stringPosition(hz);
  // Bridges stand diagonally: a string's bridge is its vibrating length away from the head bridge near
  // the player; the lowest string lies along the far edge.
  const double length = stringLengthMeters(x);
  return {(0.12 + length) / 1.63, 0.9 - 0.8 * x};
}

double modeShape(const BoardMode& m, BridgePoint p) {
  if (m.along == 0) return 1.0;  // broad upper resonances: every bridge drives them
  return std::sin(kPi * m.along * p.along) * std::sin(kPi * m.across * p.across);
}

std::vector<ModeDrain> modeDrains(double hz, double inharmonicity, size_t maxModes) {
  struct Candidate {
    ModeDrain drain;
    double weight;
  };
  std::vector<Candidate> found;
  const BridgePoint p = bridgePoint(hz);
  for (const auto& m : boardModes()) {
    if (m.along == 0) continue;
    double shape = modeShape(m, p);
    // Per trip round the loop (hz trips a second) the partial loses depth; lower modes are more mobile.
    double depth = kDrainPerSecond * shape * shape * std::sqrt(kLowestMode / m.hz) / hz;
    double bandwidth = m.hz / m.q;
    double n = std::max(1.0, std::round(m.hz / hz));
    double nearest = 1e9;
    for (double k = std::max(1.0, n - 1); k <= n + 1; ++k)
      nearest = std::min(nearest, std::fabs(k * hz * std::sqrt(1 + inharmonicity * k * k) - m.hz));
    if (depth < 1e-5 || nearest > 3 * bandwidth) continue;
    found.push_back({{m.hz, m.q, depth}, depth / (1 + std::pow(nearest / bandwidth, 2))});
  }
  std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.weight > b.weight; });
  if (found.size() > maxModes) found.resize(maxModes);
  std::vector<ModeDrain> out;
  double total = 0;
  for (const auto& c : found) total += c.drain.depth;
  for (auto c : found) {
    if (total > 0.9) c.drain.depth *= 0.9 / total;  // keeps the loop passive
    out.push_back(c.drain);
  }
  return out;
}

Body::Body(double mix, double hz) {
  const BridgePoint p = bridgePoint(hz);
  for (const auto& m : boardModes())
    modes_.push_back({Biquad::bandPass(m.hz, m.q, kSampleRate), mix * m.radiation * modeShape(m, p)});
  dcBlock_ = Biquad::highPass(35.0, 0.7071, kSampleRate);
}

double Body::process(double x) {
  double wet = 0;
  for (auto& m : modes_) wet += m.filter.process(x) * m.gain;
  return dcBlock_.process(x + wet);
}

void Body::reset() {
  for (auto& m : modes_) m.filter.reset();
  dcBlock_.reset();
}

}  // namespace synth
