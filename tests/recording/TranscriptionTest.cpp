// The transcription of played phrases, made as the recorder's raw events so the test knows what was
// played: read back from the file, each note's pitch, onset and length in beats is what was played.
#include <gtest/gtest.h>

#include <cmath>

#include "ScoreReader.h"
#include "TranscriptionReader.h"
#include "engine/testing/TempDir.h"
#include "recording/ScoreTranscriber.h"
#include "recording/TranscriptionWriter.h"

namespace {

// One sound of a phrase, in beats of the tempo it was played at.
struct Played {
  double beat;
  int xian;
  int midi;
  double tremoloBeats = 0;  // a tremolo this long instead of a pluck
  TakeEvent::Kind kind = TakeEvent::Pluck;
  float bendTo = 0;        // a press while it rings glides it here (a bend)
  double bendAfter = 0.1;  // beats after the pluck
  double dampAfter = 0;    // the string is damped this many beats after the pluck (0: it rings)
};
struct Heard {
  int midi;
  double onset;
  double duration;
};
struct Phrase {
  const char* name;
  int bpm;
  int biandiao;
  double endBeat;  // the recording stops here
  std::vector<Played> played;
  std::vector<Heard> heard;
  int meter = 0;  // beats per bar expected, 0 for either
  std::vector<int> graces = {};
};

// Onsets are off by up to 8 ms, as a frame-timed recorder and a human hand make them.
double jitterSeconds(size_t n) { return ((static_cast<int>(n) * 7) % 5 - 2) * 0.004; }

PerformanceTake takeOf(const Phrase& p) {
  PerformanceTake take;
  take.biandiao = p.biandiao;
  take.startedAt = "2026-12-25 06:00";
  const double beat = 60.0 / p.bpm, leadIn = 0.7;
  auto tick = [&](double beats, size_t n) {
    return static_cast<int>((leadIn + beats * beat + jitterSeconds(n)) * take.ticksPerSecond);
  };
  for (size_t n = 0; n < p.played.size(); ++n) {
    const Played& s = p.played[n];
    if (s.tremoloBeats > 0) {
      take.add(TakeEvent::TremoloStart, tick(s.beat, n), s.xian, s.midi);
      take.add(TakeEvent::TremoloEnd, tick(s.beat + s.tremoloBeats, n), s.xian);
      continue;
    }
    take.add(s.kind, tick(s.beat, n), s.xian, s.midi);
    if (s.dampAfter > 0) take.add(TakeEvent::Damp, tick(s.beat + s.dampAfter, n) - 4, s.xian);
    if (s.bendTo > 0) take.add(TakeEvent::Glide, tick(s.beat + s.bendAfter, n), s.xian, 0, s.bendTo);
  }
  std::stable_sort(take.events.begin(), take.events.end(),
                   [](const TakeEvent& a, const TakeEvent& b) { return a.tick < b.tick; });
  take.endTick = tick(p.endBeat, 0);
  return take;
}

std::vector<Heard> quarters(std::vector<int> midis, double from = 0) {
  std::vector<Heard> heard;
  for (size_t n = 0; n < midis.size(); ++n) heard.push_back({midis[n], from + n, 1});
  return heard;
}

// clang-format off
const std::vector<Phrase>& phrases() {
  static const std::vector<Phrase> kPhrases = {
      {"steady quarters at 90 in 1=D",
       90, 1, 8,
       {{0, 10, 62}, {1, 11, 64}, {2, 12, 66}, {3, 13, 69}, {4, 14, 71}, {5, 13, 69}, {6, 12, 66}, {7, 11, 64}},
       quarters({62, 64, 66, 69, 71, 69, 66, 64})},
      {"dotted rhythm with eighths and a rest at 90",
       90, 1, 10,
       {{0, 10, 62}, {1.5, 11, 64}, {2, 12, 66}, {3, 13, 69}, {4, 14, 71}, {4.5, 13, 69}, {5, 12, 66}, {6, 10, 62, 0, TakeEvent::Pluck, 0, 0.1, 2},
        {9, 10, 62}},
       // The last note before the silence rings until it is damped, then a rest.
       {{62, 0, 1.5}, {64, 1.5, 0.5}, {66, 2, 1}, {69, 3, 1}, {71, 4, 0.5}, {69, 4.5, 0.5}, {66, 5, 1}, {62, 6, 2},
        {62, 9, 1}}},
      {"glissando into a long note, then chords at 72",
       72, 1, 6,
       {{-0.25, 5, 50}, {-0.2, 6, 52}, {-0.15, 7, 54}, {-0.1, 8, 57}, {-0.05, 9, 59}, {0, 10, 62},
        {2, 5, 50}, {2, 10, 62}, {3, 10, 62}, {3, 15, 74}, {4, 7, 54}, {4, 12, 66}, {4, 13, 69},
        {5, 8, 57}, {5, 13, 69}, {5, 15, 74}},
       // The bass D rings on under the next chord, which has nothing below middle C.
       {{62, 0, 2}, {50, 2, 2}, {62, 2, 1}, {62, 3, 1}, {74, 3, 1}, {54, 4, 1}, {66, 4, 1}, {69, 4, 1},
        {57, 5, 1}, {69, 5, 1}, {74, 5, 1}},
       0, {50, 52, 54, 57, 59}},
      // The B is pressed up just before the C is plucked on its string: no bend of the B.
      {"1=G with pressed notes and a bend at 90",
       90, 2, 8,
       {{0, 10, 67}, {1, 11, 69}, {2, 12, 71, 0, TakeEvent::Pluck, 72, 0.95}, {3, 12, 72}, {4, 13, 74}, {5, 14, 76}, {6, 14, 76, 0, TakeEvent::Pluck, 78},
        {7, 15, 79}},
       quarters({67, 69, 71, 72, 74, 76, 78, 79})},
      {"sixteenths, a tremolo, triplets and a harmonic at 80",
       80, 1, 8,
       {{0, 10, 62}, {1, 11, 64}, {2, 10, 62}, {2.25, 11, 64}, {2.5, 12, 66}, {2.75, 13, 69}, {3, 14, 71},
        {3.25, 13, 69}, {3.5, 12, 66}, {3.75, 11, 64}, {4, 12, 66, 2}, {6, 10, 62}, {6 + 1.0 / 3, 11, 64},
        {6 + 2.0 / 3, 12, 66}, {7, 10, 74, 0, TakeEvent::Harmonic}},
       {{62, 0, 1}, {64, 1, 1}, {62, 2, 0.25}, {64, 2.25, 0.25}, {66, 2.5, 0.25}, {69, 2.75, 0.25}, {71, 3, 0.25},
        {69, 3.25, 0.25}, {66, 3.5, 0.25}, {64, 3.75, 0.25}, {66, 4, 2}, {62, 6, 1.0 / 3}, {64, 6 + 1.0 / 3, 1.0 / 3},
        {66, 6 + 2.0 / 3, 1.0 / 3}, {74, 7, 1}}},
      {"a waltz at 120: a chord on each downbeat",
       120, 1, 12,
       {{0, 5, 50}, {0, 10, 62}, {1, 12, 66}, {2, 13, 69}, {3, 7, 54}, {3, 12, 66}, {4, 13, 69}, {5, 14, 71},
        {6, 5, 50}, {6, 10, 62}, {7, 12, 66}, {8, 13, 69}, {9, 8, 57}, {9, 11, 64}, {10, 13, 69}, {11, 14, 71}},
       {{50, 0, 3}, {62, 0, 1}, {66, 1, 1}, {69, 2, 1}, {54, 3, 3}, {66, 3, 1}, {69, 4, 1}, {71, 5, 1},
        {50, 6, 3}, {62, 6, 1}, {66, 7, 1}, {69, 8, 1}, {57, 9, 3}, {64, 9, 1}, {69, 10, 1}, {71, 11, 1}},
       3},
  };
  return kPhrases;
}
// clang-format on

class TranscriptionTest : public ::testing::Test {
 protected:
  HeardScore writeAndRead(const PerformanceTake& take, const std::string& name = "t.musicxml") {
    const std::string path = temp.path() + "/" + name;
    EXPECT_EQ(saveTranscription(transcribe(take), path, "2026-12-25"), 0);
    EXPECT_EQ(xmllintErrors(path, true), "") << "DTD";
    EXPECT_EQ(xmllintErrors(path, false), "") << "XSD";
    HeardScore heard = readTranscription(path);
    EXPECT_TRUE(heard.loaded);
    EXPECT_EQ(heard.faults, std::vector<std::string>{});
    return heard;
  }
  engine::testing::TempDir temp{"gz-transcription"};
};

TEST_F(TranscriptionTest, PlayedPhrasesReadBackAsPlayed) {
  for (const Phrase& p : phrases()) {
    SCOPED_TRACE(p.name);
    const HeardScore heard = writeAndRead(takeOf(p));
    EXPECT_NEAR(heard.tempo, p.bpm, p.bpm * 0.03);
    if (p.meter) {
      EXPECT_EQ(heard.beats, p.meter);
    }
    ASSERT_EQ(heard.notes.size(), p.heard.size());
    // A fragment's meter and pickup are its own affair (the tunes test them): onsets from the first.
    const double first = heard.notes.front().onset;
    for (size_t n = 0; n < p.heard.size(); ++n) {
      SCOPED_TRACE("note " + std::to_string(n));
      EXPECT_EQ(heard.notes[n].midi, p.heard[n].midi);
      EXPECT_NEAR(heard.notes[n].onset - first, p.heard[n].onset, 1e-6);
      EXPECT_NEAR(heard.notes[n].duration, p.heard[n].duration, 1e-6);
      EXPECT_EQ(heard.notes[n].staff, p.heard[n].midi >= 60 ? 1 : 2) << "the bass under the tune on its own staff";
    }
    std::vector<int> graces;
    for (const HeardGrace& g : heard.graces)
      if (!g.slideOut) graces.push_back(g.midi);
    EXPECT_EQ(graces, p.graces);
  }
}

TEST_F(TranscriptionTest, HeaderGrandStaffKeyAndSpelling) {
  const Phrase& inG = phrases()[3];
  const HeardScore heard = writeAndRead(takeOf(inG));
  EXPECT_EQ(heard.title, "录音 2026-12-25 06:00");
  EXPECT_EQ(heard.software, kEncodingSoftware);
  EXPECT_EQ(heard.fifths, 1);
  EXPECT_EQ(heard.staves, 1) << "a melody alone: one staff";
  EXPECT_EQ(heard.clefs, (std::vector<std::string>{"G2"}));
  const HeardScore chords = writeAndRead(takeOf(phrases()[2]), "chords.musicxml");
  EXPECT_EQ(chords.staves, 2) << "a bass under the tune: a grand staff";
  EXPECT_EQ(chords.clefs, (std::vector<std::string>{"G2", "F4"}));
  for (const HeardNote& n : heard.notes) EXPECT_EQ(n.accidental, "") << n.midi << ": C and F sharp are in the key";
  // The bend: the pressed note, slid into from the open one.
  ASSERT_EQ(heard.graces.size(), 1u);
  EXPECT_EQ(heard.graces[0].midi, 76);
  EXPECT_TRUE(heard.graces[0].slideOut);
  EXPECT_TRUE(heard.notes[6].slideIn);

  // Out of the key: sharps in 1=D, flats in 1=F, each cancelled later in its measure.
  const struct {
    int biandiao;
    std::vector<int> midis;
    std::vector<std::string> signs;
  } cases[] = {{1, {68, 67, 65, 66}, {"sharp", "natural", "natural", "sharp"}},
               {4, {70, 71, 70, 63}, {"", "natural", "flat", "flat"}},
               {3, {61, 63, 66, 68}, {"sharp", "flat", "sharp", "flat"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.biandiao);
    Phrase p{"accidentals", 60, c.biandiao, static_cast<double>(c.midis.size()), {}, {}};
    // Sixteenths of one beat: all in one measure.
    for (size_t n = 0; n < c.midis.size(); ++n) p.played.push_back({0.25 * static_cast<double>(n), 10, c.midis[n]});
    const HeardScore spelled = writeAndRead(takeOf(p));
    ASSERT_EQ(spelled.notes.size(), c.signs.size());
    for (size_t n = 0; n < c.signs.size(); ++n) EXPECT_EQ(spelled.notes[n].accidental, c.signs[n]) << n;
  }
}

TEST_F(TranscriptionTest, MarksBeamsTripletsAndRests) {
  const HeardScore heard = writeAndRead(takeOf(phrases()[4]));
  const auto at = [&](double onset) {  // from the first note
    for (const HeardNote& n : heard.notes)
      if (std::fabs(n.onset - heard.notes.front().onset - onset) < 1e-6) return n;
    return HeardNote{};
  };
  EXPECT_TRUE(at(4).tremolo);
  EXPECT_FALSE(at(3).tremolo);
  EXPECT_TRUE(at(7).harmonic);
  EXPECT_EQ(heard.beamedNotes, 8 + 3) << "two beats of sixteenths and one of triplets";
  EXPECT_EQ(heard.tupletBrackets, 1);
  EXPECT_EQ(heard.wholeBarRests, 0) << "one staff: no empty bass bars";
}

TEST_F(TranscriptionTest, LongRunDoesNotDrift) {
  // Three hundred eighths at 120 with the timing of a hand: the last is as on the grid as the first.
  Phrase run{"eighths", 120, 1, 151, {}, {}};
  for (int n = 0; n < 300; ++n) run.played.push_back({n * 0.5, 10 + n % 3 * 2, 62 + n % 3 * 4});
  const HeardScore heard = writeAndRead(takeOf(run));
  EXPECT_NEAR(heard.tempo, 120, 3.6);
  ASSERT_EQ(heard.notes.size(), 300u);
  for (int n = 0; n < 300; n += 37) EXPECT_NEAR(heard.notes[n].onset, n * 0.5, 1e-6) << n;
  EXPECT_NEAR(heard.notes.back().onset, 149.5, 1e-6);
}

TEST_F(TranscriptionTest, UnsteadyOrEmptyTakesAreQuarterSixtyInFourFour) {
  PerformanceTake empty;
  empty.startedAt = "2026-12-25 06:00";
  empty.endTick = 256 * 3;
  HeardScore heard = writeAndRead(empty, "empty.musicxml");
  EXPECT_EQ(heard.tempo, 60);
  EXPECT_EQ(heard.beats, 4);
  EXPECT_TRUE(heard.notes.empty());
  EXPECT_EQ(heard.wholeBarRests, 1) << "one empty bar";

  PerformanceTake two = empty;
  two.add(TakeEvent::Pluck, 300, 10, 62);
  two.add(TakeEvent::Pluck, 700, 12, 66);
  heard = writeAndRead(two, "two.musicxml");
  EXPECT_EQ(heard.tempo, 60);
  EXPECT_EQ(heard.beats, 4);
  ASSERT_EQ(heard.notes.size(), 2u);
  EXPECT_EQ(heard.notes[0].onset, 0);
  EXPECT_NEAR(heard.notes[1].onset, 1.5, 1e-6) << "400 ticks at quarter = 60, on the nearest sixteenth";
}

TEST_F(TranscriptionTest, TitleIsTheSongBeingTaught) {
  PerformanceTake take = takeOf(phrases()[0]);
  take.songTitle = "茉莉花";
  EXPECT_EQ(writeAndRead(take).title, "茉莉花");
}

}  // namespace
