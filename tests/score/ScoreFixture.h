// Fixture of the score tests: a fresh temporary folder, captured log lines, and saving the
// singleton's score there and reading it back, checked against the rules every score keeps.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ScoreReader.h"
#include "engine/Log.h"
#include "engine/testing/TempDir.h"
#include "recording/MusicScoreManager.h"

class ScoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.empty());
    engine::setLogSink([this](const std::string&, const std::string& line) { lines.push_back(line); }, false);
  }
  void TearDown() override {
    engine::setLogSink(nullptr);
    // Tests take write permission away; give it back so the folder can be removed.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
  }

  MusicScoreManager& score() { return *MusicScoreManager::getInstance(); }
  std::string pathOf(const std::string& name) const { return dir + "/" + name; }

  // Saves the open score, reads it back and checks it is sound MusicXML.
  ReadScore saveAndRead(const std::string& name = "score") {
    const std::string path = pathOf(name);
    EXPECT_EQ(score().saveScore(path), 0);
    ReadScore read = readScore(path);
    expectSoundScore(path, read);
    return read;
  }

  // Black keys are spelled with sharps or flats, drawn for each score: builds new scores with
  // `build` until the first altered note has the wanted spelling, then checks that one.
  ReadScore saveSpelled(bool sharps, TimeSig sig, const std::function<void(MusicScoreManager&)>& build) {
    for (int attempt = 0; attempt < 200; ++attempt) {
      score().createScore(60, sig);
      build(score());
      const std::string path = pathOf("spelled");
      EXPECT_EQ(score().saveScore(path), 0);
      ReadScore read = readScore(path);
      for (const ReadNote& n : read.allNotes()) {
        if (n.alter == 0) continue;
        if ((n.alter > 0) != sharps) break;
        expectSoundScore(path, read);
        return read;
      }
    }
    ADD_FAILURE() << "no score spelled with " << (sharps ? "sharps" : "flats") << " in 200";
    return {};
  }

  bool logged(const std::string& text) const {
    for (const std::string& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  engine::testing::TempDir temp{"gz-score"};
  std::string dir = temp.path();
  std::vector<std::string> lines;
};
