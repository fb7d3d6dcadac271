// Tempo and meter estimation: a sweep of beat lengths scored by how onsets sit on the beats and
// their subdivisions, a least-squares refinement, and the meter whose downbeats carry the accents.
#include "recording/BeatGrid.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSlowestBpm = 40, kFastestBpm = 180;
constexpr double kSweepStep = 1.004;  // 0.4 % between tried beat lengths
constexpr double kOnBeat = 0.1;       // beats an onset may miss its beat by and still mark it
constexpr double kOnGrid = 0.06;      // beats an onset may miss its grid point by
constexpr double kSteadyFit = 0.7;    // share of onsets that must sit on the grid
constexpr size_t kOpening = 48;       // onsets the tempo sweep looks at

struct Fit {
  double score = -1e9;
  double gridShare = 0;
};

Fit scoreBeat(const std::vector<BeatOnset>& onsets, double secondsPerBeat) {
  const double origin = onsets.front().seconds;
  size_t onBeat = 0, onGrid = 0, fitting = 0;
  long lastMarked = -1, beatsMarked = 0;
  for (const BeatOnset& o : onsets) {
    const double x = (o.seconds - origin) / secondsPerBeat;
    const double beat = std::round(x);
    if (std::fabs(x - beat) < kOnBeat) {
      ++onBeat;
      if (static_cast<long>(beat) != lastMarked) ++beatsMarked;
      lastMarked = static_cast<long>(beat);
    }
    if (std::fabs(x - std::round(x * 4) / 4) < kOnGrid) {
      onGrid += 2;
    } else if (std::fabs(x - std::round(x * 3) / 3) < kOnGrid) {
      onGrid += 1;  // triplets are the rarer reading: a tempo that needs fewer of them wins
    }
    if (std::fabs(x - nearestSubdivision(x)) < kOnGrid) ++fitting;
  }
  const double count = static_cast<double>(onsets.size());
  const double beats = std::round((onsets.back().seconds - origin) / secondsPerBeat) + 1;
  Fit fit;
  fit.gridShare = fitting / count;
  // Marked beats favour the true beat over its subdivisions, onsets on beats over its multiples.
  fit.score = beatsMarked / beats - (count - onBeat) / count + onGrid / count;
  return fit;
}

// Least squares of onset seconds on their grid points (in beats): the beat length and origin.
void refine(const std::vector<BeatOnset>& onsets, BeatGrid& grid) {
  for (int pass = 0; pass < 3; ++pass) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double n = static_cast<double>(onsets.size());
    for (const BeatOnset& o : onsets) {
      const double g = nearestSubdivision(grid.beatOf(o.seconds));
      sx += g;
      sy += o.seconds;
      sxx += g * g;
      sxy += g * o.seconds;
    }
    const double denominator = n * sxx - sx * sx;
    if (denominator <= 0) return;
    const double slope = (n * sxy - sx * sy) / denominator;
    if (!(slope > 60 / kFastestBpm / kSweepStep && slope < 60 / kSlowestBpm * kSweepStep)) return;
    grid.secondsPerBeat = slope;
    grid.origin = (sy - slope * sx) / n;
  }
}

// Beats per bar whose downbeats stand out most from the other beats; 4/4 unless another is clear.
int chooseMeter(const std::vector<BeatOnset>& onsets, const BeatGrid& grid) {
  std::vector<double> accent;
  for (const BeatOnset& o : onsets) {
    const double x = grid.beatOf(o.seconds);
    const long beat = std::lround(x);
    if (beat < 0 || std::fabs(x - beat) >= kOnBeat) continue;
    if (static_cast<size_t>(beat) >= accent.size()) accent.resize(static_cast<size_t>(beat) + 1, 0);
    accent[static_cast<size_t>(beat)] += o.weight;
  }
  auto contrast = [&](int meter) {
    double down = 0, other = 0;
    size_t downCount = 0, otherCount = 0;
    for (size_t b = 0; b < accent.size(); ++b) {
      if (b % static_cast<size_t>(meter) == 0) {
        down += accent[b];
        ++downCount;
      } else {
        other += accent[b];
        ++otherCount;
      }
    }
    return (downCount ? down / downCount : 0) - (otherCount ? other / otherCount : 0);
  };
  if (accent.size() < 6) return 4;
  const double two = contrast(2), three = contrast(3), four = contrast(4);
  constexpr double kClearly = 0.3;
  if (three > std::max(two, four) + kClearly) return 3;
  if (two > four + kClearly) return 2;
  return 4;
}

}  // namespace

int BeatGrid::tempo() const { return static_cast<int>(std::lround(60.0 / secondsPerBeat)); }

double nearestSubdivision(double beats) {
  const double beat = std::floor(beats);
  const double sixteenth = beat + std::round((beats - beat) * 4) / 4;
  const double triplet = beat + std::round((beats - beat) * 3) / 3;
  return std::fabs(beats - sixteenth) <= std::fabs(beats - triplet) ? sixteenth : triplet;
}

BeatGrid estimateBeatGrid(const std::vector<BeatOnset>& onsets) {
  BeatGrid grid;
  grid.origin = onsets.empty() ? 0 : onsets.front().seconds;
  if (onsets.size() < 3) return grid;
  // The sweep's steps would drift over a long performance, so it looks at the opening only; the
  // refinement then takes in ever more of the onsets, each pass keeping the last one's grid.
  const std::vector<BeatOnset> opening(onsets.begin(), onsets.begin() + std::min<size_t>(onsets.size(), kOpening));
  Fit best;
  double bestBeat = 1.0;
  for (double beat = 60 / kFastestBpm; beat <= 60 / kSlowestBpm; beat *= kSweepStep) {
    const Fit fit = scoreBeat(opening, beat);
    if (fit.score > best.score + 1e-9) {
      best = fit;
      bestBeat = beat;
    }
  }
  if (best.gridShare < kSteadyFit) return grid;
  grid.secondsPerBeat = bestBeat;
  for (size_t count = opening.size();; count *= 2) {
    refine(std::vector<BeatOnset>(onsets.begin(), onsets.begin() + std::min(count, onsets.size())), grid);
    if (count >= onsets.size()) break;
  }
  // Beat 0 is the first onset's beat: leading silence is not part of the music.
  grid.origin += std::round(grid.beatOf(onsets.front().seconds)) * grid.secondsPerBeat;
  grid.steady = true;
  grid.beatsPerBar = chooseMeter(onsets, grid);
  return grid;
}
