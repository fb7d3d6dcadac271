// The strings' sample pitches: the instrument's table follows the D-pentatonic rule, and the build's
// own list of sample files and pitches (tools/synth/CMakeLists.txt) agrees with it string by string.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Timbre.h"
#include "zither/XianPitch.h"

namespace {

// Semitones above the octave's D of scale degree 1, 2, 3, 5 or 6; -1 for any other degree.
int degreeSemitones(int degree) {
  switch (degree) {
    case 1:
      return 0;
    case 2:
      return 2;
    case 3:
      return 4;
    case 5:
      return 7;
    case 6:
      return 9;
    default:
      return -1;
  }
}

}  // namespace

TEST(XianPitch, TableRisesThroughTheDegreesOfDFiveAStringPerOctave) {
  for (int i = 0; i < kXianCount; ++i) {
    const XianPitch& p = xianPitch[i];
    EXPECT_EQ(p.octave, i / 5 + 1) << i;
    ASSERT_GE(degreeSemitones(p.degree), 0) << i;
    EXPECT_EQ(p.midiNote, 38 + 12 * (p.octave - 1) + degreeSemitones(p.degree)) << i;
    if (i > 0) {
      EXPECT_GT(p.midiNote, xianPitch[i - 1].midiNote) << i;
    }
    EXPECT_EQ(synth::stringMidi(i), p.midiNote) << i;
  }
  EXPECT_EQ(xianPitch[0].midiNote, 38);   // D2
  EXPECT_EQ(xianPitch[20].midiNote, 86);  // D6
}

TEST(XianPitch, BuildListOfSampleFilesMatchesTheTable) {
  std::istringstream list(GZ_BUILD_XIAN_PITCHES);
  std::string entry;
  int i = 0;
  while (list >> entry) {
    ASSERT_LT(i, kXianCount) << "more strings in the build's list than in the table";
    const XianPitch& p = xianPitch[i];
    EXPECT_EQ(entry, std::to_string(p.octave) + "," + std::to_string(p.degree) + "," + std::to_string(p.midiNote))
        << "string " << i;
    ++i;
  }
  EXPECT_EQ(i, kXianCount);
}

TEST(XianPitch, IndexCheckAndNearestStringOutsideTheBoard) {
  EXPECT_FALSE(validXian(-1));
  EXPECT_TRUE(validXian(0));
  EXPECT_TRUE(validXian(20));
  EXPECT_FALSE(validXian(21));
  EXPECT_EQ(&xianPitchOf(-5), &xianPitch[0]);
  EXPECT_EQ(&xianPitchOf(21), &xianPitch[20]);
  EXPECT_EQ(&xianPitchOf(7), &xianPitch[7]);
}
