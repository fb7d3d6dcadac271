// Ordering and quantisation of recorded notes: the grid, note values, the stable sort, chords within
// the window, and pushing overlapping notes back in sequence, read from the list after sortNotes().
#include <gtest/gtest.h>

#include <vector>

#include "engine/testing/Harness.h"
#include "recording/Note.h"
#include "recording/RecordFinishedLayer.h"

namespace {

struct In {
  int start, duration, string, midi;
};
struct Out {
  int start, duration, string, midi;
  bool operator==(const Out& o) const {
    return start == o.start && duration == o.duration && string == o.string && midi == o.midi;
  }
};

std::ostream& operator<<(std::ostream& os, const Out& o) {
  return os << "{" << o.start << ", " << o.duration << ", s" << o.string << ", m" << o.midi << "}";
}

// The list after sortNotes(), as (start, duration, string, midi).
std::vector<Out> sorted(const std::vector<In>& appended) {
  NoteList list;
  for (const In& n : appended)
    list.pushBack(Note::create(n.start, n.duration, n.start + n.duration, n.string, 255, n.midi));
  RecordFinishedLayer layer;
  layer.noteList = &list;
  layer.sortNotes();
  std::vector<Out> out;
  for (Note* note : list.items())
    out.push_back({note->startTick, note->durationTicks, note->stringIndex, note->midiNote});
  return out;
}

}  // namespace

class OrderingTest : public ::testing::Test {
 protected:
  engine::testing::Harness harness;
};

TEST_F(OrderingTest, GridValuesChordsAndPushes) {
  struct Case {
    const char* what;
    std::vector<In> appended;
    std::vector<Out> expected;
  };
  const Case cases[] = {
      {"empty", {}, {}},
      {"one pluck at tick 50", {{50, 100, 3, 60}}, {{36, 96, 3, 60}}},
      {"five strings within the window make one chord",
       {{0, 100, 1, 40}, {5, 100, 2, 42}, {20, 100, 3, 45}, {40, 100, 4, 47}, {60, 100, 5, 50}},
       {{0, 96, 1, 40}, {0, 96, 2, 42}, {0, 96, 3, 45}, {0, 96, 4, 47}, {0, 96, 5, 50}}},
      {"the same string twice is pushed, in the order appended",
       {{10, 100, 4, 47}, {20, 100, 4, 48}},
       {{0, 96, 4, 47}, {96, 96, 4, 48}}},
      {"strings 1, 2, 1: a chord, then the second 1 alone",
       {{0, 100, 1, 40}, {5, 100, 2, 42}, {10, 100, 1, 41}},
       {{0, 96, 1, 40}, {0, 96, 2, 42}, {96, 96, 1, 41}}},
      {"a pluck and a 900-tick tremolo in one slot: one chord of 512",
       {{10, 100, 3, 45}, {20, 900, 7, 54}},
       {{0, 512, 3, 45}, {0, 1024, 7, 54}}},
      {"a 600-tick tremolo at tick 100", {{100, 600, 9, 59}}, {{72, 512, 9, 59}}},
      {"a 10-second tremolo keeps its length", {{0, 2560, 9, 59}}, {{0, 2560, 9, 59}}},
      {"three plucks over a held tremolo stay three successive notes",
       {{256, 100, 3, 45}, {512, 100, 4, 47}, {768, 100, 5, 50}, {0, 1000, 10, 62}},
       {{0, 1024, 10, 62}, {1024, 96, 3, 45}, {1120, 96, 4, 47}, {1216, 96, 5, 50}}},
      {"a note starting under the last pushed one follows it",
       {{100, 100, 3, 45}, {540, 100, 4, 47}, {0, 512, 10, 62}},
       {{0, 512, 10, 62}, {512, 96, 3, 45}, {608, 96, 4, 47}}},
      {"equal starts keep the order appended; the sort is by start",
       {{100, 100, 5, 50}, {40, 100, 3, 45}, {36, 100, 4, 47}},
       {{36, 96, 3, 45}, {36, 96, 4, 47}, {36, 96, 5, 50}}},
      {"a chord takes the average of its values",
       {{0, 100, 3, 45}, {0, 300, 4, 47}},
       {{0, 192, 3, 45}, {0, 256, 4, 47}}},
      {"a note beyond the window leads the next group",
       {{0, 100, 3, 45}, {80, 100, 4, 47}},
       {{0, 96, 3, 45}, {96, 96, 4, 47}}},
  };
  for (const Case& c : cases) EXPECT_EQ(sorted(c.appended), c.expected) << c.what;
}

TEST(NotePitch, SoundingMidiNoteOfAStringAtItsFactor) {
  struct Case {
    int string;
    float factor;
    int midi;
  };
  const Case cases[] = {
      {0, 1.0f, 38},       // D2, the lowest sample
      {20, 1.0f, 86},      // D6
      {2, 1.05946f, 43},   // F#2 raised a semitone: G2 (key G's open string)
      {6, 1.12246f, 54},   // E3 pressed two semitones: F#3
      {5, 0.943874f, 49},  // D3 one below: C#3 (key A)
      {9, 2.0f, 71},       // B3 an octave up (a lesson's own factor)
      {9, 0.0f, 59},       // no factor: the sample's pitch
  };
  for (const Case& c : cases) EXPECT_EQ(soundingMidiNote(c.string, c.factor), c.midi) << c.string << " x" << c.factor;
}
