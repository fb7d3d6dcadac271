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
#include "engine/WriteFaults.h"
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
    engine::clearWriteFaults();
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

// A disk too full for the "publishing" manifest (publishing goes on by renames), then a kill at
// each step: a start on the still-full disk publishes every file of the take once (its score never
// made and published again) and leaves nothing in the data folder; once there is room, the start
// after it writes the manifest. On one file system everything lands in the one folder.
TEST_F(PublishResumeTest, AFullDiskRefusingTheManifestThenAKillStillPublishesEachFileOnce) {
  const auto expectEachFileOnce = [&](const std::string& when) {
    SCOPED_TRACE(when);
    std::vector<std::string> names;
    for (const fs::path& folder : foldersIn(writable + "recordings")) {
      for (const std::string& name : namesIn(folder))
        if (name != "manifest.json") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 4u) << ::testing::PrintToString(names);
    const std::string score = names[2];
    EXPECT_EQ(names, (std::vector<std::string>{score.substr(0, 24) + "-performance.mid",
                                               score.substr(0, 24) + "-transcription.musicxml",
                                               score.substr(0, 24) + ".musicxml", "examRecordFile.wav"}));
    for (const auto& entry : fs::directory_iterator(writable))
      EXPECT_EQ(entry.path().filename(), "recordings") << "left in the data folder";
  };
  for (const bool acrossFileSystems : {false, true}) {
    for (int killAt = 1;; ++killAt) {
      SCOPED_TRACE((acrossFileSystems ? "across file systems, step " : "step ") + std::to_string(killAt));
      fs::remove_all(writable + "recordings");
      stoppedRecording();
      engine::injectWriteFault("manifest.json", engine::WriteFault::DiskFull);
      const std::string step = cutShortAtStep(killAt, acrossFileSystems, [] { handOver(); });
      SCOPED_TRACE("killed before " + (step.empty() ? std::string("nothing") : step));
      host.keepUnfinishedRecording(wav());
      expectEachFileOnce("a start on the full disk");
      engine::clearWriteFaults();
      host.keepUnfinishedRecording(wav());
      expectEachFileOnce("a start with room");
      for (const fs::path& folder : foldersIn(writable + "recordings"))
        EXPECT_TRUE(fs::exists(folder / "manifest.json")) << folder;
      if (!acrossFileSystems) expectPublishedWhole("a start with room");
      if (step.empty()) break;
    }
  }
}

// What earlier builds left: a folder with the sound and no manifest, its score stranded in the data
// folder; a score stranded alone; a folder lacking only its manifest; a published folder whose MIDI
// file stayed behind. Each is adopted whole, once, and the player's other files stay.
TEST_F(PublishResumeTest, AStartAdoptsWhatEarlierBuildsLeftUnpublishedWithoutDeletingAnything) {
  const std::string recordings = writable + "recordings/";
  const auto put = [](const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
  };
  stoppedRecording();
  TakeJournal::getInstance()->close();
  fs::remove(writable + "examRecordFile.take");
  fs::create_directories(recordings + "20270103-070005");
  fs::rename(wav(), recordings + "20270103-070005/examRecordFile.wav");
  put(writable + "MyNotation20270103070004", "score 1");
  put(writable + "MyNotation20270103070004-transcription.musicxml", "transcription 1");
  put(writable + "MyNotation20260101120000", "score 2");
  put(recordings + "20270103-080000/examRecordFile.wav", "sound 3");
  put(recordings + "20270103-080000/MyNotation20270103075959.musicxml", "score 3");
  put(recordings + "20270103-090001/MyNotation20270103090000.musicxml", "score 4");
  host::PublishManifest published;
  published.score = "MyNotation20270103090000.musicxml";
  published.files = {published.score};
  published.missing = {writable + "MyNotation20270103090000-performance.mid"};
  put(recordings + "20270103-090001/manifest.json", host::manifestText(published));
  put(writable + "MyNotation20270103090000-performance.mid", "midi 4");
  put(writable + "MyNotation-draft", "the player's");
  put(writable + "MyNotation20270103070004-old.txt", "the player's");

  host.keepUnfinishedRecording(wav());
  struct Expected {
    std::string folder;
    std::vector<std::string> names;  // manifest.json besides
    std::string manifestFiles;
  };
  const std::vector<Expected> expected = {
      {"20260101-120000", {"MyNotation20260101120000.musicxml"}, R"(["MyNotation20260101120000.musicxml"])"},
      {"20270103-070005",
       {"MyNotation20270103070004-transcription.musicxml", "MyNotation20270103070004.musicxml", "examRecordFile.wav"},
       R"(["examRecordFile.wav", "MyNotation20270103070004.musicxml", "MyNotation20270103070004-transcription.musicxml"])"},
      {"20270103-080000",
       {"MyNotation20270103075959.musicxml", "examRecordFile.wav"},
       R"(["examRecordFile.wav", "MyNotation20270103075959.musicxml"])"},
      {"20270103-090001",
       {"MyNotation20270103090000-performance.mid", "MyNotation20270103090000.musicxml"},
       R"(["MyNotation20270103090000.musicxml", "MyNotation20270103090000-performance.mid"])"},
  };
  const auto expectAdopted = [&](const std::string& when) {
    SCOPED_TRACE(when);
    ASSERT_EQ(foldersIn(recordings).size(), expected.size());
    for (const Expected& e : expected) {
      SCOPED_TRACE(e.folder);
      std::vector<std::string> names = e.names;
      names.push_back("manifest.json");
      std::sort(names.begin(), names.end());
      EXPECT_EQ(namesIn(recordings + e.folder), names);
      const std::string manifest = readFile(recordings + e.folder + "/manifest.json");
      EXPECT_NE(manifest.find("\"files\": " + e.manifestFiles), std::string::npos) << manifest;
      EXPECT_NE(manifest.find("\"missing\": []"), std::string::npos) << manifest;
    }
    EXPECT_EQ(readFile(recordings + "20270103-070005/MyNotation20270103070004.musicxml"), "score 1");
    EXPECT_NE(readFile(recordings + "20270103-070005/manifest.json").find("\"duration\": 1,"), std::string::npos);
    EXPECT_EQ(readFile(writable + "MyNotation-draft"), "the player's");
    EXPECT_EQ(readFile(writable + "MyNotation20270103070004-old.txt"), "the player's");
  };
  expectAdopted("the first start");
  ASSERT_EQ(toasts.size(), 1u);
  for (const std::string folder : {"20260101-120000", "20270103-070005", "20270103-090001"})
    EXPECT_NE(toasts[0].find(host::LocalHostBridge::kStrandedAdoptedNotice + recordings + folder + "/"),
              std::string::npos)
        << toasts[0];
  toasts.clear();
  host.keepUnfinishedRecording(wav());
  EXPECT_TRUE(toasts.empty()) << toasts[0];
  expectAdopted("another start");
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
