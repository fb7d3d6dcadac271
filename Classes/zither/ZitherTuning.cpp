// Key tables, semitone factors, sample names and scale-label names of the 21 strings.
// Keys 6 and 7 are derived from their labels: each string sounds the note its label names.
#include "zither/ZitherTuning.h"

#include <cstdio>

const float semitoneRatio[12] = {1.0f,     1.05946f, 1.12246f, 1.1892f,  1.25992f, 1.33483f,
                                 1.41421f, 1.4983f,  1.5874f,  1.68179f, 1.78179f, 1.88774f};

float semitoneFactor(int semitones) {
  if (semitones < 0) return semitoneBelowRatio;
  if (semitones > 11) return semitoneRatio[11];
  return semitoneRatio[semitones];
}

namespace {

// [key - 1][string]. Keys 1..5 repeat every five strings. In key 6 ("A") strings 0, 5, 10, 15, 20
// sound C#, one below their D sample; in key 7 ("E") also strings 3, 8, 13, 18 sound G#, one below A.
const int kYinTable[kKeyCount][kXianCount] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0},
    {0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0},
    {0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0},
    {0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0},
    {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1},
    {-1, 0, 0, -1, 0, -1, 0, 0, -1, 0, -1, 0, 0, -1, 0, -1, 0, 0, -1, 0, -1},
};

const int kAnyinTable[kKeyCount][kXianCount] = {
    {1, 1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 1, 1, 1, 2, 1},
    {1, 2, 2, 1, 1, 1, 2, 2, 1, 1, 1, 2, 2, 1, 1, 1, 2, 2, 1, 1, 1},
    {1, 1, 2, 2, 2, 1, 1, 2, 2, 2, 1, 1, 2, 2, 2, 1, 1, 2, 2, 2, 1},
    {2, 2, 2, 1, 2, 2, 2, 2, 1, 2, 2, 2, 2, 1, 2, 2, 2, 2, 1, 2, 2},
    {1, 2, 3, 2, 2, 1, 2, 3, 2, 2, 1, 2, 3, 2, 2, 1, 2, 3, 2, 2, 1},
    {0, 1, 2, 1, 1, 0, 1, 2, 1, 1, 0, 1, 2, 1, 1, 0, 1, 2, 1, 1, 0},
    {1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1},
};

int keyRow(int biandiaoValue) { return (biandiaoValue >= 2 && biandiaoValue <= kKeyCount) ? biandiaoValue - 1 : 0; }

// Degree words of the open strings, in the five-note cycle, and their pressed replacements.
const char* const kOpenWords[5] = {"one", "two", "three", "five", "six"};
const char* const kPressedWords[5] = {"one#", "two#", "four", "five#", "seven"};

struct LabelStart {
  int word;    // index into the cycle
  int octave;  // marks: -3 = "---" .. +2 = "++"
};
const LabelStart kLabelStarts[kKeyCount] = {{0, -2}, {3, -3}, {1, -2}, {4, -3}, {2, -3}, {2, -3}, {4, -3}};

std::string octaveMarks(int octave) {
  if (octave < 0) return std::string(static_cast<size_t>(-octave), '-');
  return std::string(static_cast<size_t>(octave), '+');
}

}  // namespace

int keyYinOf(int biandiaoValue, int i) { return validXian(i) ? kYinTable[keyRow(biandiaoValue)][i] : 0; }
int keyAnyinOf(int biandiaoValue, int i) { return validXian(i) ? kAnyinTable[keyRow(biandiaoValue)][i] : 0; }

int sampleOctaveOf(int i) { return xianPitchOf(i).octave; }
int sampleDegreeOf(int i) { return xianPitchOf(i).degree; }

std::string soundFiles[kSoundFileCount];
std::string harmonicFiles[kXianCount];

std::string pluckFileName(int timbre, int i) {
  char name[64];
  std::snprintf(name, sizeof name, timbre == kTimbreSoft ? "zitherA_%d_%d.mp3" : "zheng_forte_%d_%d.mp3",
                sampleOctaveOf(i), sampleDegreeOf(i));
  return name;
}

std::string harmonicFileName(int timbre, int i) {
  char name[64];
  std::snprintf(name, sizeof name, timbre == kTimbreSoft ? "zitherA_fan_%d_%d.mp3" : "zheng_forte_fan_%d_%d.mp3",
                sampleOctaveOf(i), sampleDegreeOf(i));
  return name;
}

std::string tremoloFileName(int i) {
  char name[64];
  std::snprintf(name, sizeof name, "yaozhi-%d-%d.mp3", sampleOctaveOf(i), sampleDegreeOf(i));
  return name;
}

engine::AudioEngine::StandIn sampleStandInFor(const std::string& file) {
  const auto pluck = [](int octave, int degree) {
    char name[64];
    std::snprintf(name, sizeof name, "zheng_forte_%d_%d.mp3", octave, degree);
    return std::string(name);
  };
  // Samples are of octaves 1..4 (degrees 1 2 3 5 6) and the top string, (5, 1).
  const auto exists = [](int octave, int degree) {
    const bool degreeOk = degree == 1 || degree == 2 || degree == 3 || degree == 5 || degree == 6;
    return degreeOk && ((octave >= 1 && octave <= 4) || (octave == 5 && degree == 1));
  };
  int octave = 0, degree = 0, end = 0;
  const char* name = file.c_str();
  const auto parsed = [&](const char* format) {
    end = 0;
    return std::sscanf(name, format, &octave, &degree, &end) == 2 && end == static_cast<int>(file.size()) &&
           exists(octave, degree);
  };
  if (parsed("zheng_forte_fan_%d_%d.mp3%n") || parsed("zitherA_fan_%d_%d.mp3%n")) {
    if (exists(octave + 1, degree)) return {pluck(octave + 1, degree), 1.0f};
    return {pluck(octave, degree), 2.0f};
  }
  if (parsed("zitherA_%d_%d.mp3%n") || parsed("yaozhi-%d-%d.mp3%n")) return {pluck(octave, degree), 1.0f};
  return {};
}

std::string yinjieNameFor(int biandiaoValue, int k) {
  if (biandiaoValue < 1 || biandiaoValue > kKeyCount || k < 0 || k >= kSoundFileCount) return {};
  const bool pressed = k >= kXianCount;
  const int s = pressed ? k - kXianCount : k;
  const LabelStart start = kLabelStarts[biandiaoValue - 1];
  const int step = start.word + s;
  const int word = step % 5;
  const int octave = start.octave + step / 5;
  return std::string(pressed ? kPressedWords[word] : kOpenWords[word]) + octaveMarks(octave) + "_ipad.png";
}
