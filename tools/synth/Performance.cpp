// The performer: schedules notes in samples, renders each string voice into the dry mix of its octave
// (circular for loops), then runs the open strings and the board over the mixes; warmed on a first lap for loops.
#include "Performance.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Body.h"
#include "Dsp.h"
#include "PluckedString.h"
#include "Render.h"
#include "SympatheticStrings.h"
#include "Timbre.h"

namespace synth {

namespace {
constexpr double kChordRollSeconds = 0.014;  // low-to-high spread of a chord's plucks
constexpr double kCutSeconds = 0.03;         // damping when a pitch is struck again
constexpr double kStrokeRate = 14.0;         // tremolo re-plucks per second

struct Scheduled {
  long onset;         // sample
  long length;        // samples the voice is rendered for
  long strokesUntil;  // tremolo: re-plucks continue until this offset (0: a single pluck)
  int midi;
  double level;
  bool cut;  // ends by damping rather than by its natural decay
};
}  // namespace

std::vector<float> renderMelody(const Melody& melody) {
  const Timbre timbre = timbreByName(melody.timbre).value_or(forteTimbre());
  const double beatSamples = 60.0 / melody.tempo * kSampleRate;
  const long musicLength = std::lround(melody.totalBeats * melody.repeat * beatSamples);
  const long tail = melody.loop ? 0 : (long)kSampleRate;
  const long leadIn = melody.loop ? 0 : (long)kLeadInSamples;  // a loop's start is its end's continuation
  const long total = leadIn + musicLength + tail;
  Noise humanise(0x6E0 + (uint64_t)melody.notes.size() * 31 + (uint64_t)melody.totalBeats);

  std::vector<Scheduled> notes;
  for (int rep = 0; rep < melody.repeat; ++rep) {
    for (const auto& n : melody.notes) {
      double beat = n.beat + rep * melody.totalBeats;
      double jitter = 0.004 * humanise.next();
      long onset = leadIn + std::lround(beat * beatSamples +
                                        (n.chordIndex * kChordRollSeconds + std::max(0.0, jitter)) * kSampleRate);
      double level = n.level * (1.0 + 0.07 * humanise.next());
      long strokes = n.tremolo ? std::lround(n.beats * beatSamples) : 0;
      notes.push_back({onset, 0, strokes, n.midi, level, false});
    }
  }
  // Each voice rings for its natural decay unless the same pitch is struck again (also across the wrap).
  std::map<int, std::vector<size_t>> byPitch;
  for (size_t i = 0; i < notes.size(); ++i) byPitch[notes[i].midi].push_back(i);
  for (auto& [midi, list] : byPitch) {
    std::sort(list.begin(), list.end(), [&](size_t a, size_t b) { return notes[a].onset < notes[b].onset; });
    long ring = (long)((ringSeconds(timbre, midiToHz(midi)) + 0.3) * kSampleRate);
    for (size_t k = 0; k < list.size(); ++k) {
      Scheduled& s = notes[list[k]];
      long natural = s.strokesUntil + ring;
      long next = k + 1 < list.size() ? notes[list[k + 1]].onset
                                      : (melody.loop ? notes[list[0]].onset + musicLength : total + ring);
      long untilNext = next - s.onset;
      s.cut = untilNext < natural;
      s.length = std::max(1L, std::min(natural, untilNext));
    }
  }

  // One dry mix per octave of strings: each drives the board at the bridges of its octave.
  constexpr int kGroups = 5;
  auto groupOf = [](int midi) { return std::clamp((midi - 38) / 12, 0, kGroups - 1); };
  std::vector<std::vector<float>> dry(kGroups, std::vector<float>(total, 0.0f));
  const long strokeInterval = std::lround(kSampleRate / kStrokeRate);
  for (size_t i = 0; i < notes.size(); ++i) {
    const Scheduled& s = notes[i];
    PluckedString str(timbre, midiToHz(s.midi), 0xA11CE + i * 2654435761ull);
    const long fade = s.cut ? (long)(kCutSeconds * kSampleRate) : (long)(0.3 * kSampleRate);
    const int contact = std::max(str.shortestTouch(), (int)(0.004 * kSampleRate));
    std::vector<float>& mix = dry[groupOf(s.midi)];
    str.pluck(s.level);
    // Tremolo strokes alternate in direction, a few per cent uneven in time and level.
    long nextStroke = strokeInterval;
    int stroke = 1;
    for (long k = 0; k < s.length; ++k) {
      if (s.strokesUntil > 0 && k < s.strokesUntil) {
        if (k == nextStroke - contact) str.damp(0.4, contact);
        if (k == nextStroke) {
          double level = s.level * (stroke % 2 ? 0.7 : 0.75) * (1.0 + 0.08 * humanise.next());
          str.scrape(level, 3.0);
          str.pluck(level, stroke % 2 ? -1.0 : 1.0, false);
          nextStroke += std::lround(strokeInterval * (1.0 + 0.04 * humanise.next()));
          ++stroke;
        }
      }
      double v = str.next();
      long fromEnd = s.length - k;
      if (fromEnd <= fade) v *= 0.5 - 0.5 * std::cos(kPi * (double)fromEnd / fade);
      long at = s.onset + k;
      if (melody.loop)
        at %= musicLength;
      else if (at >= total)
        break;
      mix[at] += (float)v;
    }
  }

  std::vector<Body> bodies;
  for (int g = 0; g < kGroups; ++g) bodies.emplace_back(timbre.bodyMix, midiToHz(38 + 12 * g + 4.5));
  SympatheticStrings halo(timbre, 0.0);
  auto play = [&](long n) {
    double sum = 0, bridge = 0;
    for (int g = 0; g < kGroups; ++g) bridge += dry[g][n];
    double ring = halo.process(bridge);
    for (int g = 0; g < kGroups; ++g) sum += bodies[g].process(dry[g][n] + (g == 2 ? ring : 0.0));
    return sum;
  };
  std::vector<float> out(total);
  if (melody.loop) {
    for (long n = 0; n < total; ++n) play(n);  // first lap: strings and board ring into the wrap
  }
  for (long n = 0; n < total; ++n) out[n] = (float)play(n);
  if (!melody.loop) {
    const long fade = (long)(0.8 * kSampleRate);
    for (long k = 0; k < fade && k < total; ++k)
      out[total - 1 - k] *= (float)(0.5 - 0.5 * std::cos(kPi * (double)k / fade));
  }
  levelTo(out, 0.1, 0.89);
  return out;
}

}  // namespace synth
