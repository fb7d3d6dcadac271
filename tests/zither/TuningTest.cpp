// Every key, string and press sounds the note its scale label names (sample pitch x factor),
// and the label names follow the key's start and the five-note cycle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TestNotes.h"
#include "zither/ZitherTuning.h"

namespace {

double midiOfFactor(int baseMidi, float factor) { return baseMidi + 12.0 * std::log2(static_cast<double>(factor)); }

}  // namespace

TEST(Tuning, EveryKeyStringAndPressSoundsItsLabel) {
  for (int key = 1; key <= kKeyCount; ++key) {
    for (int i = 0; i < kXianCount; ++i) {
      const double open = midiOfFactor(sampleMidi(i), semitoneFactor(keyYinOf(key, i)));
      const double pressed = midiOfFactor(sampleMidi(i), semitoneFactor(keyAnyinOf(key, i)));
      EXPECT_NEAR(open, labelMidi(key, yinjieNameFor(key, i)), 0.01) << "key " << key << " string " << i;
      EXPECT_NEAR(pressed, labelMidi(key, yinjieNameFor(key, i + kXianCount)), 0.01)
          << "key " << key << " string " << i << " pressed";
    }
  }
}

TEST(Tuning, FactorsOfTheTellingCases) {
  struct Case {
    int key, string;
    bool pressed;
    float factor;
  };
  const Case cases[] = {
      {5, 2, true, 1.1892f},   {1, 4, false, 1.0f},      {1, 4, true, 1.12246f},
      {3, 2, false, 1.05946f}, {6, 0, false, 0.943874f}, {7, 3, false, 0.943874f},
      {0, 4, true, 1.12246f},  {8, 2, false, 1.0f},  // outside 1..7 reads key 1
  };
  for (const Case& c : cases) {
    const int semis = c.pressed ? keyAnyinOf(c.key, c.string) : keyYinOf(c.key, c.string);
    EXPECT_FLOAT_EQ(semitoneFactor(semis), c.factor) << "key " << c.key << " string " << c.string;
  }
  EXPECT_NEAR(semitoneBelowRatio, std::pow(2.0, -1.0 / 12.0), 1e-6);
}

TEST(Tuning, SampleNamesFollowOctaveAndDegree) {
  EXPECT_EQ(pluckFileName(0, 0), "zheng_forte_1_1.mp3");
  EXPECT_EQ(pluckFileName(0, 3), "zheng_forte_1_5.mp3");
  EXPECT_EQ(pluckFileName(1, 4), "zitherA_1_6.mp3");
  EXPECT_EQ(pluckFileName(1, 5), "zitherA_2_1.mp3");
  EXPECT_EQ(pluckFileName(0, 20), "zheng_forte_5_1.mp3");
  EXPECT_EQ(tremoloFileName(20), "yaozhi-5-1.mp3");
  EXPECT_EQ(tremoloFileName(9), "yaozhi-2-6.mp3");
}

TEST(Labels, TellingRowsOfEveryKey) {
  struct Row {
    int string;
    const char* stems[7][2];
  };
  const Row rows[] = {
      {0,
       {{"one--", "one#--"},
        {"five---", "five#---"},
        {"two--", "two#--"},
        {"six---", "seven---"},
        {"three---", "four---"},
        {"three---", "four---"},
        {"six---", "seven---"}}},
      {4,
       {{"six--", "seven--"},
        {"three--", "four--"},
        {"one-", "one#-"},
        {"five--", "five#--"},
        {"two--", "two#--"},
        {"two--", "two#--"},
        {"five--", "five#--"}}},
      {10,
       {{"one", "one#"},
        {"five-", "five#-"},
        {"two", "two#"},
        {"six-", "seven-"},
        {"three-", "four-"},
        {"three-", "four-"},
        {"six-", "seven-"}}},
      {20,
       {{"one++", "one#++"},
        {"five+", "five#+"},
        {"two++", "two#++"},
        {"six+", "seven+"},
        {"three+", "four+"},
        {"three+", "four+"},
        {"six+", "seven+"}}},
  };
  for (const Row& row : rows) {
    for (int key = 1; key <= kKeyCount; ++key) {
      EXPECT_EQ(yinjieNameFor(key, row.string), std::string(row.stems[key - 1][0]) + "_ipad.png");
      EXPECT_EQ(yinjieNameFor(key, row.string + kXianCount), std::string(row.stems[key - 1][1]) + "_ipad.png");
    }
  }
  EXPECT_EQ(yinjieNameFor(2, 2), "one--_ipad.png");
  EXPECT_EQ(yinjieNameFor(2, 23), "one#--_ipad.png");
}

TEST(Labels, OutsideKeysAndEntriesNameNothing) {
  EXPECT_EQ(yinjieNameFor(0, 0), "");
  EXPECT_EQ(yinjieNameFor(8, 0), "");
  EXPECT_EQ(yinjieNameFor(1, -1), "");
  EXPECT_EQ(yinjieNameFor(1, 42), "");
}

// A sample that comes later is stood in for by a first-timbre pluck sounding its pitch (a harmonic's an
// octave above the string's pluck); other names have none.
TEST(Tuning, LaterSamplesHaveAFirstTimbrePluckAtTheirPitch) {
  const auto pluckIndex = [](const std::string& file) {
    for (int j = 0; j < kXianCount; ++j)
      if (pluckFileName(0, j) == file) return j;
    return -1;
  };
  for (int i = 0; i < kXianCount; ++i) {
    const struct {
      std::string file;
      double midi;
    } later[] = {{pluckFileName(1, i), 0.0 + sampleMidi(i)},
                 {tremoloFileName(i), 0.0 + sampleMidi(i)},
                 {harmonicFileName(0, i), sampleMidi(i) + 12.0},
                 {harmonicFileName(1, i), sampleMidi(i) + 12.0}};
    for (const auto& c : later) {
      const engine::AudioEngine::StandIn in = sampleStandInFor(c.file);
      const int j = pluckIndex(in.file);
      ASSERT_GE(j, 0) << c.file << " -> \"" << in.file << "\"";
      EXPECT_NEAR(midiOfFactor(sampleMidi(j), in.pitchScale), c.midi, 0.01) << c.file << " -> " << in.file;
    }
  }
  for (const char* none : {"zheng_forte_1_1.mp3", "canghai.mp3", "zitherA_9_9.mp3", "yaozhi-1-1.mp3.bak", ""})
    EXPECT_TRUE(sampleStandInFor(none).file.empty()) << none;
}
