// Shared fixture of the audio tests: a temporary resource root with generated sound files,
// the offline back end, captured log lines, and signal analysis of what was rendered.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/AudioEngine.h"
#include "engine/testing/SineFit.h"
#include "engine/testing/TempDir.h"

namespace audiotest {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 48000;

struct Signal {
  std::vector<float> left, right;
};

// Writes interleaved frames of `channels` channels as a sound file of `format`.
bool writeFrames(const std::string& path, int format, int rate, int channels, const std::vector<float>& data);
// Writes a sine tone file (WAV or MP3 by `format`) of `frames` frames into `dir`.
bool writeTone(const std::string& path, int format, int rate, double hz, long long frames, double amplitude,
               int channels = 1);
// Writes raw bytes.
void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes);

// Frequency by interpolated rising zero crossings over [begin, end).
double estimateFrequency(const std::vector<float>& x, int rate, size_t begin, size_t end);
using engine::testing::sineSnrDb;
double rms(const std::vector<float>& x, size_t begin, size_t end);
// Cents from `expected` to `measured` (both Hz or both factors).
inline double cents(double measured, double expected) { return 1200.0 * std::log2(measured / expected); }
double peak(const std::vector<float>& x, size_t begin, size_t end);

// Name generator of the parameterised suites: a case's printed text (its PrintTo) as a test name,
// '-' as "m", '.' as "p", every other run of signs as one '_'.
std::string caseName(const std::string& printed);
struct PrintedName {
  template <typename T>
  std::string operator()(const ::testing::TestParamInfo<T>& info) const {
    return caseName(::testing::PrintToString(info.param));
  }
};

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  engine::AudioEngine& audio() { return *engine::AudioEngine::getInstance(); }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // A mono 48 kHz WAV tone in the resource root.
  void tone(const std::string& name, double hz, double seconds, double amplitude = 0.5, int rate = kRate);
  Signal render(double seconds);
  Signal renderFrames(long long frames);
  bool logged(const std::string& part) const;
  int loggedCount(const std::string& part) const;

  engine::testing::TempDir temp_{"gz-audio"};
  std::string dir_ = temp_.path();
  std::vector<std::string> log_;
};

}  // namespace audiotest
