// Well-known tunes played into the recorder as raw events with a hand's timing, a table of takes
// (tune, tempo, jitter of 10 to 30 ms): the transcription must read as the tune as written: tempo
// within 5 % at the written level, meter, pickup, every note's place in its bar and length, the
// rests, one staff, and a closing ritardando marked with the tempo it reached. The benchmark
// bench/recording/TuneTakesBench.cpp plays the same tunes over many seeds.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "ScoreReader.h"
#include "TestTunes.h"
#include "TranscriptionReader.h"
#include "engine/testing/TempDir.h"
#include "recording/ScoreTranscriber.h"
#include "recording/TranscriptionWriter.h"

namespace {

// A take: the tune, its tempo (beats a minute of the beat written) and the hand's jitter in ms.
struct TuneCase {
  const char* tune;
  int tempo;
  int jitterMs;
};

// clang-format off
const TuneCase kCases[] = {
    {"Happy Birthday", 84, 30}, {"Happy Birthday", 104, 20}, {"Happy Birthday", 120, 30},
    {"Amazing Grace", 72, 30}, {"Amazing Grace", 96, 20},
    {"Frere Jacques", 80, 30}, {"Frere Jacques", 100, 10}, {"Frere Jacques", 116, 30},
    {"Frere Jacques, closing ritardando", 92, 30}, {"Frere Jacques, steep closing ritardando", 84, 20},
    {"When the Saints", 100, 30}, {"When the Saints", 116, 20},
    {"Twinkle, Twinkle", 80, 30}, {"Twinkle, Twinkle", 100, 20}, {"Twinkle, Twinkle", 116, 30},
    {"Jingle Bells, closing ritardando", 88, 30}, {"Jingle Bells, closing ritardando", 96, 20},
    {"Jingle Bells, closing ritardando", 104, 30}, {"Jingle Bells, closing ritardando", 116, 30},
    {"Row, Row, Row Your Boat", 52, 30}, {"Row, Row, Row Your Boat", 66, 20},
    {"Fur Elise", 46, 30}, {"Fur Elise", 50, 20}, {"Fur Elise", 54, 20}, {"Fur Elise", 60, 10},
    {"Ode to Joy", 60, 30}, {"Ode to Joy", 88, 20}, {"Ode to Joy", 120, 30},
    {"Ode to Joy, steep closing ritardando", 82, 20}, {"Ode to Joy, steep closing ritardando", 98, 30},
    {"Ode to Joy, steep closing ritardando", 118, 10},
    {"London Bridge", 72, 30}, {"London Bridge", 100, 20}, {"London Bridge", 120, 10},
    {"Mary Had a Little Lamb", 76, 20}, {"Mary Had a Little Lamb", 100, 30},
    {"Camptown Races", 100, 20}, {"Camptown Races", 84, 30},
    {"Dong Fang Hong", 72, 30}, {"Dong Fang Hong", 88, 20},
    {"Dong Fang Hong, closing ritardando", 80, 30}, {"Dong Fang Hong, closing ritardando", 88, 20},
    {"Dong Fang Hong, closing ritardando", 96, 20}, {"Dong Fang Hong, closing ritardando", 104, 30},
    {"Hot Cross Buns", 66, 30}, {"Hot Cross Buns", 96, 20}, {"Hot Cross Buns", 120, 30},
};
// clang-format on

class TuneTranscriptionTest : public ::testing::Test {
 protected:
  engine::testing::TempDir temp{"gz-tunes"};
};

// What a musician reads of the tune: notes at their places from bar 1's downbeat, rests where written.
struct Reading {
  std::vector<HeardNote> notes;
  std::vector<double> rests;
};

Reading asWritten(const Tune& tune) {
  std::string fault;
  const std::vector<TuneToken> tokens = parseTune(tune, fault);
  EXPECT_EQ(fault, "") << tune.name;
  Reading r;
  double at = -tune.pickup;
  bool inRest = false;
  for (const TuneToken& t : tokens) {
    if (t.midi == 0 && !inRest) r.rests.push_back(at);
    inRest = t.midi == 0;
    if (t.midi != 0) {
      HeardNote n;
      n.midi = t.midi;
      n.onset = at;
      n.duration = t.quarters;
      r.notes.push_back(n);
    }
    at += t.quarters;
  }
  return r;
}

TEST_F(TuneTranscriptionTest, TunesReadAsWritten) {
  for (const TuneCase& c : kCases) {
    SCOPED_TRACE(std::string(c.tune) + " at " + std::to_string(c.tempo) + ", " + std::to_string(c.jitterMs) + " ms");
    const Tune* tune = findTune(c.tune);
    ASSERT_NE(tune, nullptr);
    const Reading expected = asWritten(*tune);
    const TunePerformance played = performTune(*tune, c.tempo, c.jitterMs / 1000.0, tuneSeed(*tune, c.tempo, 0));
    const std::string path = temp.path() + "/tune.musicxml";
    ASSERT_EQ(saveTranscription(transcribe(played.take), path, "2027-01-03"), 0);
    EXPECT_EQ(xmllintErrors(path, true), "") << "DTD";
    EXPECT_EQ(xmllintErrors(path, false), "") << "XSD";
    const HeardScore heard = readTranscription(path);
    ASSERT_TRUE(heard.loaded);
    EXPECT_EQ(heard.faults, std::vector<std::string>{});
    EXPECT_NEAR(heard.tempo, c.tempo, c.tempo * 0.05);
    EXPECT_EQ(heard.tempoDotted, tune->beatType == 8);
    EXPECT_EQ(heard.beats, tune->beats);
    EXPECT_EQ(heard.beatType, tune->beatType);
    EXPECT_NEAR(heard.pickup, tune->pickup, 1e-9);
    EXPECT_EQ(heard.staves, 1);
    std::string wrong;  // every note read otherwise than written, with what was read
    for (size_t n = 0; n < std::max(expected.notes.size(), heard.notes.size()); ++n) {
      const HeardNote none;
      const HeardNote& e = n < expected.notes.size() ? expected.notes[n] : none;
      const HeardNote& h = n < heard.notes.size() ? heard.notes[n] : none;
      if (e.midi != h.midi || std::fabs(e.onset - h.onset) > 1e-6 || std::fabs(e.duration - h.duration) > 1e-6) {
        std::ostringstream line;
        line << " #" << n << " " << e.midi << "@" << e.onset << "/" << e.duration << " read " << h.midi << "@"
             << h.onset << "/" << h.duration;
        wrong += line.str();
      }
    }
    EXPECT_EQ(wrong, "");
    std::vector<double> heardRests;  // the rests within the tune, not those filling the last bar
    for (double r : heard.rests)
      if (r < played.endQuarters - tune->pickup - 1e-6) heardRests.push_back(r);
    EXPECT_EQ(heardRests, expected.rests);
    if (tune->ritardandoBar > 0) {
      EXPECT_FALSE(heard.tempoMarks.empty()) << "no rit.";
      if (!heard.tempoMarks.empty()) {
        EXPECT_EQ(heard.tempoMarks.front().words, "rit.");
        EXPECT_GE(heard.tempoMarks.front().measure, tune->ritardandoBar - 1);
        // The tempo reached, over the last bar: between the slowest played and the written tempo.
        EXPECT_GT(heard.tempoMarks.back().perMinute, tune->ritardandoTo * c.tempo * 0.95);
        EXPECT_LT(heard.tempoMarks.back().perMinute, 0.9 * c.tempo);
      }
    } else {
      EXPECT_TRUE(heard.tempoMarks.empty()) << heard.tempoMarks.front().words;
    }
  }
}

TEST(TestTunes, BarsAddUpAndFaultsAreNamed) {
  for (const Tune& tune : testTunes()) {
    std::string fault;
    EXPECT_FALSE(parseTune(tune, fault).empty());
    EXPECT_EQ(fault, "") << tune.name;
  }
  const struct {
    const char* notes;
    const char* fault;
  } bad[] = {{"C4:q C4:q | C4:h", ""},
             {"C4:q | C4:h |", "bar 0 holds 1.000000"},
             {"H4:q", "unknown pitch in H4:q"},
             {"C4:z", "unknown value in C4:z"},
             {"C4", "no value in C4"}};
  for (const auto& b : bad) {
    std::string fault;
    parseTune(Tune{"bad", 3, 2, 4, b.notes}, fault);
    EXPECT_EQ(fault, b.fault) << b.notes;
  }
}

}  // namespace
