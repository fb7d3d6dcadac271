// The hand-over with the real score writer: what the saved score holds for recorded notes (rests that
// keep time, dotted values, ties over barlines, chords), the host's three arguments, and failed saves.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Platform/RecordAudioManager.h"
#include "RecordingHost.h"
#include "ScoreReader.h"
#include "engine/Clock.h"
#include "engine/WriteFaults.h"
#include "engine/testing/Harness.h"
#include "recording/MusicScoreManager.h"
#include "recording/Note.h"
#include "recording/RecordFinishedLayer.h"

namespace fs = std::filesystem;

namespace {

struct Played {
  int start, duration, string, midi;
};

constexpr int64_t kSavedAt = 1700000000;  // the score's name follows from this local time

// Every measure fills 2/4, every tie that starts stops, and the file is valid MusicXML 3.0.
void expectWellFormed(const ReadScore& score, const std::string& path) {
  ASSERT_TRUE(score.loaded) << path;
  for (size_t m = 0; m < score.measures.size(); ++m) {
    int filled = 0;
    for (const ReadNote& note : score.measures[m].notes)
      if (!note.chord) filled += note.duration;
    EXPECT_EQ(filled, 512) << "measure " << m + 1;
  }
  const std::vector<ReadNote> all = score.allNotes();
  for (size_t i = 0; i < all.size(); ++i) {
    if (!all[i].tiedStart) continue;
    bool stopped = false;
    for (size_t j = i + 1; j < all.size() && !stopped; ++j) stopped = all[j].tiedStop && all[j].midi == all[i].midi;
    EXPECT_TRUE(stopped) << "tie from note " << i << " never stops";
  }
  EXPECT_EQ(validateScore(path), "") << path;
}

}  // namespace

class HandOverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostBridge::setCurrent(&host);
    engine::setFakeWallClock(kSavedAt);
  }
  void TearDown() override {
    engine::clearFakeWallClock();
    HostBridge::setCurrent(nullptr);
  }

  std::string expectedScorePath() const {
    const engine::LocalTime t = engine::localTime(kSavedAt);
    char name[64];
    std::snprintf(name, sizeof name, "MyNotation%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return harness.writablePath() + name;
  }

  // A new score, the notes as the recorder appends them, and the hand-over; the saved score.
  ReadScore handOver(const std::vector<Played>& played, float seconds = 10) {
    MusicScoreManager::getInstance()->createScore(60, TIME_2_4);
    notes.clear();
    for (const Played& p : played)
      notes.pushBack(Note::create(p.start, p.duration, p.start + p.duration, p.string, 255, p.midi));
    RecordFinishedLayer* layer = RecordFinishedLayer::create(seconds, &notes);
    EXPECT_NE(layer, nullptr);
    if (layer != nullptr) {
      EXPECT_EQ(layer->scorePath, expectedScorePath());
    }
    if (!fs::is_regular_file(expectedScorePath())) return ReadScore{};  // not written (loaded stays false)
    return readScore(expectedScorePath());
  }

  engine::testing::Harness harness;
  RecordingHost host;
  NoteList notes;
};

TEST_F(HandOverTest, EmptyRecordingSavesOneMeasureOfRestAndOpensThePublishingPage) {
  const ReadScore score = handOver({}, 59.9f);
  expectWellFormed(score, expectedScorePath());
  ASSERT_EQ(score.measures.size(), 1u);
  ASSERT_EQ(score.measures[0].notes.size(), 1u);
  EXPECT_TRUE(score.measures[0].notes[0].rest);
  EXPECT_EQ(score.measures[0].notes[0].type, "half");
  EXPECT_EQ(score.measures[0].width, "146");
  // Stopped at 59.9 s: whole seconds are handed over.
  EXPECT_EQ(host.calls, std::vector<std::string>{"transToPFPublish(" + harness.writablePath() + "examRecordFile.wav, " +
                                                 expectedScorePath() + ", 59)"});
}

TEST_F(HandOverTest, PluckAtTick50IsARestThenADottedSixteenth) {
  const ReadScore score = handOver({{50, 100, 9, 59}});
  expectWellFormed(score, expectedScorePath());
  const std::vector<ReadNote> all = score.allNotes();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_TRUE(all[0].rest);
  EXPECT_EQ(all[0].duration, 32);
  EXPECT_EQ(all[1].midi, 59);
  EXPECT_EQ(all[1].duration, 96);
  EXPECT_EQ(all[1].type, "16th");
  EXPECT_TRUE(all[1].dot);
  EXPECT_TRUE(all[2].rest);
  EXPECT_EQ(all[2].duration, 384);
}

TEST_F(HandOverTest, SteadyPulseStaysInTime) {
  std::vector<Played> pulse;
  for (int k = 0; k < 16; ++k) pulse.push_back({256 * k, 100, 5, 50});
  const ReadScore score = handOver(pulse);
  expectWellFormed(score, expectedScorePath());
  const std::vector<ReadNote> played = score.sounding();
  ASSERT_EQ(played.size(), 16u);
  for (int k = 0; k < 16; ++k) {
    // Each pluck is written within 31 divisions of its place on the 36-division grid, never later,
    // so no error is carried from one pluck to the next.
    const int onGrid = 256 * k - 256 * k % 36;
    EXPECT_LE(played[k].onset, onGrid) << "pluck " << k;
    EXPECT_GE(played[k].onset, onGrid - 31) << "pluck " << k;
  }
}

TEST_F(HandOverTest, LongNotesAreSplitOverBarlinesWithTies) {
  struct Case {
    const char* what;
    Played note;
    int onset;
    std::vector<int> pieces;
  };
  const Case cases[] = {
      {"600 ticks at tick 100: 512 from 64", {100, 600, 9, 59}, 64, {384, 64, 64}},
      {"1536 from a barline: three tied halves", {0, 1536, 9, 59}, 0, {512, 512, 512}},
      {"1536 from the ninth barline, the first on the grid", {4608, 1536, 9, 59}, 4608, {512, 512, 512}},
      {"10 s of tremolo: 2560 in tied pieces", {0, 2560, 9, 59}, 0, {512, 512, 512, 512, 512}},
  };
  for (const Case& c : cases) {
    const ReadScore score = handOver({c.note});
    expectWellFormed(score, expectedScorePath());
    std::vector<int> pieces;
    for (const ReadNote& n : score.allNotes())
      if (!n.rest) pieces.push_back(n.duration);
    EXPECT_EQ(pieces, c.pieces) << c.what;
    const std::vector<ReadNote> played = score.sounding();
    ASSERT_EQ(played.size(), 1u) << c.what;
    EXPECT_EQ(played[0].onset, c.onset) << c.what;
  }
}

TEST_F(HandOverTest, ChordOverABarlineTiesEveryNote) {
  const ReadScore score = handOver({{400, 256, 3, 45}, {400, 256, 5, 50}});
  expectWellFormed(score, expectedScorePath());
  ASSERT_GE(score.measures.size(), 2u);
  std::vector<ReadNote> first, second;
  for (const ReadNote& n : score.measures[0].notes)
    if (!n.rest) first.push_back(n);
  for (const ReadNote& n : score.measures[1].notes)
    if (!n.rest) second.push_back(n);
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 2u);
  for (const ReadNote& n : first) {
    EXPECT_EQ(n.duration, 128);
    EXPECT_TRUE(n.tiedStart) << n.midi;
  }
  for (const ReadNote& n : second) EXPECT_TRUE(n.tiedStop) << n.midi;
  EXPECT_TRUE(first[1].chord);
  EXPECT_TRUE(second[1].chord);
  EXPECT_EQ(first[0].midi, 45);
  EXPECT_EQ(first[1].midi, 50);
}

TEST_F(HandOverTest, MelodyOverAHeldTremoloStaysAMelody) {
  const ReadScore score = handOver({{256, 100, 3, 45}, {512, 100, 4, 47}, {768, 100, 5, 50}, {0, 1000, 10, 62}});
  expectWellFormed(score, expectedScorePath());
  const std::vector<ReadNote> played = score.sounding();
  ASSERT_EQ(played.size(), 4u);
  std::vector<int> pitches;
  for (const ReadNote& n : played) {
    EXPECT_FALSE(n.chord);
    pitches.push_back(n.midi);
  }
  EXPECT_EQ(pitches, (std::vector<int>{62, 45, 47, 50}));
  for (size_t i = 1; i < played.size(); ++i) EXPECT_GT(played[i].onset, played[i - 1].onset);
}

TEST_F(HandOverTest, PitchesOutsideTheScoreRangeAreWrittenOctavesAway) {
  const ReadScore score = handOver({{0, 100, 0, 5}, {512, 100, 20, 140}});
  expectWellFormed(score, expectedScorePath());
  const std::vector<ReadNote> played = score.sounding();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].midi, 17);
  EXPECT_EQ(played[1].midi, 116);
  EXPECT_TRUE(harness.logContains("pitch 140 is outside 12..127, written as 116"));
}

TEST_F(HandOverTest, ScoreThatCannotBeWrittenGivesTheToastAndNoHandOver) {
  struct Case {
    const char* what;
    void (*block)(const std::string& path);
  };
  const Case cases[] = {
      {"a folder holds the score's name", [](const std::string& path) { fs::create_directory(path); }},
      {"the disk is full",
       [](const std::string& path) { engine::injectWriteFault(path, engine::WriteFault::DiskFull); }},
  };
  for (const Case& c : cases) {
    host.calls.clear();
    c.block(expectedScorePath());
    handOver({{0, 100, 5, 50}});
    engine::clearWriteFaults();
    EXPECT_EQ(host.calls, std::vector<std::string>{"showToast(曲谱录制失败)"}) << c.what;
    EXPECT_TRUE(harness.logContains("saveRecord 5")) << c.what;
    std::error_code error;
    fs::remove(expectedScorePath(), error);
    harness.clearLog();
  }
}

// A full disk usually fails the score as well as the sound: the sound the host kept still goes to
// the publishing page, after the toast, so that the next recording does not overwrite it.
TEST_F(HandOverTest, AScoreThatCannotBeSavedStillHandsOverTheSoundAlone) {
  const std::string audio = RecordAudioManager::getInstance()->getRecordPath();
  std::ofstream(audio) << "sound";
  engine::injectWriteFault("MyNotation", engine::WriteFault::DiskFull);
  handOver({{0, 100, 5, 50}}, 12.5f);
  engine::clearWriteFaults();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"showToast(曲谱录制失败)",
                                                  "transToPFPublish(" + audio + ", " + expectedScorePath() + ", 12)"}));
  EXPECT_FALSE(fs::exists(expectedScorePath())) << "no partial score";
  EXPECT_TRUE(harness.logContains("the score could not be saved; handing over the recording " + audio + " alone"));
  fs::remove(audio);
}

TEST_F(HandOverTest, LayerIsOwnedOnceByThePool) {
  MusicScoreManager::getInstance()->createScore(60, TIME_2_4);
  RecordFinishedLayer* layer = RecordFinishedLayer::create(1, &notes);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->getReferenceCount(), 1u);
  EXPECT_TRUE(engine::AutoreleasePool::getInstance()->contains(layer));
  EXPECT_EQ(layer->getParent(), nullptr);
  EXPECT_EQ(layer->noteList, nullptr) << "the list stays the recorder's";
  const std::vector<std::string> steps = {"RecordFinishedLayer 1", "RecordFinishedLayer 2", "RecordFinishedLayer 3",
                                          "saveRecord 1",          "saveRecord 4",          "saveRecord 6",
                                          "RecordFinishedLayer 4"};
  for (const std::string& step : steps) EXPECT_TRUE(harness.logContains(step)) << step;
  harness.step();  // the pool lets it go; ASan reports a double release or a leak
}
