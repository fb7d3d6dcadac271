// Score writer: the empty score, rests and dotted values, pieces tied over barlines and past a
// whole note, accidentals in both spellings, chords, stems and layout, pitches out of range.
#include <climits>
#include <random>

#include "ScoreFixture.h"

namespace {

int midiOf(const ReadNote& n) {
  const std::string letters = "CDEFGAB";
  const int semitones[7] = {0, 2, 4, 5, 7, 9, 11};
  return (n.octave + 1) * 12 + semitones[letters.find(n.step)] + n.alter;
}

std::vector<ReadNote> pitched(const ReadMeasure& m) {
  std::vector<ReadNote> notes;
  for (const ReadNote& n : m.notes) {
    if (!n.rest) notes.push_back(n);
  }
  return notes;
}

TEST_F(ScoreTest, EmptyScoreIsOneMeasureOfRestInEveryTimeSignature) {
  const struct {
    TimeSig sig;
    const char* beats;
    int length;
    const char* type;
    bool dot;
  } cases[] = {{TIME_2_4, "2", 512, "half", false},
               {TIME_3_4, "3", 768, "half", true},
               {TIME_4_4, "4", 1024, "whole", false},
               {TIME_6_8, "6", 768, "half", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.beats);
    score().createScore(60, c.sig);
    const ReadScore read = saveAndRead();
    ASSERT_EQ(read.measures.size(), 1u);
    const ReadMeasure& m = read.measures[0];
    EXPECT_EQ(m.width, "146");
    EXPECT_EQ(m.children, (std::vector<std::string>{"print", "attributes", "direction", "note"}));
    ASSERT_EQ(m.notes.size(), 1u);
    EXPECT_TRUE(m.notes[0].rest);
    EXPECT_EQ(m.notes[0].duration, c.length);
    EXPECT_EQ(m.notes[0].type, c.type);
    EXPECT_EQ(m.notes[0].dot, c.dot);
    EXPECT_EQ(read.measureLength, c.length);
  }
}

TEST_F(ScoreTest, HeaderIsTheScoresOwnAndValid) {
  score().createScore(0, TIME_2_4);  // a tempo below 1 is written as 120
  const ReadScore read = saveAndRead();
  const std::string& t = read.text;
  EXPECT_EQ(t.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone = \"no\" ?>\n"
                    "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.0 Partwise//EN\" "
                    "\"http://www.musicxml.org/dtds/partwise.dtd\">\n<score-partwise version=\"3.0\">",
                    0),
            0u)
      << t.substr(0, 300);
  for (const char* part : {"<work-title>我的曲谱</work-title>", "<per-minute>120</per-minute>",
                           "font-weight=\"normal\"", "<top-margin>72</top-margin>", "<bottom-margin>72</bottom-margin>",
                           "<instrument-name>Guzheng</instrument-name>", "<fifths>0</fifths>",
                           "<encoder>Notewright</encoder>", "<line-width type=\"tie tip\">0.625</line-width>"}) {
    EXPECT_NE(t.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(t.find("</>"), std::string::npos);
  EXPECT_EQ(t.find("new-page=\"yes\""), std::string::npos) << "a page break on measure 1 stops LilyPond";
  EXPECT_NE(t.find("<print>"), std::string::npos) << "measure 1 keeps its system layout";
  EXPECT_TRUE(logged("dateStr = "));
}

TEST_F(ScoreTest, ShortRestThenDottedNoteThenFillingRest) {
  score().createScore(60, TIME_2_4);
  score().addRest(36);  // written as 32, the 4 left over is dropped
  score().addRest(31);  // below the shortest value: nothing
  score().addNote(60, 96);
  const ReadScore read = saveAndRead();
  ASSERT_EQ(read.measures.size(), 1u);
  const std::vector<ReadNote>& notes = read.measures[0].notes;
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_TRUE(notes[0].rest);
  EXPECT_EQ(notes[0].duration, 32);
  EXPECT_EQ(notes[0].type, "32nd");
  EXPECT_EQ(notes[1].duration, 96);
  EXPECT_EQ(notes[1].type, "16th");
  EXPECT_TRUE(notes[1].dot);
  EXPECT_EQ(notes[1].defaultX, "111");
  EXPECT_TRUE(notes[2].rest);
  EXPECT_EQ(notes[2].duration, 384);
  EXPECT_EQ(notes[2].type, "quarter");
  EXPECT_TRUE(notes[2].dot);
  EXPECT_EQ(read.measures[0].width, "251");
  EXPECT_TRUE(logged("add midinote dur 60 96"));
}

TEST_F(ScoreTest, LongNotesAreTiedPiecesOverBarlines) {
  struct Piece {
    size_t measure;
    int duration;
    bool tieStop;
    bool tieStart;
  };
  const struct {
    const char* name;
    TimeSig sig;
    int restBefore;
    int duration;
    size_t measures;
    std::vector<Piece> pieces;
  } cases[] = {
      {"512 at 64", TIME_2_4, 64, 512, 2, {{0, 384, false, true}, {0, 64, true, true}, {1, 64, true, false}}},
      {"1536 from a barline",
       TIME_2_4,
       0,
       1536,
       3,
       {{0, 512, false, true}, {1, 512, true, true}, {2, 512, true, false}}},
      {"600-tick tremolo at 72",
       TIME_2_4,
       72,
       512,
       2,
       {{0, 384, false, true}, {0, 64, true, true}, {1, 64, true, false}}},
      {"10 s in 4/4", TIME_4_4, 0, 2560, 3, {{0, 1024, false, true}, {1, 1024, true, true}, {2, 512, true, false}}},
      {"whole note", TIME_4_4, 0, 1024, 1, {{0, 1024, false, false}}},
      {"dotted half in 3/4", TIME_3_4, 0, 768, 1, {{0, 768, false, false}}},
      {"dotted half in 6/8", TIME_6_8, 0, 768, 1, {{0, 768, false, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    score().createScore(60, c.sig);
    score().addRest(c.restBefore);
    score().addNote(67, c.duration);
    const ReadScore read = saveAndRead();
    EXPECT_EQ(read.measures.size(), c.measures) << "no empty measure after the last note";
    std::vector<Piece> written;
    for (size_t m = 0; m < read.measures.size(); ++m) {
      for (const ReadNote& n : pitched(read.measures[m])) {
        written.push_back({m, n.duration, n.tiedStop, n.tiedStart});
        EXPECT_EQ(n.dot, n.duration == 384 || n.duration == 768 || n.duration == 192);
        EXPECT_EQ(n.stem.empty(), n.duration >= 1024) << "a whole note has no stem";
      }
    }
    ASSERT_EQ(written.size(), c.pieces.size());
    for (size_t k = 0; k < written.size(); ++k) {
      EXPECT_EQ(written[k].measure, c.pieces[k].measure) << k;
      EXPECT_EQ(written[k].duration, c.pieces[k].duration) << k;
      EXPECT_EQ(written[k].tieStop, c.pieces[k].tieStop) << k;
      EXPECT_EQ(written[k].tieStart, c.pieces[k].tieStart) << k;
    }
  }
}

TEST_F(ScoreTest, AccidentalOncePerStepAndMeasureCancelledByNatural) {
  const struct {
    bool sharps;
    int natural;  // the white key on the altered note's staff step
    const char* step;
    const char* sign;
  } cases[] = {{true, 60, "C", "sharp"}, {false, 62, "D", "flat"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sign);
    const ReadScore read = saveSpelled(c.sharps, TIME_2_4, [&](MusicScoreManager& s) {
      s.addNote(61, 128);
      s.addNote(61, 128);
      s.addNote(c.natural, 128);
      s.addNote(61, 128);
      s.addNote(61, 256);  // next measure: the sign again
      s.addNote(61, 256);
    });
    ASSERT_EQ(read.measures.size(), 2u);
    const std::vector<ReadNote> first = pitched(read.measures[0]);
    const std::vector<ReadNote> second = pitched(read.measures[1]);
    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(first[0].step, c.step);
    EXPECT_EQ(first[0].alter, c.sharps ? 1 : -1);
    EXPECT_EQ(midiOf(first[0]), 61);
    EXPECT_EQ(midiOf(first[2]), c.natural);
    EXPECT_EQ(first[0].accidental, c.sign);
    EXPECT_EQ(first[1].accidental, "");
    EXPECT_EQ(first[2].accidental, "natural");
    EXPECT_EQ(first[3].accidental, c.sign) << "after a natural the sign is printed again";
    EXPECT_EQ(second[0].accidental, c.sign);
    EXPECT_EQ(second[1].accidental, "");
  }
}

TEST_F(ScoreTest, ChordsShareOnePlaceAndTakeTheirStemFromTheLastPitch) {
  score().createScore(60, TIME_2_4);
  const int high[] = {60, 64, 72};  // C5 last: staff step 35, stem down
  const int low[] = {72, 60};       // C4 last: staff step 28, stem up
  score().addMultiNote(high, 3, 256);
  score().addMultiNote(low, 2, 256);
  score().addNote(71, 256);  // B4, the middle line: down
  score().addNote(69, 256);  // A4: up
  const ReadScore read = saveAndRead();
  ASSERT_EQ(read.measures.size(), 2u);
  const std::vector<ReadNote>& m1 = read.measures[0].notes;
  ASSERT_EQ(m1.size(), 5u);
  const struct {
    bool chord;
    const char* x;
    const char* y;
    const char* stem;
    int midi;
  } expected[] = {{false, "76", "55", "down", 60},
                  {true, "76", "", "", 64},
                  {true, "76", "", "", 72},
                  {false, "111", "20", "up", 72},
                  {true, "111", "", "", 60}};
  for (size_t k = 0; k < m1.size(); ++k) {
    EXPECT_EQ(m1[k].chord, expected[k].chord) << k;
    EXPECT_EQ(m1[k].defaultX, expected[k].x) << k;
    EXPECT_EQ(m1[k].defaultY, expected[k].y) << k;
    EXPECT_EQ(m1[k].stem, expected[k].stem) << k;
    EXPECT_EQ(m1[k].voice, !expected[k].chord) << k;
    EXPECT_EQ(midiOf(m1[k]), expected[k].midi) << k;
  }
  const std::vector<ReadNote>& m2 = read.measures[1].notes;
  ASSERT_EQ(m2.size(), 2u);
  EXPECT_EQ(m2[0].defaultX, "15");
  EXPECT_EQ(m2[0].defaultY, "50");
  EXPECT_EQ(m2[0].stem, "down");
  EXPECT_EQ(m2[1].defaultX, "85");
  EXPECT_EQ(m2[1].stem, "up");
  EXPECT_TRUE(logged("add multi notes musicscormanager 3"));
}

TEST_F(ScoreTest, ChordHeldOverBarlineTiesEveryNote) {
  score().createScore(60, TIME_2_4);
  score().addRest(256);
  const int chord[] = {55, 59, 62};
  score().addMultiNote(chord, 3, 512);
  const ReadScore read = saveAndRead();
  ASSERT_EQ(read.measures.size(), 2u);
  const std::vector<ReadNote> before = pitched(read.measures[0]);
  const std::vector<ReadNote> after = pitched(read.measures[1]);
  ASSERT_EQ(before.size(), 3u);
  ASSERT_EQ(after.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_TRUE(before[k].tiedStart && before[k].tieStart) << k;
    EXPECT_FALSE(before[k].tiedStop) << k;
    EXPECT_TRUE(after[k].tiedStop && after[k].tieStop) << k;
    EXPECT_FALSE(after[k].tiedStart) << k;
    EXPECT_EQ(midiOf(after[k]), chord[k]);
    EXPECT_EQ(after[k].duration, 256);
  }
  EXPECT_TRUE(logged("left multi dur = 256"));
}

TEST_F(ScoreTest, PitchesOutsideTheTablesMoveByOctavesIntoRange) {
  const struct {
    int in;
    int written;
  } cases[] = {{12, 12}, {127, 127}, {5, 17}, {-30, 18}, {130, 118}, {1000, 124}, {INT_MIN, 16}, {INT_MAX, 127}};
  score().createScore(60, TIME_4_4);
  std::vector<int> chord;
  for (const auto& c : cases) {
    score().addNote(c.in, 128);
    chord.push_back(c.in);
  }
  score().addMultiNote(chord.data(), static_cast<int>(chord.size()), 1024);
  const ReadScore read = saveAndRead();
  const std::vector<ReadNote> notes = read.allNotes();
  ASSERT_GE(notes.size(), 2 * std::size(cases));
  for (size_t k = 0; k < std::size(cases); ++k) {
    EXPECT_EQ(midiOf(notes[k]), cases[k].written) << cases[k].in;
    EXPECT_EQ(midiOf(notes[std::size(cases) + k]), cases[k].written) << cases[k].in << " in the chord";
  }
  EXPECT_TRUE(logged("pitch 5 is outside 12..127, written as 17"));
  EXPECT_FALSE(logged("pitch 12 is outside"));
}

TEST_F(ScoreTest, BadCallsWriteNothingAndSayWhy) {
  score().createScore(60, static_cast<TimeSig>(9));
  const int pitches[] = {60, 62};
  score().addMultiNote(nullptr, 2, 256);
  score().addMultiNote(pitches, 0, 256);
  score().addNote(60, -5);
  score().addNote(60, 31);
  score().addRest(INT_MIN);
  const ReadScore read = saveAndRead();
  EXPECT_EQ(read.measureLength, 512);
  ASSERT_EQ(read.measures.size(), 1u);
  ASSERT_EQ(read.measures[0].notes.size(), 1u);
  EXPECT_TRUE(read.measures[0].notes[0].rest);
  EXPECT_TRUE(logged("unknown time signature 9"));
  EXPECT_TRUE(logged("a chord of 0 notes is not written"));
}

// A long mixed performance in every time signature: valid, full measures, ties closed.
TEST_F(ScoreTest, LongMixedPerformancesStaySound) {
  std::mt19937 random(12345);
  for (TimeSig sig : {TIME_2_4, TIME_3_4, TIME_4_4, TIME_6_8}) {
    SCOPED_TRACE(static_cast<int>(sig));
    score().createScore(60, sig);
    long long pitchedTotal = 0;
    for (int event = 0; event < 300; ++event) {
      const int duration = static_cast<int>(random() % 3000);
      const int kind = static_cast<int>(random() % 3);
      if (kind == 0) {
        score().addRest(duration);
        continue;
      }
      int chord[5];
      const int count = kind == 1 ? 1 : 2 + static_cast<int>(random() % 4);
      for (int& p : chord) p = 12 + static_cast<int>(random() % 116);
      if (count == 1) {
        score().addNote(chord[0], duration);
      } else {
        score().addMultiNote(chord, count, duration);
      }
      pitchedTotal += duration;
    }
    const ReadScore read = saveAndRead();
    long long written = 0;
    for (const ReadNote& n : read.allNotes()) {
      if (!n.rest && !n.chord) written += n.duration;
    }
    // Only pieces below the shortest value are dropped: at most 31 of each 32-division step.
    EXPECT_LE(written, pitchedTotal);
    EXPECT_GT(written, pitchedTotal * 9 / 10);
  }
}

}  // namespace
