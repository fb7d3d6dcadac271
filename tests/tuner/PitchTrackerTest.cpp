// The pitch tracker on generated plucks, streamed as a microphone brings them: every string at
// several detunings, clean and at 20 dB SNR, a string decaying to silence, a neighbour plucked over
// a ringing string, an octave off, noise alone; and the app's own samples.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PluckedTone.h"
#include "tuner/PitchTracker.h"
#include "zither/XianPitch.h"
#include "zither/ZitherTuning.h"

namespace {

constexpr int kRate = 48000;

struct Heard {
  double seconds;  // from the attack to the end of the analysed stretch
  double hz;
  bool attack;
};

// Every reading of `x`, fed in 10 ms pieces; times from `attackSample`.
std::vector<Heard> readingsOf(const std::vector<float>& x, size_t attackSample, int rate = kRate) {
  PitchTracker tracker(rate);
  std::vector<Heard> out;
  const size_t piece = static_cast<size_t>(rate / 100);
  TrackedPitch reading;
  for (size_t at = 0; at < x.size(); at += piece) {
    tracker.push(x.data() + at, std::min(piece, x.size() - at));
    while (tracker.next(&reading)) {
      if (!reading.heard) continue;
      out.push_back({(static_cast<double>(reading.endSample) - static_cast<double>(attackSample)) / rate, reading.hz,
                     reading.attack});
    }
  }
  return out;
}

struct Accuracy {
  double medianCents = 1e9;  // |error| over the readings from `from` to `to` seconds
  double worstCents = 1e9;
  double firstSeconds = 1e9;  // the first reading after the attack
  int octaveErrors = 0;       // readings more than half an octave off, anywhere
  size_t count = 0;
};

Accuracy accuracyOf(const std::vector<Heard>& heard, double hz, double from = 0.2, double to = 1.2) {
  Accuracy a;
  std::vector<double> errors;
  for (const Heard& h : heard) {
    const double cents = centsFrom(h.hz, hz);
    if (std::fabs(cents) > 600) ++a.octaveErrors;
    if (h.seconds >= 0) a.firstSeconds = std::min(a.firstSeconds, h.seconds);
    if (h.seconds >= from && h.seconds <= to) errors.push_back(std::fabs(cents));
  }
  a.count = errors.size();
  if (errors.empty()) return a;
  std::sort(errors.begin(), errors.end());
  a.medianCents = errors[errors.size() / 2];
  a.worstCents = errors.back();
  return a;
}

double stringHz(int key, int i) {
  return 440.0 * std::pow(2.0, (xianPitch[i].midiNote + keyYinOf(key, i) - 69) / 12.0);
}

}  // namespace

// Two keys' strings, each at two of the detunings, clean and noisy: the needle's goals.
TEST(PitchTracker, ReadsEveryStringOfTwoKeysDetunedCleanAndAt20DbSnr) {
  const double detunings[] = {-40, -10, -3, 0, 3, 10, 40};
  struct Noise {
    double snrDb, medianCents;
  } noises[] = {{0, 1.0}, {20, 3.0}};
  for (int key : {1, 5}) {
    for (int i = 0; i < kXianCount; ++i) {
      for (int k = 0; k < 2; ++k) {
        for (const Noise& noise : noises) {
          PluckedTone tone;
          tone.hz = detuned(stringHz(key, i), detunings[(i + 3 * k + key) % 7]);
          tone.snrDb = noise.snrDb;
          tone.seed = static_cast<uint32_t>(key * 1000 + i * 10 + k);
          std::vector<float> x = pluckedTone(tone, kRate);
          const Accuracy a = accuracyOf(readingsOf(x, static_cast<size_t>(tone.leadSeconds * kRate)), tone.hz);
          SCOPED_TRACE("key " + std::to_string(key) + " string " + std::to_string(i) + " at " +
                       std::to_string(tone.hz) + " Hz, SNR " + std::to_string(noise.snrDb));
          EXPECT_GT(a.count, 80u);
          EXPECT_LE(a.medianCents, noise.medianCents);
          EXPECT_EQ(a.octaveErrors, 0);
          EXPECT_LE(a.firstSeconds, 0.150);
        }
      }
    }
  }
}

// Plucks of the nominal pitch with strong stretching: the fundamental partial is read, not the
// period the sharpened upper partials pull towards.
TEST(PitchTracker, ReadsTheFundamentalOfAStifferString) {
  for (double hz : {82.4, 196.0, 587.3}) {
    PluckedTone tone;
    tone.hz = hz;
    tone.inharmonicity = 1e-3;
    std::vector<float> x = pluckedTone(tone, kRate);
    const Accuracy a = accuracyOf(readingsOf(x, static_cast<size_t>(tone.leadSeconds * kRate)), hz);
    EXPECT_LE(a.medianCents, 1.0) << hz;
  }
}

// A short-lived pluck: correct readings while it sounds, none once it has died away, and no octave
// jump on the way down.
TEST(PitchTracker, FallsSilentWithTheStringAndKeepsItsOctaveOnTheWay) {
  PluckedTone tone;
  tone.hz = 146.8;
  tone.decaySeconds = 0.35;
  tone.seconds = 3;
  std::vector<float> x = pluckedTone(tone, kRate);
  const std::vector<Heard> heard = readingsOf(x, static_cast<size_t>(tone.leadSeconds * kRate));
  ASSERT_FALSE(heard.empty());
  for (const Heard& h : heard) EXPECT_LT(std::fabs(centsFrom(h.hz, tone.hz)), 5.0) << h.seconds;
  EXPECT_LT(heard.back().seconds, 2.5) << "still read long after the string fell below the noise floor";
}

// Noise alone, and silence: nothing is read.
TEST(PitchTracker, ReadsNothingInNoiseOrSilence) {
  std::vector<float> noise(static_cast<size_t>(2 * kRate));
  uint32_t state = 12345;
  for (float& v : noise) {
    state = state * 1664525u + 1013904223u;
    v = 0.1f * (static_cast<float>(state >> 8) / static_cast<float>(1u << 24) - 0.5f);
  }
  EXPECT_TRUE(readingsOf(noise, 0).empty());
  EXPECT_TRUE(readingsOf(std::vector<float>(static_cast<size_t>(kRate), 0.0f), 0).empty());
}

// The next string plucked over the one still ringing: its pitch within 150 ms, then accurate.
TEST(PitchTracker, FollowsANeighbourPluckedOverARingingString) {
  struct Case {
    double first, second;
  } cases[] = {{110.0, 123.5}, {293.7, 329.6}, {880.0, 987.8}, {329.6, 293.7}};
  for (const Case& c : cases) {
    PluckedTone a;
    a.hz = c.first;
    a.seconds = 2.5;
    std::vector<float> x;
    addPluckedTone(x, 0, a, kRate);
    PluckedTone b;
    b.hz = c.second;
    b.leadSeconds = 0;
    b.seed = 7;
    const size_t secondAt = static_cast<size_t>(0.8 * kRate);
    addPluckedTone(x, secondAt, b, kRate);
    std::vector<Heard> heard = readingsOf(x, secondAt);
    std::vector<Heard> after;
    for (const Heard& h : heard)
      if (h.seconds >= 0) after.push_back(h);
    const Accuracy acc = accuracyOf(after, c.second, 0.15, 1.0);
    EXPECT_LE(acc.firstSeconds, 0.150) << c.second;
    EXPECT_LE(acc.medianCents, 1.0) << c.second;
    EXPECT_EQ(acc.octaveErrors, 0) << c.second;
  }
}

// A string tuned an octave low or high is read where it is, not folded onto the expected string.
TEST(PitchTracker, ReadsAToneAnOctaveOffAsItSounds) {
  for (double hz : {73.4, 146.8, 587.3, 1174.7}) {
    PluckedTone tone;
    tone.hz = hz;
    std::vector<float> x = pluckedTone(tone, kRate);
    EXPECT_LE(accuracyOf(readingsOf(x, static_cast<size_t>(tone.leadSeconds * kRate)), hz).medianCents, 1.0) << hz;
  }
}

// The app's own plucks (both timbres) sound their strings at A4 = 440 Hz: the tuner agrees.
TEST(PitchTracker, ReadsTheAppsOwnSamplesAtTheirPitch) {
  for (int timbre : {0, 1}) {
    for (int i = 0; i < kXianCount; ++i) {
      const std::string path = std::string(GZ_RESOURCES_DIR) + "/Audio_Res/Sound/" + pluckFileName(timbre, i);
      SF_INFO info{};
      SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
      ASSERT_NE(file, nullptr) << path;
      std::vector<float> frames(static_cast<size_t>(info.frames * info.channels));
      sf_readf_float(file, frames.data(), info.frames);
      sf_close(file);
      std::vector<float> mono(static_cast<size_t>(info.frames));
      for (size_t f = 0; f < mono.size(); ++f) {
        float sum = 0;
        for (int ch = 0; ch < info.channels; ++ch)
          sum += frames[f * static_cast<size_t>(info.channels) + static_cast<size_t>(ch)];
        mono[f] = sum / static_cast<float>(info.channels);
      }
      const double hz = 440.0 * std::pow(2.0, (xianPitch[i].midiNote - 69) / 12.0);
      const Accuracy a = accuracyOf(readingsOf(mono, 0, info.samplerate), hz, 0.2, 1.0);
      EXPECT_LE(a.medianCents, 1.0) << pluckFileName(timbre, i);
      EXPECT_EQ(a.octaveErrors, 0) << pluckFileName(timbre, i);
    }
  }
}
