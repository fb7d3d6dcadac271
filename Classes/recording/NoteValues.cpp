// Note values in score divisions: nearest value, longest fitting value, type names, dotted values.
// Pure functions shared by the note quantiser and the MusicXML writer.
#include "recording/NoteValues.h"

namespace {

struct Step {
  int bound;  // inclusive upper bound of the row
  int value;
};

// Nearest value; each bound is the midpoint between two values, a tie going to the shorter one.
constexpr Step kNearest[] = {{40, 32},   {56, 48},   {80, 64},   {112, 96},  {160, 128},
                             {224, 192}, {320, 256}, {448, 384}, {640, 512}, {896, 768}};

// Values from the longest down, for the longest-fitting search (48 is never written as a piece).
constexpr int kWritable[] = {1024, 768, 512, 384, 256, 192, 128, 96, 64, 32};

}  // namespace

int durTrans(int divisions) {
  for (const Step& row : kNearest) {
    if (divisions <= row.bound) return row.value;
  }
  // Long values become whole multiples of a quarter, written later as tied notes.
  const long long quarters = (static_cast<long long>(divisions) + 127) / 256;
  const long long rounded = quarters * 256;
  return rounded > 0x7fffff00LL ? 0x7fffff00 : static_cast<int>(rounded);
}

int leftDurTrans(int divisions) {
  for (int value : kWritable) {
    if (divisions >= value) return value;
  }
  return 0;
}

const char* typeWithDur(int divisions) {
  if (divisions >= 1024) return "whole";
  if (divisions >= 512) return "half";
  if (divisions >= 256) return "quarter";
  if (divisions >= 128) return "eighth";
  if (divisions >= 64) return "16th";
  return "32nd";
}

bool isDottedDur(int divisions) {
  return divisions == 48 || divisions == 96 || divisions == 192 || divisions == 384 || divisions == 768;
}
