// Left-hand techniques on a ringing string: a press bends it up and its lift back down, a pressing
// finger moved along the string sways the pitch, as asked of the audio engine and as rendered.
#include <cmath>

#include "GestureFixture.h"
#include "PitchTrack.h"
#include "engine/EventDispatcher.h"
#include "engine/testing/SignalSteps.h"

namespace {

constexpr int kRate = 48000;
constexpr float kOpen = 1.0f;         // string 14 in key 1
constexpr float kPressed = 1.12246f;  // two semitones up

}  // namespace

class LeftHandTest : public GestureTest {
 protected:
  std::vector<engine::AudioCall> glides() const { return callsOf(Kind::SetEffectPitch); }
  int pluckId() const {
    for (const auto& call : callsOf(Kind::PlayEffect))
      if (call.file == soundFiles[14]) return call.id;
    return 0;
  }
  void tapRight(int i, int id = 0) { harness->tap(onRight(i).x, onRight(i).y, id); }
  // Offline render of `seconds`, appended to `out` (interleaved stereo).
  void render(std::vector<float>& out, double seconds) {
    const int frames = static_cast<int>(seconds * kRate);
    const size_t at = out.size();
    out.resize(at + 2 * static_cast<size_t>(frames));
    audio()->renderOffline(out.data() + at, frames);
  }
};

TEST_F(LeftHandTest, PressOfARingingStringBendsItUpAndItsLiftBendsItBack) {
  struct Case {
    bool skill, pressFirst;
  };
  for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}}) {
    startZither();
    isSkill = c.skill;
    if (c.pressFirst) began({{1, onLeft(14)}});
    tapRight(14);
    EXPECT_FLOAT_EQ(callsOf(Kind::PlayEffect)[0].pitch, c.pressFirst ? kPressed : kOpen);
    if (!c.pressFirst) began({{1, onLeft(14)}});
    ended({{1, onLeft(14)}});
    const auto g = glides();
    if (!c.skill) {
      EXPECT_TRUE(g.empty()) << "techniques off: a press never bends a ringing string";
      continue;
    }
    ASSERT_EQ(g.size(), c.pressFirst ? 1u : 2u) << "press first " << c.pressFirst;
    for (const auto& call : g) {
      EXPECT_EQ(call.id, pluckId());
      EXPECT_FLOAT_EQ(call.ramp, ZitherScene_iPhone::kBendSeconds);
    }
    if (!c.pressFirst) {
      EXPECT_FLOAT_EQ(g[0].pitch, kPressed);
    }
    EXPECT_FLOAT_EQ(g.back().pitch, kOpen) << "the lift bends back to the open pitch";
  }
  isSkill = true;
}

TEST_F(LeftHandTest, PressingFingerMovedAlongTheStringSwaysThePitchUpToAQuarterTone) {
  tapRight(14);
  began({{1, onLeft(14)}});
  struct Step {
    float offset, cents;
  };
  for (const Step s : {Step{8, 25}, Step{-8, -25}, Step{40, 50}, Step{-40, -50}, Step{0, 0}}) {
    audio()->clearCallRecord();
    moved({{1, {onLeft(14).x + s.offset, onLeft(14).y}}});
    ASSERT_EQ(glides().size(), 1u) << s.offset;
    EXPECT_NEAR(glides()[0].pitch, kPressed * std::pow(2.0, s.cents / 1200.0), 1e-5) << s.offset;
    EXPECT_FLOAT_EQ(glides()[0].ramp, ZitherScene_iPhone::kVibratoSeconds);
  }
}

TEST_F(LeftHandTest, SpaceBendsTheStringLastPlayedFromTheKeys) {
  engine::EventDispatcher* keys = engine::Director::getInstance()->getEventDispatcher();
  keys->dispatchKeyPressed(engine::letterKey('G'));  // string 14
  keys->dispatchKeyPressed(engine::KeyCode::SPACE);
  EXPECT_TRUE(zither->xian(14).pressed);
  keys->dispatchKeyPressed(engine::letterKey('H'));  // string 15 while Space still holds 14
  keys->dispatchKeyReleased(engine::KeyCode::SPACE);
  EXPECT_FALSE(zither->xian(14).pressed);
  ASSERT_EQ(glides().size(), 2u);
  for (const auto& call : glides()) EXPECT_EQ(call.id, pluckId()) << "only string 14 bends";
  EXPECT_FLOAT_EQ(glides()[0].pitch, kPressed);
  EXPECT_FLOAT_EQ(glides()[1].pitch, kOpen);
}

TEST_F(LeftHandTest, APressedNoteByShiftAndKeyLeavesTheRingingStringAlone) {
  engine::EventDispatcher* keys = engine::Director::getInstance()->getEventDispatcher();
  struct Case {
    const char* how;
    bool shiftAsItsOwnKey;  // Shift pressed first, as a person types, or only as the key's modifier
  };
  for (const Case c : {Case{"Shift, then the key", true}, Case{"the key with the Shift modifier", false}}) {
    SCOPED_TRACE(c.how);
    keys->dispatchKeyPressed(engine::letterKey('G'));  // string 14 rings
    audio()->clearCallRecord();
    if (c.shiftAsItsOwnKey) keys->dispatchKeyPressed(engine::KeyCode::LEFT_SHIFT);
    keys->dispatchKeyPressed(engine::letterKey('H'), engine::KEY_MODIFIER_SHIFT);  // string 15, pressed
    if (c.shiftAsItsOwnKey) keys->dispatchKeyReleased(engine::KeyCode::LEFT_SHIFT);
    harness->advance(0.3f);
    EXPECT_TRUE(glides().empty()) << "neither string 14 nor the pressed note glides";
    ASSERT_EQ(callsOf(Kind::PlayEffect).size(), 1u);
    EXPECT_FLOAT_EQ(callsOf(Kind::PlayEffect)[0].pitch, semitoneFactor(anyin_int[15]));
    EXPECT_FALSE(zither->xian(14).pressed || zither->xian(15).pressed);
  }
}

TEST_F(LeftHandTest, RenderedBendGlidesToThePressedPitchWithoutAJump) {
  audio()->useOfflineBackend(kRate);
  tapRight(14);
  std::vector<float> stereo;
  render(stereo, 0.5);
  began({{1, onLeft(14)}});
  render(stereo, 0.5);
  audio()->useNullBackend();
  const std::vector<float> x = monoOf(stereo);

  constexpr size_t kWindow = 2048, kHop = 240;  // 43 ms windows every 5 ms
  const std::vector<double> before =
      pitchTrack(std::vector<float>(x.begin(), x.begin() + kRate / 2), kRate, kRate / 5, kWindow, kHop, 200, 1500);
  ASSERT_FALSE(before.empty());
  std::vector<double> sorted = before;
  std::sort(sorted.begin(), sorted.end());
  const double open = sorted[sorted.size() / 2];
  ASSERT_GT(open, 0);
  for (double hz : before) EXPECT_NEAR(centsBetween(hz, open), 0, 2);

  // From 100 ms after the press on, the pressed pitch within 2 cents.
  const double target = open * kPressed;
  const std::vector<double> held = pitchTrack(x, kRate, kRate / 2 + kRate / 10, kWindow, kHop, 200, 1500);
  ASSERT_GT(held.size(), 50u);
  for (size_t n = 0; n < held.size(); ++n) EXPECT_NEAR(centsBetween(held[n], target), 0, 2) << n;
  // On the way the pitch only rises.
  const std::vector<double> glide = pitchTrack(std::vector<float>(x.begin(), x.begin() + kRate * 7 / 10), kRate,
                                               kRate / 2 - kWindow, kWindow, kHop, 200, 1500);
  for (size_t n = 1; n < glide.size(); ++n) EXPECT_GE(centsBetween(glide[n], glide[n - 1]), -1.0) << n;

  // No sample-to-sample jump above the signal's own largest steps (scaled by the faster pitch).
  using engine::testing::largestStep;
  const double own = largestStep(x, kRate * 4 / 10, kRate / 2);
  EXPECT_LE(largestStep(x, kRate / 2, kRate * 7 / 10), own * kPressed * 1.05);
}

TEST_F(LeftHandTest, RenderedVibratoFollowsAFingerMovedAtFiveHertz) {
  audio()->useOfflineBackend(kRate);
  tapRight(14);
  began({{1, onLeft(14)}});
  std::vector<float> stereo;
  render(stereo, 0.25);        // the bend settles
  constexpr int kFrames = 60;  // one second of frames at 60 per second
  constexpr float kSway = 12;  // units either side: 37.5 cents
  std::vector<double> finger;
  for (int f = 0; f < kFrames; ++f) {
    const double offset = kSway * std::sin(2 * M_PI * 5.0 * f / 60.0);
    finger.push_back(offset);
    moved({{1, {onLeft(14).x + static_cast<float>(offset), onLeft(14).y}}});
    harness->step(1.0f / 60);
    render(stereo, 1.0 / 60);
  }
  audio()->useNullBackend();
  const std::vector<float> x = monoOf(stereo);
  const size_t start = kRate / 4;
  constexpr size_t kWindow = 1600, kHop = 800;  // one pitch per frame, 33 ms windows
  const std::vector<double> track = pitchTrack(x, kRate, start - kWindow / 2, kWindow, kHop, 200, 1500);
  ASSERT_GE(track.size(), static_cast<size_t>(kFrames - 2));
  std::vector<double> cents;
  for (double hz : track) cents.push_back(hz > 0 ? 1200.0 * std::log2(hz) : 0);
  double mean = 0;
  for (double c : cents) mean += c / cents.size();
  double low = 1e9, high = -1e9;
  for (double& c : cents) {
    c -= mean;
    low = std::min(low, c);
    high = std::max(high, c);
  }
  EXPECT_GT(high - low, 50) << "a sway of +-37.5 cents is heard";
  EXPECT_LT(high - low, 110);
  // The pitch follows the finger a few frames late (the smoothing and the analysis window).
  double best = -1;
  for (int lag = 0; lag <= 6; ++lag) {
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t n = 0; n + lag < cents.size() && n < finger.size(); ++n) {
      sxy += finger[n] * cents[n + lag];
      sxx += finger[n] * finger[n];
      syy += cents[n + lag] * cents[n + lag];
    }
    best = std::max(best, sxy / std::sqrt(sxx * syy));
  }
  EXPECT_GT(best, 0.85);
}
