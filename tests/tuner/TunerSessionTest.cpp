// The tuner's strings of each key (degree, dots, name, Hz at the reference) and the session: the
// string chosen, the cents, the marks held in tune, the reading going when the sound stops.
#include <gtest/gtest.h>

#include <cmath>

#include "tuner/TunerSession.h"
#include "tuner/TunerStrings.h"

namespace {

TrackedPitch heard(double hz, bool attack = false) {
  TrackedPitch r;
  r.heard = true;
  r.hz = hz;
  r.attack = attack;
  return r;
}

double centsUp(double hz, double cents) { return hz * std::pow(2.0, cents / 1200.0); }

}  // namespace

TEST(TunerStrings, NameEachStringOfAKeyAsItsScaleLabelDoes) {
  struct Case {
    int key, xian;
    const char* name;
    int degree, octave;
    double hz;
  } cases[] = {
      {1, 0, "D2", 1, -2, 73.42},   {1, 3, "A2", 5, -2, 110.0},   {1, 10, "D4", 1, 0, 293.66},
      {1, 20, "D6", 1, 2, 1174.66}, {2, 2, "G2", 1, -2, 98.0},    {2, 0, "D2", 5, -3, 73.42},
      {4, 1, "F2", 1, -2, 87.31},   {5, 3, "Bb2", 1, -2, 116.54}, {6, 0, "C#2", 3, -3, 69.30},
      {7, 3, "G#2", 3, -2, 103.83}, {3, 4, "C3", 1, -1, 130.81},
  };
  for (const Case& c : cases) {
    const TunerString s = tunerStringsOf(c.key, 440)[static_cast<size_t>(c.xian)];
    SCOPED_TRACE(std::to_string(c.key) + "/" + std::to_string(c.xian));
    EXPECT_EQ(s.name, c.name);
    EXPECT_EQ(s.degree, c.degree);
    EXPECT_EQ(s.octave, c.octave);
    EXPECT_NEAR(s.hz, c.hz, 0.01);
  }
  EXPECT_NEAR(tunerStringsOf(1, 435)[13].hz, 435.0, 1e-9);  // A4 itself
  EXPECT_NEAR(tunerStringsOf(1, 445)[3].hz, 111.25, 1e-9);
}

TEST(TunerSession, RefusesKeysAndReferencesOutsideTheirRanges) {
  TunerSession session;
  EXPECT_EQ(session.key(), 1);
  EXPECT_EQ(session.a4(), 440);
  for (int key : {0, 8, -1}) EXPECT_FALSE(session.setKey(key));
  for (int a4 : {434, 446, 0}) EXPECT_FALSE(session.setA4(a4));
  EXPECT_TRUE(session.setA4(435));
  EXPECT_TRUE(session.setKey(7));
  EXPECT_EQ(session.key(), 7);
  EXPECT_EQ(session.a4(), 435);
}

// The nearest string of the key, the cents from it, and the figures' "—" once the sound stops.
TEST(TunerSession, ReadsTheNearestStringUntilTheSoundStops) {
  TunerSession session;
  struct Case {
    double hz;
    int xian;
    double cents;
  } cases[] = {{centsUp(110, 12), 3, 12},
               {centsUp(110, -45), 3, -45},
               {centsUp(123.47, 30), 4, 30},
               {centsUp(1174.66, -8), 20, -8},
               {centsUp(73.42, -60), 0, -60}};
  double now = 0;
  for (const Case& c : cases) {
    session.hear(heard(c.hz, true), now);
    EXPECT_EQ(session.heardXian(), c.xian) << c.hz;
    EXPECT_NEAR(session.cents(), c.cents, 0.1) << c.hz;
    now += 1;
  }
  const double last = now - 1;
  session.update(last + 0.1);  // a gap between readings keeps the figures
  EXPECT_TRUE(session.hasReading());
  session.update(last + TunerSession::kShownSeconds + 0.01);
  EXPECT_FALSE(session.hasReading());
  EXPECT_EQ(session.heardXian(), -1);
}

// A string picked by a tap is read against even when another is nearer (an octave off included).
TEST(TunerSession, MeasuresAPickedStringWhateverSounds) {
  TunerSession session;
  session.pickXian(10);                  // D4
  session.hear(heard(146.83, true), 0);  // D3
  EXPECT_EQ(session.heardXian(), 10);
  EXPECT_NEAR(session.cents(), -1200, 0.1);
  session.pickXian(-1);
  session.hear(heard(146.83, true), 1);
  EXPECT_EQ(session.heardXian(), 5);
}

// Held within +-3 cents for half a second marks the string; leaving the zone starts the hold again;
// a new key clears the marks.
TEST(TunerSession, MarksAStringHeldInTuneForHalfASecond) {
  TunerSession session;
  const double a2 = 110.0;
  double now = 0;
  auto hold = [&](double cents, double seconds) {
    for (double t = 0; t < seconds; t += 0.01, now += 0.01) session.hear(heard(centsUp(a2, cents)), now);
  };
  session.hear(heard(centsUp(a2, 2.5), true), now);
  hold(2.5, 0.45);
  EXPECT_TRUE(session.inTune());
  EXPECT_FALSE(session.tuned(3));
  hold(6, 0.2);  // out of the zone: the needle leaves it
  EXPECT_FALSE(session.inTune());
  hold(-2, 0.45);
  EXPECT_FALSE(session.tuned(3)) << "the hold started again when the needle left the zone";
  hold(-2, 0.1);
  EXPECT_TRUE(session.tuned(3));
  EXPECT_FALSE(session.tuned(4));
  session.setKey(2);
  EXPECT_FALSE(session.tuned(3));
}
