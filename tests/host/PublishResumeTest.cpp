// A publish cut short at any of its steps (the process ended there, as a kill or the quit deadline
// ends it), on one file system and across two: the next start finishes it, once, and says so;
// nothing is left doubled, stranded in the data folder or half-written.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LocalHostFixture.h"
#include "LocalPublisher.h"
#include "RecordingHost.h"
#include "engine/testing/TempDir.h"
#include "recording/MusicScoreManager.h"
#include "recording/TakeJournal.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 48000;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The child ends itself at its gKillAt-th step, after writing the step's name to gKillNote.
int gKillAt = 0;
int gStepsTaken = 0;
std::string gKillNote;
void killAtStep(const std::string& step) {
  if (++gStepsTaken != gKillAt) return;
  std::ofstream(gKillNote) << step;
  ::_exit(9);
}

std::vector<fs::path> foldersIn(const std::string& recordings) {
  std::vector<fs::path> folders;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(recordings, error)) folders.push_back(entry.path());
  return folders;
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class PublishResumeTest : public LocalHostFixture {
 protected:
  PublishResumeTest() : LocalHostFixture(host::RecordSource::Mix) {}
  void SetUp() override {
    LocalHostFixture::SetUp();
    static const engine::testing::TempDir notes("gz-publish-kill");
    gKillNote = notes.path() + "/step";
  }
  void TearDown() override {
    host::setPublishSeams({});
    TakeJournal::getInstance()->close();
    LocalHostFixture::TearDown();
  }

  // A recording as the program has it when it is stopped: a second of sound in examRecordFile.wav
  // and a take of three plucks kept in its journal, finished.
  void stoppedRecording() {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(wav().c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    const std::vector<int16_t> sound(2 * kRate, 1000);
    sf_writef_short(file, sound.data(), kRate);
    sf_close(file);
    MusicScoreManager::getInstance()->createScore(60, TIME_2_4);
    take.clear();
    take.ticksPerSecond = 256;
    take.biandiao = 3;
    take.startedAt = "2027-01-03 07:00";
    ASSERT_TRUE(TakeJournal::getInstance()->open(writable + "examRecordFile.take"));
    for (int k = 0; k < 3; ++k) take.add(TakeEvent::Pluck, 40 + 64 * k, 5 + k, 50 + 2 * k);
    take.endTick = 256;
    TakeJournal::getInstance()->finish();
  }
  // The stop's hand-over: the score, transcription and MIDI file saved, then published.
  static void handOver() {
    RecoveredTake recovered;
    std::string error;
    ASSERT_TRUE(readTakeJournal(TakeJournal::getInstance()->path(), &recovered, &error)) << error;
    handOverRecoveredTake(&recovered, 1.0f);
  }
  std::string wav() const { return writable + "examRecordFile.wav"; }

  // The published recording as a whole stop leaves it: one folder with the sound, the score (its
  // three notes), the transcription and the MIDI file beside a finished manifest, and nothing of
  // the recording left in the data folder.
  void expectPublishedWhole(const std::string& when) {
    SCOPED_TRACE(when);
    const std::vector<fs::path> folders = foldersIn(writable + "recordings");
    ASSERT_EQ(folders.size(), 1u);
    const std::vector<std::string> names = namesIn(folders[0]);
    ASSERT_EQ(names.size(), 5u) << ::testing::PrintToString(names);
    EXPECT_EQ(names[0], "MyNotation" + names[0].substr(10, 14) + "-performance.mid");
    EXPECT_EQ(names[1], "MyNotation" + names[0].substr(10, 14) + "-transcription.musicxml");
    EXPECT_EQ(names[2], "MyNotation" + names[0].substr(10, 14) + ".musicxml");
    EXPECT_EQ(names[3], "examRecordFile.wav");
    EXPECT_EQ(names[4], "manifest.json");
    const std::string score = readFile(folders[0] / names[2]);
    EXPECT_NE(score.find("<pitch>"), std::string::npos);
    const Wav sound = readWav((folders[0] / "examRecordFile.wav").string());
    ASSERT_TRUE(sound.ok);
    EXPECT_EQ(sound.info.frames, kRate);
    const std::string manifest = readFile(folders[0] / "manifest.json");
    EXPECT_EQ(manifest.find("publishing"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("\"files\": [\"examRecordFile.wav\", \"" + names[2] + "\", \"" + names[1] + "\", \"" +
                            names[0] + "\"]"),
              std::string::npos)
        << manifest;
    EXPECT_NE(manifest.find("\"missing\": []"), std::string::npos) << manifest;
    for (const auto& entry : fs::directory_iterator(writable)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "recordings") << name << " was left in the data folder";
    }
  }

  // Runs `work` in a child process that ends at its `killAt`-th publishing step; the step's name, or
  // "" when the work ran to its end first.
  template <typename Work>
  std::string cutShortAtStep(int killAt, bool acrossFileSystems, Work work) {
    fs::remove(gKillNote);
    gKillAt = killAt;
    gStepsTaken = 0;
    host::PublishSeams seams;
    seams.beforeStep = killAtStep;
    seams.renameCrossesFileSystems = acrossFileSystems;
    host::setPublishSeams(seams);
    // Ended at that step (status 9), or at the end when there are fewer steps (status 0).
    EXPECT_EXIT(
        {
          work();
          ::_exit(0);
        },
        [](int status) { return WIFEXITED(status) && (WEXITSTATUS(status) == 9 || WEXITSTATUS(status) == 0); }, "");
    host::setPublishSeams({});
    TakeJournal::getInstance()->close();
    return fs::exists(gKillNote) ? readFile(gKillNote) : "";
  }

  PerformanceTake take;
};

TEST_F(PublishResumeTest, AStartFinishesAPublishCutShortAtAnyStepOnceAndSaysSo) {
  for (const bool acrossFileSystems : {false, true}) {
    for (int killAt = 1;; ++killAt) {
      SCOPED_TRACE((acrossFileSystems ? "across file systems, step " : "step ") + std::to_string(killAt));
      fs::remove_all(writable + "recordings");
      fs::remove(gKillNote);
      stoppedRecording();
      const std::string step = cutShortAtStep(killAt, acrossFileSystems, [] { handOver(); });
      if (step.empty()) {  // every step has been cut: this run went to the end
        expectPublishedWhole("uncut");
        EXPECT_GE(killAt, acrossFileSystems ? 18 : 10);
        break;
      }
      SCOPED_TRACE("killed before " + step);

      toasts.clear();
      LogCapture log;
      host.keepUnfinishedRecording(wav());
      expectPublishedWhole("after the start");
      ASSERT_EQ(toasts.size(), 1u);
      const std::string folder = foldersIn(writable + "recordings")[0].string() + "/";
      const bool publishBegun = step.rfind("manifest publishing", 0) != 0 && step != "recordings" && step != "folder";
      EXPECT_EQ(toasts[0], (publishBegun ? host::LocalHostBridge::kUnfinishedPublishNotice
                                         : host::LocalHostBridge::kUnfinishedKeptNotice) +
                               folder);
      toasts.clear();
      host.keepUnfinishedRecording(wav());
      EXPECT_TRUE(toasts.empty()) << "mended once: " << toasts[0];
      expectPublishedWhole("after another start");
    }
  }
}

// The start that mends a publish cut short (or hands a killed take over) is itself cut short at each
// of its steps: the start after it still mends everything.
TEST_F(PublishResumeTest, AStartCutShortWhileMendingIsMendedByTheNext) {
  for (const bool acrossFileSystems : {false, true}) {
    // Cut before the manifest said "publishing" (the take is handed over again at the start), and
    // in the middle of the moves (the start finishes them).
    for (const int firstCut : {2, acrossFileSystems ? 8 : 5}) {
      for (int killAt = 1;; ++killAt) {
        SCOPED_TRACE((acrossFileSystems ? "across file systems, " : "") + std::to_string(firstCut) + " then " +
                     std::to_string(killAt));
        fs::remove_all(writable + "recordings");
        stoppedRecording();
        ASSERT_FALSE(cutShortAtStep(firstCut, acrossFileSystems, [] { handOver(); }).empty());
        const std::string step =
            cutShortAtStep(killAt, acrossFileSystems, [this] { host.keepUnfinishedRecording(wav()); });
        SCOPED_TRACE("the start killed before " + step);
        host.keepUnfinishedRecording(wav());
        expectPublishedWhole("after the next start");
        if (step.empty()) break;
      }
    }
  }
}

// What a publish cut short leaves besides its folder, and what is none of its business.
TEST_F(PublishResumeTest, LeftoversOfAPublishCutShortAreRemovedAndOtherFilesStay) {
  const std::string recordings = writable + "recordings/";
  fs::create_directories(recordings + "20270103-070000");  // killed before its manifest
  fs::create_directories(recordings + "20270103-070001");
  std::ofstream(recordings + "20270103-070001/manifest.json.tmp-Ab12Cd") << "{\n  \"aud";
  std::ofstream(recordings + "20270103-070001/manifest.json") << "{\n  \"audio\": null\n}\n";
  fs::create_directories(recordings + "my own folder");
  std::ofstream(recordings + "notes.txt") << "mine";
  // A manifest written by someone else, naming files outside the data folder or outside its own.
  static const engine::testing::TempDir elsewhere("gz-publish-elsewhere");
  const std::string outside = elsewhere.path() + "/secret";
  std::ofstream(outside) << "not the player's";
  std::ofstream(writable + "inside") << "the player's";
  host::PublishManifest hostile;
  hostile.publishing = true;
  hostile.files = {"secret", "../../inside"};
  hostile.from = {outside, writable + "inside"};
  hostile.afterwards = {outside};
  fs::create_directories(recordings + "20270103-070002");
  std::ofstream(recordings + "20270103-070002/manifest.json") << host::manifestText(hostile);
  host.keepUnfinishedRecording(wav());
  EXPECT_EQ(readFile(outside), "not the player's");
  EXPECT_EQ(readFile(writable + "inside"), "the player's");
  EXPECT_FALSE(fs::exists(recordings + "20270103-070002")) << "nothing was published from it";
  EXPECT_FALSE(fs::exists(recordings + "20270103-070000"));
  EXPECT_FALSE(fs::exists(recordings + "20270103-070001/manifest.json.tmp-Ab12Cd"));
  EXPECT_EQ(readFile(recordings + "20270103-070001/manifest.json"), "{\n  \"audio\": null\n}\n");
  EXPECT_TRUE(fs::is_directory(recordings + "my own folder"));
  EXPECT_EQ(readFile(recordings + "notes.txt"), "mine");
  EXPECT_TRUE(toasts.empty());
}

TEST(PublishManifest, ReadsBackWhatItWrites) {
  host::PublishManifest written;
  written.publishing = true;
  written.audio = "examRecordFile.wav";
  written.score = "Score \"1\"\\\n\x01 曲谱.musicxml";
  written.duration = 22369;
  written.key = "Bb";
  written.files = {written.audio, written.score};
  written.from = {"/d/examRecordFile.wav", "/d/Score \"1\"\\\n\x01 曲谱"};
  written.missing = {"/d/gone"};
  written.afterwards = {"/d/examRecordFile.take"};
  host::PublishManifest read;
  ASSERT_TRUE(host::readManifest(host::manifestText(written), &read)) << host::manifestText(written);
  EXPECT_TRUE(read.publishing);
  EXPECT_EQ(read.audio, written.audio);
  EXPECT_EQ(read.score, written.score);
  EXPECT_EQ(read.transcription, "");
  EXPECT_EQ(read.duration, 22369);
  EXPECT_EQ(read.key, "Bb");
  EXPECT_EQ(read.timbre, "");
  EXPECT_EQ(read.files, written.files);
  EXPECT_EQ(read.from, written.from);
  EXPECT_EQ(read.missing, written.missing);
  EXPECT_EQ(read.afterwards, written.afterwards);
  for (const char* bad : {"", "{\n  \"audio\": nul\n}\n", "not json", "{\n  \"state\": \"publishing\"\n}\n"}) {
    EXPECT_FALSE(host::readManifest(bad, &read)) << bad;
  }
}

}  // namespace
