// Beat finding in four steps: the pulse (the finest grid the onsets share, from their differences),
// the pulse followed through the take (a phase-locked count of pulses), the counted level (the
// multiple of the pulse a musician writes as the beat) and the meter with its first downbeat.
#include "recording/BeatGrid.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kShortestPulse = 0.08, kLongestPulse = 1.6;  // seconds
constexpr double kSweepStep = 1.004;                          // 0.4 % between tried pulses
constexpr size_t kOpening = 64;                               // onsets the pulse sweep looks at
constexpr double kPairSpan = 2.0;   // seconds of onset differences compared (four pulses when longer)
constexpr double kSteadyFit = 0.3;  // the pulse's fit below which nothing steady was played

// Mean cosine of the differences between nearby onsets against `period`: 1 when every difference is a
// whole number of periods. Only nearby pairs, so a slow tempo change does not blur it.
double pulseFit(const std::vector<double>& t, double period) {
  const double span = std::max(kPairSpan, 4 * period);
  double sum = 0;
  long count = 0;
  for (size_t i = 0; i < t.size(); ++i)
    for (size_t j = i + 1; j < t.size() && t[j] - t[i] < span; ++j) {
      sum += std::cos(2 * kPi * (t[j] - t[i]) / period);
      ++count;
    }
  return count ? sum / static_cast<double>(count) : -1;
}

// The longest period at a peak of the fit nearly as good as the best: the finest grid the onsets
// share, not a multiple that only most of them share nor a fraction that fits no better. 0 when none.
double findPulse(const std::vector<double>& t) {
  std::vector<double> periods, fits;
  for (double p = kShortestPulse; p <= kLongestPulse; p *= kSweepStep) {
    periods.push_back(p);
    fits.push_back(pulseFit(t, p));
  }
  const double best = *std::max_element(fits.begin(), fits.end());
  if (best < kSteadyFit) return 0;
  for (size_t i = periods.size() - 1; i-- > 1;) {
    if (fits[i] >= 0.85 * best && fits[i] >= fits[i - 1] && fits[i] >= fits[i + 1]) return periods[i];
  }
  return 0;
}

struct PulseTrack {
  std::vector<long> index;    // per onset, the pulse it falls on
  std::vector<bool> onPulse;  // per onset: close to its pulse (the others fall between pulses)
  double period = 0;          // the median period followed
};

// The closing onsets the count lost (two or more after its last anchor): when they all sit on the
// pulses drawn out by one slowing (up to 1.6 times the pace), and clearly better than at the pace
// held, a closing ritardando too short for the count to follow: they are counted on those pulses.
void countClosingRitardando(const std::vector<double>& t, double anchor, long at, double p, PulseTrack& track) {
  size_t from = t.size();
  while (from > 0 && !track.onPulse[from - 1]) --from;
  if (from == 0 || t.size() - from < 2) return;
  auto worstError = [&](double stretch) {
    double worst = 0;
    long previous = at;
    for (size_t k = from; k < t.size(); ++k) {
      const double pulses = (t[k] - anchor) / (p * stretch);
      const long g = at + std::lround(pulses);
      if (g <= previous) return 1.0;
      worst = std::max(worst, std::fabs(pulses - std::round(pulses)));
      previous = g;
    }
    return worst;
  };
  double best = 1, bestError = worstError(1);
  for (double stretch = 1.04; stretch <= 1.6 + 1e-9; stretch += 0.02) {
    const double error = worstError(stretch);
    if (error < bestError - 1e-9) {
      bestError = error;
      best = stretch;
    }
  }
  if (best == 1 || bestError > 0.15 || worstError(1) < 0.25) return;
  for (size_t k = from; k < t.size(); ++k) {
    track.index[k] = at + std::lround((t[k] - anchor) / (p * best));
    track.onPulse[k] = true;
  }
}

// The closing figure of a ritardando, a long note, a short one and the closing note (a dotted
// quarter, an eighth and the last note), where the count put the short note on the pulse and the
// closing note one pulse on: read so, the last note would come faster than the slowing before it,
// while with the short note half a pulse earlier both keep on slowing. Then the short note lies
// between the pulses and the closing note on the pulse the count gave the short one.
void countClosingDottedFigure(const std::vector<double>& t, double period, PulseTrack& track) {
  const size_t n = t.size();
  if (n < 4) return;
  const size_t longNote = n - 3, shortNote = n - 2, closing = n - 1;
  std::vector<long>& g = track.index;
  if (!track.onPulse[longNote] || !track.onPulse[shortNote] || g[closing] - g[shortNote] != 1) return;
  const long longPulses = g[shortNote] - g[longNote];
  if (longPulses < 2) return;
  const double longPace = (t[shortNote] - t[longNote]) / static_cast<double>(longPulses);
  const double lastGap = t[closing] - t[shortNote];
  const bool slowing = longPace > 1.1 * period;
  const bool fasterAtTheEnd = lastGap < 0.87 * longPace;  // beyond what a hand's jitter makes of it
  // Read as a dotted figure: the paces of the long note and of the half-pulse short one.
  const double dottedPace = (t[shortNote] - t[longNote]) / (static_cast<double>(longPulses) - 0.5);
  const double slowsOn = (lastGap / 0.5) / dottedPace;
  if (!slowing || !fasterAtTheEnd || slowsOn < 0.9 || slowsOn > 1.4) return;
  g[shortNote] -= 1;
  track.onPulse[shortNote] = false;
  g[closing] -= 1;
}

// Counts pulses through the take: each onset goes to the pulse nearest the prediction; those close
// to it are the count's anchors, and the pace and phase come from a line through the recent anchors
// (the last 1.2 seconds, four pulses and three anchors at least), so jitter averages out and a ritardando is followed.
// After three onsets in a row off the prediction the count starts again from the last of them.
// `notesBetween`: the pulse counted is a multiple of the finest one, so some notes lie between.
PulseTrack trackPulse(const std::vector<double>& t, double period, bool notesBetween) {
  PulseTrack track;
  track.index.assign(t.size(), 0);
  track.onPulse.assign(t.size(), true);
  const long reach = std::max(4L, std::lround(1.2 / period));
  std::vector<double> periods{period};
  std::vector<size_t> anchors{0};
  double anchor = t[0], p = period;
  long at = 0;
  int misses = 0;
  for (size_t k = 1; k < t.size(); ++k) {
    const long previous = track.index[k - 1];
    long g = std::max(previous, at + std::lround((t[k] - anchor) / p));
    // The pace keeps changing as it has over the last anchors (a ritardando goes on slowing).
    // Changes within the jitter's reach are no trend.
    const double change = periods.size() >= 4 ? std::log(p / periods[periods.size() - 4]) : 0;
    const double trend = std::fabs(change) < 0.06 ? 0 : std::clamp(change, -0.15, 0.15);
    bool paceFits = false;  // after a long note: the pulse chosen keeps the pace within 20 %
    // After a long note the count is least sure: of the pulses around the nearest, the one whose
    // pace is nearest the present one, a plain note value (not five or seven pulses) preferred.
    if (g - previous >= 3) {
      double bestCost = 1e9;
      const long nearest = g;
      for (long candidate = std::max(previous + 1, nearest - 1); candidate <= nearest + 1; ++candidate) {
        const long gap = candidate - previous;
        const bool plain = gap <= 4 || gap == 6 || gap == 8 || gap == 12 || gap == 16;
        const double pace = (t[k] - anchor) / static_cast<double>(std::max(1L, candidate - at));
        const double cost = std::fabs(std::log(pace / p) - trend) + (plain ? 0 : 0.15);
        if (candidate > at && cost < bestCost) {
          bestCost = cost;
          g = candidate;
          paceFits = std::fabs(std::log(pace / p) - trend) < 0.2;
        }
      }
    }
    track.index[k] = g;
    const long steps = g - at;
    track.onPulse[k] = false;
    if (steps <= 0) continue;
    const double error = t[k] - (anchor + static_cast<double>(steps) * p);
    // Of two onsets on one pulse (a short note just before the beat, then the beat) the nearer counts;
    // so too where the next follows within most of a pulse (a slowing tempo has put the short note
    // nearer the pulse the next one falls on).
    const bool nextClose = k + 1 < t.size() && (std::lround((t[k + 1] - anchor) / p) == steps ||
                                                (!notesBetween && t[k + 1] - t[k] < 0.75 * p));
    const bool nextNearer =
        nextClose && std::fabs(t[k + 1] - (anchor + static_cast<double>(steps) * p)) < std::fabs(error);
    if (nextNearer) {
      track.index[k] = g - 1 < previous ? g : g - 1;  // it belongs before that pulse
      continue;
    }
    // A late onset is taken more readily than an early one: a slowing tempo makes them late, the
    // more so the more pulses since the last note, unless notes fall between the pulses counted.
    // In a ritardando already under way, later still.
    const double lateLimit = notesBetween ? 0.3 : (steps < 2 ? 0.3 : 0.42) + (trend > 0 ? 0.15 : 0);
    const bool nearPrediction = error > -0.22 * p && error < lateLimit * p;
    if (nearPrediction || paceFits) {
      track.onPulse[k] = true;
      const size_t lastAnchor = anchors.back();
      anchors.push_back(k);
      double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
      for (size_t a = anchors.size(); a-- > 0 && (track.index[anchors[a]] >= g - reach || n < 3);) {
        const double x = static_cast<double>(track.index[anchors[a]] - g), y = t[anchors[a]];
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
      }
      const double denominator = n * sxx - sx * sx;
      if (n >= 3 && denominator > 0) {
        const double slope = (n * sxy - sx * sy) / denominator;
        p = std::clamp(slope, std::max(period / 2.5, 0.8 * p), std::min(period * 2.5, 1.25 * p));
        anchor = (sy - slope * sx) / n;  // the line at this pulse
      } else {
        p = std::clamp(p + 0.3 * error / static_cast<double>(steps), period / 2.5, period * 2.5);
        anchor = t[k] - 0.3 * error;
      }
      // Taken by its pace alone, far from the line (a long note in a steep ritardando): the count
      // goes on from this onset at the pace of that note.
      if (!nearPrediction && track.index[lastAnchor] < g) {
        anchor = t[k];
        p = std::clamp((t[k] - t[lastAnchor]) / static_cast<double>(g - track.index[lastAnchor]), period / 2.5,
                       period * 2.5);
      }
      at = g;
      misses = 0;
      periods.push_back(p);
    } else if (++misses >= 3) {
      anchor = t[k];
      at = g;
      misses = 0;
    }
  }
  countClosingRitardando(t, anchor, at, p, track);
  countClosingDottedFigure(t, period, track);
  std::nth_element(periods.begin(), periods.begin() + static_cast<long>(periods.size() / 2), periods.end());
  track.period = periods[periods.size() / 2];
  return track;
}

struct Level {
  int pulses = 1;  // pulses per beat
  long phase = 0;  // the pulse index of beats, modulo `pulses`
  bool compound = false;
};

// Share of notes that start between beats and are still sounding at the next beat, with the next
// note after that beat: the syncopations a reading of the beat would have to write.
double syncopation(const PulseTrack& track, int pulses, long phase) {
  const std::vector<long>& g = track.index;
  size_t count = 0;
  for (size_t k = 0; k + 1 < g.size(); ++k) {
    if (!track.onPulse[k]) continue;
    const long within = ((g[k] - phase) % pulses + pulses) % pulses;
    if (within != 0 && g[k] + (pulses - within) < g[k + 1]) ++count;
  }
  return g.size() > 1 ? static_cast<double>(count) / static_cast<double>(g.size() - 1) : 0;
}

// How unlike a written melody the notes' usual length is at a beat of `pulses`: a tune is written
// mostly in beats and half beats (a dotted-quarter beat: in its eighths), rarely in values longer
// than the beat or in sixteenths throughout.
double noteValueCost(const PulseTrack& track, int pulses, bool compound) {
  std::vector<long> gaps;
  for (size_t k = 0; k + 1 < track.index.size(); ++k) gaps.push_back(track.index[k + 1] - track.index[k]);
  if (gaps.empty()) return 0;
  std::nth_element(gaps.begin(), gaps.begin() + static_cast<long>(gaps.size() / 2), gaps.end());
  const double r = static_cast<double>(gaps[gaps.size() / 2]) / pulses;  // the median note in beats
  if (compound) return r < 0.5 ? 0 : r < 1.25 ? 0.1 : 0.6;
  return r < 0.375 ? 0.5 : r < 0.75 ? 0.1 : r < 1.5 ? 0 : 0.6;
}

constexpr size_t kRepeatOnsets = 256;  // onsets looked at for repeated figures
constexpr long kLongestRepeat = 96;    // pulses: a figure comes again within a few bars

// The distance in pulses at which the take repeats itself most: onsets whose pitch and length in
// pulses come again that far on, counted in runs of four notes or more (a figure, not a repeated
// note). A tune repeats its figures a whole number of beats apart. 0 when nothing repeats so.
long repeatLag(const PulseTrack& track, const std::vector<int>& pitch) {
  const std::vector<long>& g = track.index;
  const size_t n = std::min(g.size(), kRepeatOnsets);
  if (n < 8) return 0;
  const long span = std::min(g[n - 1] - g.front(), kLongestRepeat + 4);
  long bestLag = 0;
  size_t bestCount = 5;  // fewer repeated notes than six are no evidence
  for (long lag = 4; lag + 4 <= span; ++lag) {
    size_t count = 0, run = 0;
    size_t j = 0;
    for (size_t k = 0; k + 1 < n; ++k) {
      while (j < n && g[j] < g[k] + lag) ++j;
      const bool same = j + 1 < n && g[j] == g[k] + lag && pitch[j] == pitch[k] && g[j + 1] - g[j] == g[k + 1] - g[k];
      if (same) {
        ++run;
      } else {
        if (run >= 4) count += run;
        run = 0;
      }
    }
    if (run >= 4) count += run;
    if (count > bestCount) {
      bestCount = count;
      bestLag = lag;
    }
  }
  return bestLag;
}

// The counted beat: a quarter of one, two or four pulses, or a dotted quarter of three or six, at a
// tempo a musician writes (about 96 quarters or 60 dotted quarters a minute, never beyond 40..160
// quarters or 30..110 dotted quarters), with the fewest syncopations; a reading with many
// sixteenths is as natural as one with none, and one that needs thirty-seconds is not.
Level chooseLevel(const PulseTrack& track, const std::vector<double>& t, const std::vector<int>& pitch) {
  const struct {
    int pulses;
    bool compound;
  } kCandidates[] = {{1, false}, {2, false}, {4, false}, {3, true}, {6, true}};
  Level best;
  double bestScore = -1e9;
  // The notes clearly longer than the usual one (with the silence after them): a musician hears
  // them on the beat, so the beat is the grid they keep to (in threes: a dotted-quarter beat).
  std::vector<double> gaps;
  for (size_t k = 0; k + 1 < t.size(); ++k) gaps.push_back(t[k + 1] - t[k]);
  std::vector<bool> isLong(t.size(), false);
  if (!gaps.empty()) {
    std::vector<double> sorted(gaps);
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    for (size_t k = 0; k < gaps.size(); ++k) isLong[k] = gaps[k] >= 1.4 * sorted[sorted.size() / 2];
  }
  const long lag = repeatLag(track, pitch);
  for (const auto& c : kCandidates) {
    const double beat = track.period * c.pulses, bpm = 60 / beat;
    const double low = c.compound ? 30 : 40, high = c.compound ? 110 : 160, centre = c.compound ? 60 : 96;
    double prior = 0.5 * std::pow(std::log(bpm / centre) / 0.4, 2) + (c.compound ? 0.15 : 0);
    if (bpm < low || bpm > high) prior += 10;  // only when no reading is in range
    const double sixteenth = beat / (c.compound ? 6 : 4);
    size_t sixteenths = 0, shorter = 0;
    for (size_t k = 0; k + 1 < t.size(); ++k) {
      const double ioi = t[k + 1] - t[k];
      if (ioi < 0.75 * sixteenth)
        ++shorter;
      else if (ioi < 1.5 * sixteenth)
        ++sixteenths;
    }
    const double count = static_cast<double>(std::max<size_t>(1, t.size() - 1));
    if (sixteenths >= 0.2 * count) prior -= 0.2;
    prior += 4 * shorter / count;
    prior += noteValueCost(track, c.pulses, c.compound);
    // The phase: the fewest syncopations, then beats where the notes are long.
    long bestPhase = 0;
    double bestSyncopation = 0, bestPhaseScore = -1e9;
    for (long phase = 0; phase < c.pulses; ++phase) {
      double onBeat = 0, all = 0;
      for (size_t k = 0; k + 1 < t.size(); ++k) {
        const double length =
            std::min<double>(static_cast<double>(track.index[k + 1] - track.index[k]), 2.0 * c.pulses);
        all += length;
        if (track.onPulse[k] && ((track.index[k] - phase) % c.pulses + c.pulses) % c.pulses == 0) onBeat += length;
      }
      const double syncopations = syncopation(track, c.pulses, phase);
      const double phaseScore = -4 * syncopations + 0.5 * onBeat / std::max(all, 1.0);
      if (phaseScore > bestPhaseScore + 1e-9) {
        bestPhaseScore = phaseScore;
        bestPhase = phase;
        bestSyncopation = syncopations;
      }
    }
    size_t longNotes = 0, longOnBeat = 0;
    for (size_t k = 0; k < t.size(); ++k) {
      if (!isLong[k]) continue;
      ++longNotes;
      if (track.onPulse[k] && ((track.index[k] - bestPhase) % c.pulses + c.pulses) % c.pulses == 0) ++longOnBeat;
    }
    const double longOnBeats = longNotes >= 3 ? static_cast<double>(longOnBeat) / static_cast<double>(longNotes) : 1;
    // A figure repeated a part of a beat later: the beat is not that long (eighths in fours, not threes).
    const double offRepeat = lag > 0 && lag % c.pulses != 0 ? 0.4 : 0;
    const double score = -4 * bestSyncopation - prior + 0.6 * longOnBeats - offRepeat;
    if (score > bestScore + 1e-9) {
      bestScore = score;
      best = Level{c.pulses, bestPhase, c.compound};
    }
  }
  return best;
}

// Least squares of onset time on pulse index, over the onsets within `reach` pulses of `at`
// (widened until three pulses apart are in it): the time of pulse `at` as played around it.
class PulseClock {
 public:
  PulseClock(const PulseTrack& track, const std::vector<double>& t) {
    sums_.push_back(Sums());
    for (size_t k = 0; k < t.size(); ++k) {
      if (!track.onPulse[k]) continue;
      const double x = static_cast<double>(track.index[k]);
      Sums s = sums_.back();
      s.x += x;
      s.xx += x * x;
      s.y += t[k];
      s.xy += x * t[k];
      sums_.push_back(s);
      g_.push_back(track.index[k]);
    }
  }
  double timeOf(long at, long reach) const {
    for (;; reach *= 2) {
      const size_t lo = static_cast<size_t>(std::lower_bound(g_.begin(), g_.end(), at - reach) - g_.begin());
      const size_t hi = static_cast<size_t>(std::upper_bound(g_.begin(), g_.end(), at + reach) - g_.begin());
      const bool enough = hi > lo + 1 && g_[hi - 1] - g_[lo] >= 3;
      if (!enough && (lo > 0 || hi < g_.size())) continue;
      const double n = static_cast<double>(hi - lo);
      const double sx = sums_[hi].x - sums_[lo].x, sxx = sums_[hi].xx - sums_[lo].xx;
      const double sy = sums_[hi].y - sums_[lo].y, sxy = sums_[hi].xy - sums_[lo].xy;
      const double denominator = n * sxx - sx * sx;
      if (denominator <= 0) return sy / n;  // one pulse only: not reached with two onsets apart
      const double slope = (n * sxy - sx * sy) / denominator;
      return (sy - slope * sx) / n + slope * static_cast<double>(at);
    }
  }

 private:
  struct Sums {
    double x = 0, xx = 0, y = 0, xy = 0;
  };
  std::vector<long> g_;  // the pulses of the onsets on a pulse, in order
  std::vector<Sums> sums_;
};

// What sounds in each beat, as a number: the onsets' places in it (sixteenths or triplet eighths)
// (sixths of a dotted quarter) with their pitches, or the places alone (`withPitch` false); 0 for silence.
std::vector<long> beatFigures(const std::vector<BeatOnset>& onsets, const std::vector<double>& x, size_t beats,
                              bool compound, bool withPitch) {
  std::vector<long> figure(beats, 0);
  for (size_t k = 0; k < x.size(); ++k) {
    const long beat = static_cast<long>(std::floor(x[k] + 0.125));
    if (beat < 0 || static_cast<size_t>(beat) >= beats) continue;
    const double within = x[k] - beat;
    const double sixteenth = std::round(within * 4) / 4, triplet = std::round(within * 3) / 3;
    const long place = compound                                                       ? 2 * std::lround(within * 6)
                       : std::fabs(within - sixteenth) <= std::fabs(within - triplet) ? std::lround(sixteenth * 12)
                                                                                      : std::lround(triplet * 12);
    const long f = figure[static_cast<size_t>(beat)];
    figure[static_cast<size_t>(beat)] = f * 1543 + (place + 1) * 131 + (withPitch ? onsets[k].pitch : 0);
  }
  return figure;
}

// Share of the bars (of `meter` beats from `phase`) that sound the same as the bar after them.
double barRepeats(const std::vector<long>& figure, int meter, int phase) {
  size_t same = 0, pairs = 0;
  const size_t bar = static_cast<size_t>(meter);
  for (size_t b = static_cast<size_t>(phase); b + 2 * bar <= figure.size(); b += bar) {
    bool sounding = false, equal = true;
    for (size_t i = 0; i < bar; ++i) {
      sounding = sounding || figure[b + i] != 0;
      equal = equal && figure[b + i] == figure[b + bar + i];
    }
    if (!sounding) continue;
    ++pairs;
    if (equal) ++same;
  }
  return pairs ? static_cast<double>(same) / static_cast<double>(pairs) : 0;
}

// Beats per bar and the first downbeat, from the evidence together: downbeats that carry the accents
// (long notes, chords), long notes that begin on a downbeat or end at a barline, no notes held over
// a barline from inside the bar, figures that repeat bar after bar, and a pickup only where the
// rest of the evidence asks for one.
void chooseMeter(const std::vector<BeatOnset>& onsets, BeatGrid& grid) {
  std::vector<double> x(onsets.size());
  for (size_t k = 0; k < onsets.size(); ++k) x[k] = grid.beatOf(onsets[k].seconds);
  const double onBeat = grid.compound ? 0.1 : 0.15;
  std::vector<double> accent(static_cast<size_t>(std::ceil(x.back())) + 2, 0), length(x.size(), 2);
  for (size_t k = 0; k + 1 < x.size(); ++k) length[k] = x[k + 1] - x[k];
  std::vector<double> sorted(length);
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
  const double typical = sorted[sorted.size() / 2];
  for (size_t k = 0; k < x.size(); ++k) {
    const long beat = std::lround(x[k]);
    if (beat < 0 || std::fabs(x[k] - beat) >= onBeat) continue;
    accent[static_cast<size_t>(beat)] += onsets[k].weight * (0.5 + 0.5 * std::min(length[k], 4.0));
  }
  double total = 0;
  for (double a : accent) total += a;
  const double mean = total / static_cast<double>(accent.size());
  const std::vector<long> figures = beatFigures(onsets, x, accent.size(), grid.compound, true);
  const std::vector<long> rhythms = beatFigures(onsets, x, accent.size(), grid.compound, false);
  const size_t firstBeat = static_cast<size_t>(std::max(0L, std::lround(std::ceil(x.front() - onBeat))));
  const size_t lastBeat = std::min(accent.size(), static_cast<size_t>(std::floor(x.back() + onBeat)) + 1);
  const bool eighths = !grid.compound && typical < 0.75;  // the usual note is half a beat
  const std::vector<int> meters = grid.compound ? std::vector<int>{2, 1} : std::vector<int>{4, 3, 2};
  // Phrase ends: where the notes of two beats or more, longer than the notes around them, end (a
  // phrase's long note may begin mid-bar but ends at a barline). The longest bar that divides every
  // distance between them is the likeliest (4/4 over 2/4 when the phrases end every four beats, 3/4
  // when every three or six). The last note's end is unknown: it counts, as long as the phrase's
  // long notes, only when little else does.
  std::vector<double> phraseEnds;
  double phraseNote = 0;  // the last such note's length
  for (size_t k = 0; k + 1 < x.size(); ++k) {
    // Clearly longer than the note before (two equal long notes in a row are not two phrases).
    const bool longest = (k == 0 || length[k] > 1.3 * length[k - 1]) && length[k] > 0.9 * length[k + 1];
    if (length[k] >= 1.9 && longest) {
      phraseEnds.push_back(x[k] + length[k]);
      phraseNote = length[k];
    }
  }
  if (phraseEnds.size() == 2) phraseEnds.push_back(x.back() + phraseNote);  // the last note as long
  int phraseMeter = 0;
  // One phrase in four may end elsewhere (a closing note off the downbeat, a phrase cut short).
  for (int meter : meters) {
    size_t misses = 0;
    for (size_t e = 1; e < phraseEnds.size(); ++e) {
      const double gap = phraseEnds[e] - phraseEnds[e - 1];
      if (std::fabs(gap / meter - std::round(gap / meter)) * meter >= onBeat) ++misses;
    }
    const bool divides = phraseEnds.size() >= 3 && meter > 1 && 4 * misses <= phraseEnds.size() - 1;
    if (divides && phraseMeter == 0) phraseMeter = meter;
  }
  double bestScore = -1e9;
  for (int meter : meters) {
    for (int phase = 0; phase < meter; ++phase) {
      const double repeated = barRepeats(figures, meter, phase) + 0.4 * barRepeats(rhythms, meter, phase);
      auto isDownbeat = [&](double at) {
        const double bars = (at - phase) / meter;
        return std::fabs(bars - std::round(bars)) * meter < onBeat;
      };
      // The downbeat against the strongest other place in the bar (the mean accent of each place).
      std::vector<double> sum(static_cast<size_t>(meter), 0), n(static_cast<size_t>(meter), 0);
      for (size_t b = firstBeat; b < lastBeat; ++b) {
        const size_t place = (b + static_cast<size_t>(meter) - static_cast<size_t>(phase)) % static_cast<size_t>(meter);
        sum[place] += accent[b];
        n[place] += 1;
      }
      auto placeAccent = [&](size_t place) { return n[place] > 0 ? sum[place] / n[place] : 0; };
      double contrast = 0.1;
      if (meter == 4) {
        // Four beats: the third is strong too. The strong beats against the weak ones, as in two,
        // and the downbeat a little against the third.
        const double strong = 0.5 * (placeAccent(0) + placeAccent(2)), weak = std::max(placeAccent(1), placeAccent(3));
        contrast = (strong - weak + 0.3 * (placeAccent(0) - placeAccent(2))) / std::max(mean, 1e-9);
      } else if (meter > 1) {
        double strongestOther = 0;
        for (size_t place = 1; place < sum.size(); ++place)
          strongestOther = std::max(strongestOther, placeAccent(place));
        contrast = (placeAccent(0) - strongestOther) / std::max(mean, 1e-9);
      }
      auto isStrong = [&](double at) {  // the downbeat, or the third beat of four
        const double half = (at - phase) / 2;
        return isDownbeat(at) || (meter == 4 && std::fabs(half - std::round(half)) * 2 < onBeat);
      };
      double crossings = 0;
      size_t longNotes = 0;
      double placedLong = 0;
      for (size_t k = 0; k < x.size(); ++k) {
        const bool starts = isDownbeat(x[k]);
        if (k + 1 < x.size()) {  // held over the next barline: from inside the bar, or longer than a bar
          const double nextDown = (std::floor((x[k] - phase) / meter + onBeat / meter) + 1) * meter + phase;
          if (nextDown < x[k + 1] - 0.1) crossings += 1;
        }
        if (k + 1 < x.size() && length[k] >= std::max(1.0, 1.5 * typical) - 0.1) {  // the last note's length is unknown
          ++longNotes;
          placedLong += (starts           ? 1.0
                         : isStrong(x[k]) ? 0.8
                                          : 0) +
                        (k + 1 < x.size() && isDownbeat(x[k + 1]) ? 0.25 : 0);
        }
      }
      const double count = static_cast<double>(x.size());
      long first = phase;
      while (first < x[0] - onBeat) first += meter;
      const double pickup = first - x[0];
      // A pickup costs a little, more when long; one that starts off a beat is rarely longer than a beat.
      const bool offBeatStart = std::fabs(x[0] - std::round(x[0])) > onBeat;
      // A pickup of a beat or more leads into a longer note on the downbeat.
      size_t atDownbeat = 0;
      while (atDownbeat + 1 < x.size() && x[atDownbeat] < first - onBeat) ++atDownbeat;
      bool leadsIn = true;
      for (size_t k = 0; k < atDownbeat; ++k) leadsIn = leadsIn && length[k] < length[atDownbeat] - 0.1;
      // A pickup of half a bar or more leads into a note longer than all of it.
      const bool longPickup = pickup >= 0.5 * meter - onBeat && meter > 1;
      const double pickupCost = pickup > onBeat ? 0.1 * pickup / meter + (offBeatStart && pickup > 1 ? 0.6 : 0) +
                                                      (pickup >= 1 - onBeat && !leadsIn ? 0.3 : 0) +
                                                      (longPickup && length[atDownbeat] < pickup + 0.5 ? 0.6 : 0)
                                                : 0;
      const double placed = meter > 1 && longNotes ? 0.3 * placedLong / longNotes : 0;
      // Dotted-quarter beats differ less in weight than quarters do: their accents count for less.
      // Two beats or four: a tune mostly in half beats is written in two (a march, a polka), one in
      // beats in four.
      const double barOfValues = meter == (eighths ? 2 : 4) ? 0.3 : 0;
      const double score = (grid.compound ? 0.4 : 1.0) * contrast - 1.5 * crossings / count + placed + 1.2 * repeated -
                           pickupCost + (meter == phraseMeter ? 0.4 : 0) + barOfValues;
      if (score > bestScore + 1e-9) {
        bestScore = score;
        grid.beatsPerBar = meter;
        grid.firstDownbeat = static_cast<int>(first);
      }
    }
  }
}

}  // namespace

double BeatGrid::beatOf(double seconds) const {
  const std::vector<double>& b = beatSeconds;
  if (b.size() < 2) return (seconds - (b.empty() ? 0 : b[0])) / secondsPerBeat;
  size_t i = static_cast<size_t>(std::upper_bound(b.begin(), b.end(), seconds) - b.begin());
  i = std::clamp<size_t>(i, 1, b.size() - 1);
  return static_cast<double>(i - 1) + (seconds - b[i - 1]) / (b[i] - b[i - 1]);
}

double BeatGrid::tempoAt(int beat, int span) const {
  const int last = static_cast<int>(beatSeconds.size()) - 1;
  const int from = std::clamp(beat, 0, std::max(0, last - 1)), to = std::clamp(beat + span, from + 1, last);
  if (to <= from || last < 1) return 60 / secondsPerBeat;
  return 60 * (to - from) / (beatSeconds[static_cast<size_t>(to)] - beatSeconds[static_cast<size_t>(from)]);
}

int BeatGrid::tempo() const { return static_cast<int>(std::lround(60.0 / secondsPerBeat)); }

BeatGrid estimateBeatGrid(const std::vector<BeatOnset>& onsets) {
  BeatGrid grid;
  const double first = onsets.empty() ? 0 : onsets.front().seconds;
  grid.beatSeconds = {first, first + 1};
  if (onsets.size() < 3) return grid;
  std::vector<double> t(onsets.size());
  for (size_t k = 0; k < onsets.size(); ++k) t[k] = onsets[k].seconds;
  const double pulse = findPulse(std::vector<double>(t.begin(), t.begin() + std::min(t.size(), kOpening)));
  if (pulse <= 0) return grid;

  // A pulse as fast as a hand's jitter is counted in pairs: the notes between are not its anchors.
  double counted = pulse;
  while (counted < 0.2) counted *= 2;
  // Notes between the pulses counted: the pulse was doubled, or a share of the notes are shorter.
  size_t shorter = 0;
  for (size_t k = 0; k + 1 < t.size(); ++k) shorter += t[k + 1] - t[k] < 0.75 * counted ? 1 : 0;
  const bool notesBetween = counted > pulse || 20 * shorter >= t.size();
  const PulseTrack track = trackPulse(t, counted, notesBetween);
  std::vector<int> pitch(onsets.size());
  for (size_t k = 0; k < onsets.size(); ++k) pitch[k] = onsets[k].pitch;
  const Level level = chooseLevel(track, t, pitch);
  grid.compound = level.compound;
  const long m = level.pulses;
  const PulseClock clock(track, t);
  // Beat 0 is the beat at or before the first onset; the beats run past the last one by a few bars.
  long firstPulse = track.index.front() - ((track.index.front() - level.phase) % m + m) % m;
  const long lastPulse = track.index.back() + 16 * m;
  std::vector<double>& beats = grid.beatSeconds;
  beats.clear();
  // A beat that an onset was played on lies near it: the fit through the onsets around it lags a
  // steep ritardando, so it is drawn to within a little of that onset.
  std::vector<double> playedOn(static_cast<size_t>((lastPulse - firstPulse) / m + 1), -1);
  for (size_t k = 0; k < t.size(); ++k) {
    const long since = track.index[k] - firstPulse;
    // The closing note, held back by a ritardando more than the count allows, still ends on its beat.
    const bool closing = k + 1 == t.size();
    if ((track.onPulse[k] || closing) && since >= 0 && since % m == 0 && playedOn[static_cast<size_t>(since / m)] < 0)
      playedOn[static_cast<size_t>(since / m)] = t[k];
  }
  for (long at = firstPulse; at <= lastPulse; at += m) {
    double time = clock.timeOf(at, 2 * m);
    const double onset = playedOn[static_cast<size_t>((at - firstPulse) / m)];
    if (onset >= 0) {
      const double slack = 0.08 * m * track.period;
      time = std::clamp(time, onset - slack, onset + slack);
    }
    if (!beats.empty()) time = std::max(time, beats.back() + 0.2 * m * track.period);
    beats.push_back(time);
  }
  std::vector<double> lengths;
  const double lastOnset = t.back();
  for (size_t j = 1; j < beats.size() && beats[j - 1] < lastOnset; ++j) lengths.push_back(beats[j] - beats[j - 1]);
  if (lengths.empty()) lengths.push_back(m * track.period);
  std::nth_element(lengths.begin(), lengths.begin() + static_cast<long>(lengths.size() / 2), lengths.end());
  grid.secondsPerBeat = lengths[lengths.size() / 2];
  // Past the closing onset the fit goes on at the pace of the onsets before it, which lags a closing
  // ritardando: there the beats keep the pace of the last beat played, where that is clearly slower
  // than the main tempo (beyond what a hand's jitter makes of one beat).
  size_t closing = playedOn.size();
  while (closing > 0 && playedOn[closing - 1] < 0) --closing;
  if (closing >= 2 && playedOn[closing - 1] == lastOnset) {
    const size_t last = closing - 1;
    const double pace = beats[last] - beats[last - 1];
    if (pace > 1.1 * grid.secondsPerBeat)
      for (size_t j = last + 1; j < beats.size(); ++j) beats[j] = beats[j - 1] + pace;
  }
  grid.steady = true;
  chooseMeter(onsets, grid);
  return grid;
}
