// The local host: microphone recording through SDL's disk capture (known samples in, WAV out)
// and without a capture device, paths kept inside the writable directory, publishing, notices.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "DesktopWords.h"
#include "LocalHostBridge.h"
#include "LocalHostFixture.h"
#include "Platform/PFPageTransControl.h"
#include "Platform/RecordAudioManager.h"
#include "Platform/TipsController.h"
#include "RecordingHost.h"
#include "WavFile.h"
#include "WritablePath.h"
#include "app/AppShared.h"
#include "engine/FileUtils.h"
#include "engine/NotificationCenter.h"
#include "engine/WriteFaults.h"
#include "recording/RecordingFiles.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// These tests record the microphone; recording the mix (the default) has its own suite.
class LocalHostTest : public LocalHostFixture {
 protected:
  LocalHostTest() : LocalHostFixture(host::RecordSource::Microphone) {}
  void TearDown() override {
    LocalHostFixture::TearDown();
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILEIN");
  }
  // SDL's disk driver captures from a file; without the file it has no capture device. (The
  // dummy driver captures silence.)
  static void useNoMicrophone() {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILEIN", "/nonexistent/gz-mic.raw", 1);
  }
  // A microphone that hears `samples` of a sawtooth rising `step` a sample (SDL's disk driver
  // playing a raw file): the samples it will deliver.
  std::vector<int16_t> hearSawtooth(size_t samples, int step, int span = 20000) {
    std::vector<int16_t> input(samples);
    for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<int16_t>((i * step) % span - span / 2);
    const std::string raw = writable + "mic-in.raw";
    std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(input.data()), input.size() * 2);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILEIN", raw.c_str(), 1);
    return input;
  }
  // Pumps the host until the recorder has `samples` (the disk driver delivers at about real time),
  // for 10 s at most.
  void captureUntil(size_t samples) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (host.recorder().capturedSamples() < samples && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      host.pump();
    }
  }
};

TEST_F(LocalHostTest, DiskCaptureIsWrittenAsSixteenBitMonoWavAtTheDeviceRate) {
  const std::vector<int16_t> input = hearSawtooth(4800, 97);

  RecordAudioManager* recorder = RecordAudioManager::getInstance();
  recorder->prepareRecord();
  recorder->startRecord();
  captureUntil(input.size());
  recorder->stopRecord(true);

  EXPECT_EQ(recordFailed, 0);
  const Wav wav = readWav(recorder->getRecordPath());
  ASSERT_TRUE(wav.ok) << recorder->getRecordPath();
  EXPECT_EQ(wav.info.channels, 1);
  EXPECT_EQ(wav.info.samplerate, 48000);
  EXPECT_EQ(wav.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  ASSERT_GE(wav.samples.size(), input.size());
  EXPECT_TRUE(std::equal(input.begin(), input.end(), wav.samples.begin())) << "the file's samples, from the start";
}

// The microphone's WAV is written as the audio comes: read in the middle of the recording it plays
// up to the last header rewrite; a disk that fills up then stops the writing, the app is asked to
// stop, and the file keeps what was written with a true header.
TEST_F(LocalHostTest, TheMicrophoneWavIsPlayableWhileWrittenAndKeepsItsSoundWhenTheDiskFills) {
  constexpr size_t kSamples = 48000 * 5 / 2;  // 2.5 s, delivered at about real time
  const std::vector<int16_t> input = hearSawtooth(kSamples, 31, 16000);
  int halted = 0;
  engine::NotificationCenter::getInstance()->addObserver(this, "onRecordHalted", [&](engine::Ref*) { ++halted; });
  const std::string wav = writable + "take.wav";
  host.startRecord(writable + "take");
  captureUntil(48000 * 2 + 4800);
  const Wav running = readWav(wav);
  ASSERT_TRUE(running.ok);
  EXPECT_GE(running.info.frames, 48000 * 2) << "the header was rewritten after 2 s";
  const sf_count_t beforeFault = static_cast<sf_count_t>(host.recorder().capturedSamples());
  EXPECT_EQ(halted, 0);

  engine::injectWriteFault(wav, engine::WriteFault::DiskFull);
  captureUntil(kSamples);
  EXPECT_EQ(halted, 1) << "the app is asked once to stop the recording";
  host.pump();
  EXPECT_EQ(halted, 1);
  engine::clearWriteFaults();
  host.stopRecord();
  EXPECT_EQ(recordFailed, 0);
  EXPECT_EQ(toasts, std::vector<std::string>{"磁盘已满（" + writable + "），录音已停止"});
  const Wav kept = readWav(wav);
  ASSERT_TRUE(kept.ok);
  EXPECT_EQ(kept.info.frames, beforeFault);
  EXPECT_TRUE(std::equal(kept.samples.begin(), kept.samples.end(), input.begin()));
}

// The microphone's WAV stops at the largest size its header counts (3000 samples here), keeps them
// all, asks the app to stop and says why.
TEST_F(LocalHostTest, TheMicrophoneWavStopsAtTheLargestSizeItsHeaderCounts) {
  const std::vector<int16_t> input = hearSawtooth(4800, 53);
  int halted = 0;
  engine::NotificationCenter::getInstance()->addObserver(this, "onRecordHalted", [&](engine::Ref*) { ++halted; });
  host::setWavDataLimitBytes(3000 * 2);
  host.startRecord(writable + "take");
  captureUntil(input.size());
  host.stopRecord();
  host::setWavDataLimitBytes(0);
  EXPECT_EQ(halted, 1);
  EXPECT_EQ(recordFailed, 0);
  EXPECT_EQ(toasts, std::vector<std::string>{"录音已达 WAV 文件的最大长度（4 GiB，约 6 小时 12 分），录音已停止"});
  const Wav kept = readWav(writable + "take.wav");
  ASSERT_TRUE(kept.ok);
  ASSERT_EQ(kept.info.frames, 3000);
  EXPECT_TRUE(std::equal(kept.samples.begin(), kept.samples.end(), input.begin()));
}

// A WAV that cannot be made at the start: the sound is held in memory up to its limit (3000 samples
// here), then the app is asked to stop, the WAV is written with what was held and the notice says why.
TEST_F(LocalHostTest, TheMicrophoneHeldInMemoryStopsAtItsLimitAndKeepsWhatItHeld) {
  const std::vector<int16_t> input = hearSawtooth(4800, 71);
  int halted = 0;
  engine::NotificationCenter::getInstance()->addObserver(this, "onRecordHalted", [&](engine::Ref*) { ++halted; });
  host::setMicrophoneMemoryLimitBytes(3000 * 2);
  engine::injectWriteFault(writable + "take.wav", engine::WriteFault::DiskFullAtOpen);
  host.startRecord(writable + "take");
  engine::clearWriteFaults();  // room again by the stop
  captureUntil(input.size());
  EXPECT_EQ(halted, 1) << "the app is asked to stop once memory is full";
  host.stopRecord();
  const std::string words = host::writeFailureWords(ENOBUFS, writable + "take.wav");  // at the test's limit
  host::setMicrophoneMemoryLimitBytes(0);
  EXPECT_EQ(recordFailed, 0);
  EXPECT_EQ(toasts, std::vector<std::string>{words + "，录音已停止"});
  EXPECT_EQ(host::writeFailureWords(ENOBUFS, writable + "take.wav"),
            "录音文件无法在 " + writable + " 创建，暂存在内存中的录音已满（约 11 分钟）");
  const Wav kept = readWav(writable + "take.wav");
  ASSERT_TRUE(kept.ok);
  ASSERT_EQ(kept.info.frames, 3000);
  EXPECT_TRUE(std::equal(kept.samples.begin(), kept.samples.end(), input.begin()));
}

TEST_F(LocalHostTest, WithoutACaptureDeviceTheAppIsToldAndStopStillLeavesAnEmptyWav) {
  useNoMicrophone();
  RecordAudioManager* recorder = RecordAudioManager::getInstance();
  recorder->prepareRecord();
  recorder->startRecord();
  EXPECT_EQ(recordFailed, 1);
  recorder->stopRecord(true);
  EXPECT_EQ(recordFailed, 1);
  const Wav wav = readWav(recorder->getRecordPath());
  ASSERT_TRUE(wav.ok);
  EXPECT_EQ(wav.info.frames, 0);
  EXPECT_EQ(wav.info.channels, 1);
  EXPECT_EQ(wav.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);

  recorder->clearRecordFile();
  EXPECT_FALSE(fs::exists(recorder->getRecordPath()));
  recorder->stopPlay();
  EXPECT_EQ(recordFailed, 1);
}

TEST_F(LocalHostTest, AWavThatCannotBeWrittenIsReportedToTheApp) {
  useNoMicrophone();
  engine::injectWriteFault(writable + "examRecordFile.wav", engine::WriteFault::Unwritable);
  LogCapture log;
  host.startRecord(writable + "examRecordFile");
  host.stopRecord();
  engine::clearWriteFaults();
  EXPECT_EQ(recordFailed, 2) << "once for the missing microphone, once for the file";
  EXPECT_EQ(toasts, (std::vector<std::string>{host::LocalHostBridge::kNoMicrophoneNotice,
                                              host::LocalHostBridge::kNotSavedNotice}));
  bool named = false;
  for (const std::string& line : log.lines) named |= line.find("cannot write the recording") != std::string::npos;
  EXPECT_TRUE(named);
}

TEST_F(LocalHostTest, RecordBasesOutsideTheWritableDirectoryAreRefused) {
  useNoMicrophone();
  const fs::path outside = fs::path(writable).parent_path().parent_path() / "gz-outside";
  for (const std::string& base :
       {writable + "../gz-outside", outside.string(), std::string("../../gz-outside"), std::string(""), writable}) {
    SCOPED_TRACE(base);
    recordFailed = 0;
    host.startRecord(base);
    host.stopRecord();
    EXPECT_EQ(recordFailed, 1);
    EXPECT_FALSE(fs::exists(outside.string() + ".wav"));
    EXPECT_FALSE(fs::exists(fs::path(writable) / ".wav"));
  }
  // A relative base is taken from the writable directory.
  host.startRecord("take1");
  host.stopRecord();
  EXPECT_TRUE(fs::exists(writable + "take1.wav"));
}

TEST(WritablePath, KeepsPathsInsideTheRoot) {
  struct Case {
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"/w/data/x", "/w/data/x"},
      {"x", "/w/data/x"},
      {"/w/data/sub/../x", "/w/data/x"},
      {"sub/./y", "/w/data/sub/y"},
      {"/w/database/x", ""},
      {"../x", ""},
      {"/w/data/../data2/x", ""},
      {"/etc/passwd", ""},
      {"", ""},
      {"/w/data/", ""},
      {"sub/..", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(host::pathInsideRoot("/w/data/", c.path), c.expected) << c.path;
}

TEST_F(LocalHostTest, PublishingMovesBothFilesBesideAManifestAndSaysWhere) {
  std::ofstream(writable + "examRecordFile.wav") << "audio";
  std::ofstream(writable + "MyNotation20240102030405") << "<score/>";
  host.setPublishInfoProvider([] { return host::PublishInfo{"D", "zheng_forte"}; });
  host.transToPFPublish(writable + "examRecordFile.wav", writable + "MyNotation20240102030405", 59);

  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(writable + "recordings")) folders.push_back(entry.path());
  ASSERT_EQ(folders.size(), 1u);
  const fs::path folder = folders[0];
  EXPECT_EQ(folder.filename().string().size(), std::string("20240102-030405").size());
  EXPECT_EQ(readFile(folder / "examRecordFile.wav"), "audio");
  EXPECT_EQ(readFile(folder / "MyNotation20240102030405.musicxml"), "<score/>") << "named for notation programs";
  EXPECT_FALSE(fs::exists(writable + "examRecordFile.wav"));
  EXPECT_EQ(readFile(folder / "manifest.json"),
            "{\n  \"audio\": \"examRecordFile.wav\",\n  \"score\": \"MyNotation20240102030405.musicxml\",\n"
            "  \"transcription\": null,\n  \"midi\": null,\n"
            "  \"duration\": 59,\n  \"key\": \"D\",\n  \"timbre\": \"zheng_forte\",\n"
            "  \"files\": [\"examRecordFile.wav\", \"MyNotation20240102030405.musicxml\"],\n  \"missing\": []\n}\n");
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0], "录音已保存到 " + folder.string() + "/");
}

TEST_F(LocalHostTest, TheTranscriptionAndMidiFileGoBesideTheScoreAndAreNamed) {
  const std::string score = writable + "MyNotation20240102030405";
  std::ofstream(writable + "examRecordFile.wav") << "audio";
  std::ofstream(score) << "<score/>";
  std::ofstream(transcriptionPathFor(score)) << "<transcription/>";
  std::ofstream(performanceMidiPathFor(score)) << "MThd";
  host.transToPFPublish(writable + "examRecordFile.wav", score, 12);

  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(writable + "recordings")) folders.push_back(entry.path());
  ASSERT_EQ(folders.size(), 1u);
  const fs::path folder = folders[0];
  const std::string transcription = "MyNotation20240102030405-transcription.musicxml";
  const std::string midi = "MyNotation20240102030405-performance.mid";
  EXPECT_EQ(readFile(folder / "MyNotation20240102030405.musicxml"), "<score/>");
  EXPECT_EQ(readFile(folder / transcription), "<transcription/>");
  EXPECT_EQ(readFile(folder / midi), "MThd");
  EXPECT_FALSE(fs::exists(transcriptionPathFor(score)));
  const std::string manifest = readFile(folder / "manifest.json");
  EXPECT_NE(manifest.find("\"transcription\": \"" + transcription + "\",\n  \"midi\": \"" + midi + "\""),
            std::string::npos)
      << manifest;
  EXPECT_NE(manifest.find("\"files\": [\"examRecordFile.wav\", \"MyNotation20240102030405.musicxml\", \"" +
                          transcription + "\", \"" + midi + "\"]"),
            std::string::npos)
      << manifest;
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0], "录音已保存到 " + folder.string() + "/，演奏谱 " + transcription + "，MIDI " + midi);
}

TEST_F(LocalHostTest, PublishingSaysWhatWasMissingAndNeverOverwrites) {
  const std::time_t when = 1700000000;
  std::ofstream(writable + "a\"b.wav") << "audio";
  const host::PublishResult partial =
      host::publishRecording(writable, writable + "a\"b.wav", writable + "MyNotationGone", 3, {}, when);
  ASSERT_FALSE(partial.folder.empty());
  EXPECT_EQ(partial.moved, std::vector<std::string>{"a\"b.wav"});
  EXPECT_EQ(partial.missing, std::vector<std::string>{writable + "MyNotationGone"});
  const std::string manifest = readFile(partial.folder + "manifest.json");
  EXPECT_NE(manifest.find("\"audio\": \"a\\\"b.wav\""), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("\"score\": null"), std::string::npos);
  EXPECT_NE(manifest.find("\"key\": null"), std::string::npos);
  EXPECT_NE(manifest.find("\"missing\": [\"" + writable + "MyNotationGone\"]"), std::string::npos);
  EXPECT_EQ(host::describePublish(partial), "录音已保存到 " + partial.folder + "（缺少 MyNotationGone）");

  // The same second again gets its own folder.
  std::ofstream(writable + "a\"b.wav") << "second";
  const host::PublishResult again = host::publishRecording(writable, writable + "a\"b.wav", "", 3, {}, when);
  EXPECT_EQ(fs::path(again.folder).parent_path().filename().string(),
            fs::path(partial.folder).parent_path().filename().string() + "-2");
  EXPECT_EQ(readFile(partial.folder + "a\"b.wav"), "audio");

  const host::PublishResult nothing =
      host::publishRecording(writable, writable + "gone.wav", writable + "gone.xml", 3, {}, when);
  EXPECT_TRUE(nothing.folder.empty());
  EXPECT_EQ(host::describePublish(nothing), "发布失败：找不到 gone.wav、gone.xml");

  // Publishing moves files, so a file outside the writable directory is left where it is.
  const fs::path outside = fs::path(writable).parent_path().parent_path() / "gz-publish-outside.wav";
  std::ofstream(outside) << "not the app's";
  std::ofstream(writable + "take.wav") << "audio";
  const host::PublishResult refused =
      host::publishRecording(writable, writable + "take.wav", writable + "../gz-publish-outside.wav", 3, {}, when);
  EXPECT_EQ(refused.moved, std::vector<std::string>{"take.wav"});
  EXPECT_EQ(refused.missing, std::vector<std::string>{writable + "../gz-publish-outside.wav"});
  EXPECT_EQ(readFile(outside), "not the app's");
  fs::remove(outside);
}

// Fast toggling makes many recordings in one second: each gets its own folder with both files, and
// nothing (no score without its extension) is left in the data folder.
TEST_F(LocalHostTest, ManyRecordingsInOneSecondArePublishedIntoFoldersOfTheirOwn) {
  const std::time_t when = 1700000000;
  std::set<std::string> folders;
  for (int take = 0; take < 150; ++take) {
    std::ofstream(writable + "examRecordFile.wav") << "audio " << take;
    std::ofstream(writable + "MyNotation20231114221320") << "<score " << take << "/>";
    const host::PublishResult result = host::publishRecording(writable, writable + "examRecordFile.wav",
                                                              writable + "MyNotation20231114221320", 0, {}, when);
    ASSERT_EQ(result.moved.size(), 2u) << take << ": " << host::describePublish(result);
    folders.insert(result.folder);
    EXPECT_EQ(readFile(result.folder + "examRecordFile.wav"), "audio " + std::to_string(take));
  }
  EXPECT_EQ(folders.size(), 150u);
  for (const auto& entry : fs::directory_iterator(writable)) {
    EXPECT_TRUE(entry.is_directory()) << entry.path() << " was left behind";
  }

  // No folder can be made: the notice says why, and the files stay under names of their own.
  fs::remove_all(writable + "recordings");
  std::ofstream(writable + "recordings") << "a file in the folder's place";
  std::ofstream(writable + "examRecordFile.wav") << "audio";
  std::ofstream(writable + "MyNotation20231114221320") << "<score/>";
  const host::PublishResult refused = host::publishRecording(writable, writable + "examRecordFile.wav",
                                                             writable + "MyNotation20231114221320", 0, {}, when);
  EXPECT_TRUE(refused.folder.empty());
  EXPECT_EQ(refused.why, "Not a directory");
  ASSERT_EQ(refused.kept.size(), 2u);
  EXPECT_EQ(refused.kept[1], writable + "MyNotation20231114221320.musicxml");
  EXPECT_EQ(readFile(refused.kept[0]), "audio");
  EXPECT_EQ(host::describePublish(refused).rfind("发布失败（Not a directory）：已保留在 " + writable + "：", 0), 0u)
      << host::describePublish(refused);
}

// Anything already named like the second in recordings/ (a file, a link, a folder) is passed over
// for the next free name, and stays as it was.
TEST_F(LocalHostTest, ANameOfTheSecondAlreadyTakenByAFileGivesTheNextFreeName) {
  const std::time_t when = 1700000000;
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string recordings = writable + "recordings/";
  fs::create_directories(recordings);
  std::ofstream(recordings + stamp) << "a file of the player's";
  fs::create_symlink("/nonexistent", recordings + stamp + "-2");
  std::ofstream(writable + "examRecordFile.wav") << "audio";
  const host::PublishResult result = host::publishRecording(writable, writable + "examRecordFile.wav", "", 3, {}, when);
  EXPECT_EQ(result.folder, recordings + stamp + "-3/");
  EXPECT_EQ(readFile(result.folder + "examRecordFile.wav"), "audio");
  EXPECT_EQ(readFile(recordings + stamp), "a file of the player's");
  EXPECT_TRUE(fs::is_symlink(recordings + stamp + "-2"));
}

TEST(PublishInfo, NamesTheKeyAndTimbreThePlayerHasChosen) {
  struct Case {
    int biandiao, sound;
    const char* key;
    const char* timbre;
  };
  const Case cases[] = {
      {1, 0, "D", "zheng_forte"}, {5, 1, "Bb", "zitherA"}, {7, 0, "E", "zheng_forte"}, {0, 2, "", ""}, {8, -1, "", ""}};
  const int savedKey = biandiao, savedSound = sound;
  for (const Case& c : cases) {
    biandiao = c.biandiao;
    sound = c.sound;
    const host::PublishInfo info = host::sharedStatePublishInfo();
    EXPECT_EQ(info.key, c.key) << c.biandiao;
    EXPECT_EQ(info.timbre, c.timbre) << c.sound;
  }
  biandiao = savedKey;
  sound = savedSound;
}

TEST_F(LocalHostTest, ToastsAndTheVideoNoticeReachTheOverlay) {
  TipsController::getInstance()->showNotificationTips("");
  TipsController::getInstance()->showNotificationTips("再次点击返回键退出");
  PFPageTransControl::sharedInstance()->transToVideo("");
  EXPECT_EQ(toasts, (std::vector<std::string>{"", "再次点击返回键退出", host::HostWords{}.videoNotice}));
}

// The host's own words name no program and leave help page 1 to the app; the desktop speaks of
// its terminal, its data folder and its song files; the page's words replace all of the desktop's.
TEST_F(LocalHostTest, HelpLinesAndTheVideoNoticeAreTheProgramsOwnWords) {
  EXPECT_TRUE(host.helpLines().empty());
  PFPageTransControl::sharedInstance()->transToVideo("");
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].find("桌面"), std::string::npos) << toasts[0];
  EXPECT_EQ(toasts[0].find("网页"), std::string::npos) << toasts[0];

  host.setWords(desktop::desktopWords(host.recordingsFolder()));
  std::string desktopLines;
  for (const std::string& line : host.helpLines()) desktopLines += line + "\n";
  EXPECT_NE(desktopLines.find("guzheng --help"), std::string::npos) << desktopLines;
  EXPECT_NE(desktopLines.find(writable + "recordings/"), std::string::npos) << desktopLines;
  EXPECT_NE(desktopLines.find(".song"), std::string::npos) << desktopLines;
  PFPageTransControl::sharedInstance()->transToVideo("");
  EXPECT_EQ(toasts.back(), "桌面版暂不提供视频课程");

  host.setWords({"网页版暂不提供视频课程", {"录音：左上角的按钮打开录音列表"}});
  EXPECT_EQ(host.helpLines(), std::vector<std::string>{"录音：左上角的按钮打开录音列表"});
  PFPageTransControl::sharedInstance()->transToVideo("");
  EXPECT_EQ(toasts.back(), "网页版暂不提供视频课程");
}

}  // namespace
