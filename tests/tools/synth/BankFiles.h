// The generated sound bank as the tests read it: the resource folder and a decoding helper.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "AudioFile.h"

inline const std::string kAudio = std::string(GZ_RESOURCES_DIR) + "/Audio_Res";

// The decoded file at `path`; a test failure naming it when it cannot be read.
inline synth::Audio loadBankFile(const std::string& path) {
  synth::Audio a;
  std::string error;
  EXPECT_TRUE(synth::readAudio(path, a, error)) << path << ": " << error;
  return a;
}
