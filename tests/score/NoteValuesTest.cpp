// Note values: every row boundary of the nearest-value, longest-fitting and type-name tables,
// long values rounded to whole quarters, and which values are dotted.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "recording/NoteValues.h"

namespace {

struct ValueCase {
  int in;
  int out;
};

TEST(NoteValues, DurTransSnapsToTheNearestValueTiesToTheShorter) {
  const ValueCase cases[] = {{INT_MIN, 32}, {-5, 32},   {0, 32},    {40, 32},   {41, 48},   {56, 48},
                             {57, 64},      {80, 64},   {81, 96},   {100, 96},  {112, 96},  {113, 128},
                             {160, 128},    {161, 192}, {224, 192}, {225, 256}, {320, 256}, {321, 384},
                             {448, 384},    {449, 512}, {640, 512}, {641, 768}, {896, 768}};
  for (const ValueCase& c : cases) EXPECT_EQ(durTrans(c.in), c.out) << "durTrans(" << c.in << ")";
}

TEST(NoteValues, DurTransRoundsLongValuesToWholeQuarters) {
  // 10 s of tremolo at 256 ticks a second stays 10 s long.
  const ValueCase cases[] = {{897, 1024},  {900, 1024},  {1024, 1024}, {1152, 1024}, {1153, 1280},    {1536, 1536},
                             {2560, 2560}, {2687, 2560}, {2688, 2560}, {2689, 2816}, {921600, 921600}};
  for (const ValueCase& c : cases) EXPECT_EQ(durTrans(c.in), c.out) << "durTrans(" << c.in << ")";
  EXPECT_GT(durTrans(INT_MAX), 0);
  EXPECT_EQ(durTrans(INT_MAX) % 256, 0);
}

TEST(NoteValues, LeftDurTransTakesTheLongestValueThatFits) {
  const ValueCase cases[] = {{INT_MIN, 0}, {0, 0},         {31, 0},    {32, 32},   {47, 32},    {48, 32},
                             {63, 32},     {64, 64},       {95, 64},   {96, 96},   {127, 96},   {128, 128},
                             {191, 128},   {192, 192},     {255, 192}, {256, 256}, {383, 256},  {384, 384},
                             {511, 384},   {512, 512},     {767, 512}, {768, 768}, {1023, 768}, {1024, 1024},
                             {5000, 1024}, {INT_MAX, 1024}};
  for (const ValueCase& c : cases) EXPECT_EQ(leftDurTrans(c.in), c.out) << "leftDurTrans(" << c.in << ")";
}

TEST(NoteValues, TypeNamesAndDots) {
  const struct {
    int in;
    const char* type;
    bool dotted;
  } cases[] = {{-1, "32nd", false},     {32, "32nd", false},    {48, "32nd", true},      {63, "32nd", false},
               {64, "16th", false},     {96, "16th", true},     {128, "eighth", false},  {192, "eighth", true},
               {256, "quarter", false}, {384, "quarter", true}, {511, "quarter", false}, {512, "half", false},
               {768, "half", true},     {1023, "half", false},  {1024, "whole", false},  {4096, "whole", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(typeWithDur(c.in)), c.type) << c.in;
    EXPECT_EQ(isDottedDur(c.in), c.dotted) << c.in;
  }
}

}  // namespace
