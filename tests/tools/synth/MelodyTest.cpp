// The melody format: what a well-formed file turns into, and that each kind of bad input stops
// with "file:line: what is wrong" pointing at the offending line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Melody.h"
#include "Performance.h"
#include "Timbre.h"

using namespace synth;

TEST(Melody, ReadsNotesChordsHoldsRestsAndTremolo) {
  const std::string text =
      "# a comment line\n"
      "title: Test\n"
      "tempo: 120\n"
      "meter: 4\n"
      "voice: melody 1.0\n"
      "| 1 #4:1/2 7,:0.5 1'+5':2 | 6~ - 0:2 |\n"
      "voice: bass 0.5\n"
      "| 1,,:4 | 5,,:4 |\n";
  Melody m;
  std::string error;
  ASSERT_TRUE(parseMelody(text, "t.txt", m, error)) << error;
  EXPECT_EQ(m.title, "Test");
  EXPECT_DOUBLE_EQ(m.totalBeats, 8);
  ASSERT_EQ(m.notes.size(), 8u);
  struct Want {
    double beat, beats;
    int midi;
    bool tremolo;
    int chordIndex;
  };
  const Want want[] = {
      {0, 1, 62, false, 0}, {1, 0.5, 68, false, 0}, {1.5, 0.5, 61, false, 0}, {2, 2, 74, false, 0},
      {2, 2, 81, false, 1}, {4, 2, 71, true, 0},    {0, 4, 38, false, 0},     {4, 4, 45, false, 0},
  };
  for (size_t i = 0; i < m.notes.size(); ++i) {
    EXPECT_DOUBLE_EQ(m.notes[i].beat, want[i].beat) << i;
    EXPECT_DOUBLE_EQ(m.notes[i].beats, want[i].beats) << i;
    EXPECT_EQ(m.notes[i].midi, want[i].midi) << i;
    EXPECT_EQ(m.notes[i].tremolo, want[i].tremolo) << i;
    EXPECT_EQ(m.notes[i].chordIndex, want[i].chordIndex) << i;
  }
  EXPECT_DOUBLE_EQ(m.notes[6].level, 0.5);
}

TEST(Melody, BadInputNamesFileLineAndFault) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"title: T\nvoice: m\n| 1 2 x 3 |\n", "t.txt:3: unknown symbol \"x\""},
      {"title: T\nvoice: m\n| 1 2 3 8 |\n", "t.txt:3: unknown symbol \"8\""},
      {"title: T\nvoice: m\n| 1,,, 2 3 5 |\n", "t.txt:3: note \"1,,,\" (MIDI 26) is outside the instrument"},
      {"title: T\nvoice: m\n| 1 2 3 5 |\n| 1 2 3 |\n", "t.txt:4: bar of voice \"m\" holds 3 beats, the meter is 4"},
      {"tempo: 80\nvoice: m\n| 1 2 3 5 |\n", "t.txt:2: missing \"title:\""},
      {"title: T\nvoice: m\n| 1:4 |\nvoice: b\n| 1:4 | 2:4 |\n", "voice \"b\" (from line 4) lasts 8 beats"},
      {"title: T\nvoice: m\n| 1:4 | 2 3\n", "t.txt:3: voice \"m\" does not end with a bar line"},
      {"title: T\ntempo: fast\n", "t.txt:2: tempo must be 20..300"},
      {"title: T\nvoice: m\n| - 1 2 3 |\n", "t.txt:3: \"-\" with no note before it"},
      {"title: T\nvoice: m\n| 1:0 2 3 5 |\n", "t.txt:3: bad duration \"0\""},
  };
  for (const auto& c : cases) {
    Melody m;
    std::string error;
    EXPECT_FALSE(parseMelody(c.text, "t.txt", m, error)) << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
  }
}

TEST(Performance, LoopLastsExactlyTheWrittenMusicAndIsDeterministic) {
  const std::string text = "title: L\ntempo: 90\nmeter: 3\nloop: yes\nrepeat: 2\nvoice: m\n| 1 5 1':1~ | 6:3 |\n";
  Melody m;
  std::string error;
  ASSERT_TRUE(parseMelody(text, "l.txt", m, error)) << error;
  std::vector<float> a = renderMelody(m), b = renderMelody(m);
  EXPECT_EQ(a.size(), (size_t)std::lround(12 * 60.0 / 90.0 * kSampleRate));
  EXPECT_EQ(a, b);
}
