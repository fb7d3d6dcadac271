// Recording the instrument's own sound through the local host: the WAV holds the mixed samples from start to
// stop, failures reach the app as before, and an hour through the tap and the writer loses no frame.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "LocalHostBridge.h"
#include "LocalHostFixture.h"
#include "LocalPublisher.h"
#include "Platform/RecordAudioManager.h"
#include "RecordingHost.h"
#include "TapWriter.h"
#include "WavFile.h"
#include "engine/AudioEngine.h"
#include "engine/AudioTap.h"
#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/NotificationCenter.h"
#include "engine/WriteFaults.h"
#include "engine/testing/TempDir.h"
#include "recording/MusicScoreManager.h"
#include "recording/RecordFinishedLayer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 48000;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
constexpr int kBuffer = 256;  // frames per device buffer

// The WAV's 16-bit value of a mixed sample: scaled by 32767, rounded to nearest, clipped.
int16_t pcm16(float x) { return static_cast<int16_t>(std::lround(std::clamp(x * 32767.0, -32767.0, 32767.0))); }

// A mono float WAV of seeded noise: no two stretches of it look alike, so alignment is unambiguous.
void writeNoise(const std::string& path, int frames) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << path;
  std::vector<float> noise(static_cast<size_t>(frames));
  uint32_t state = 12345;
  for (float& x : noise) {
    state = state * 1664525u + 1013904223u;
    x = 0.6f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
  }
  sf_writef_float(file, noise.data(), frames);
  sf_close(file);
}

class MixRecordingTest : public LocalHostFixture {
 protected:
  MixRecordingTest() : LocalHostFixture(host::RecordSource::Mix) {}
  void SetUp() override {
    LocalHostFixture::SetUp();
    audio().useOfflineBackend(kRate);
    audio().reset();
    writeNoise(writable + "noise.wav", kRate / 2);
  }
  void TearDown() override {
    LocalHostFixture::TearDown();
    audio().shutdown();
    audio().reset();
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
  }
  static engine::AudioEngine& audio() { return *engine::AudioEngine::getInstance(); }
  // Renders `frames` in device-sized buffers and keeps them.
  void render(int frames) {
    std::vector<float> buffer(2 * kBuffer);
    for (int done = 0; done < frames; done += kBuffer) {
      const int n = std::min(kBuffer, frames - done);
      audio().renderOffline(buffer.data(), n);
      rendered.insert(rendered.end(), buffer.begin(), buffer.begin() + 2 * n);
    }
  }

  std::vector<float> rendered;
};

TEST_F(MixRecordingTest, TheDefaultSourceWritesTheMixedSamplesFromStartToStop) {
  ASSERT_EQ(host.recordSource(), host::RecordSource::Mix);
  LogCapture log;
  RecordAudioManager* recorder = RecordAudioManager::getInstance();
  ASSERT_EQ(recorder->getRecordPath(), writable + "examRecordFile.wav");
  audio().playEffect(writable + "noise.wav", true, 1.0f, -0.5f);
  std::vector<float> before(2 * 1000);
  audio().renderOffline(before.data(), 1000);  // before the recording: not in the file

  recorder->prepareRecord();
  recorder->startRecord();
  render(kRate / 4);
  audio().playEffect(writable + "noise.wav", false, 1.5f, 0.7f);  // a second voice, resampled
  render(kRate + 77);
  recorder->stopRecord(true);
  std::vector<float> after(2 * 1000);
  audio().renderOffline(after.data(), 1000);  // after the stop: not in the file

  EXPECT_EQ(recordFailed, 0);
  EXPECT_TRUE(toasts.empty());
  const Wav wav = readWav(recorder->getRecordPath());
  ASSERT_TRUE(wav.ok);
  EXPECT_EQ(wav.info.samplerate, kRate);
  EXPECT_EQ(wav.info.channels, 2);
  EXPECT_EQ(wav.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  ASSERT_EQ(wav.samples.size(), rendered.size());
  size_t mismatches = 0;
  for (size_t i = 0; i < rendered.size(); ++i) mismatches += wav.samples[i] != pcm16(rendered[i]);
  EXPECT_EQ(mismatches, 0u);
  EXPECT_EQ(host.mixRecorder().droppedFrames(), 0u);
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(),
                      "mix recording: wrote 60077 frames (1.3 s) to " + recorder->getRecordPath()),
            log.lines.end());

  // The next prepare leaves the finished file alone; clearing deletes it.
  recorder->prepareRecord();
  EXPECT_TRUE(fs::exists(recorder->getRecordPath()));
  recorder->clearRecordFile();
  EXPECT_FALSE(fs::exists(recorder->getRecordPath()));
}

// The page switches the source when the player picks the microphone, possibly mid-recording: the
// running recording is finished from the recorder it began with, and the next takes the new source.
TEST_F(MixRecordingTest, ASourceChosenWhileRecordingTakesEffectAtTheNextRecording) {
  RecordAudioManager* recorder = RecordAudioManager::getInstance();
  audio().playEffect(writable + "noise.wav", true, 1.0f, 0.0f);
  recorder->prepareRecord();
  recorder->startRecord();
  render(kRate / 4);
  host.setRecordSource(host::RecordSource::Microphone);
  EXPECT_EQ(host.recordingPath(), recorder->getRecordPath());
  render(kRate / 4);
  recorder->stopRecord(true);
  EXPECT_TRUE(toasts.empty());
  const Wav wav = readWav(recorder->getRecordPath());
  ASSERT_TRUE(wav.ok);
  EXPECT_EQ(wav.info.channels, 2);
  EXPECT_EQ(wav.samples.size(), rendered.size());
  EXPECT_EQ(host.recordingPath(), "");

  // SDL's disk driver without its input file: no microphone, which the next recording reports.
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILEIN", "/nonexistent/gz-mic.raw", 1);
  recorder->prepareRecord();
  recorder->startRecord();
  ::unsetenv("SDL_DISKAUDIOFILEIN");
  EXPECT_EQ(toasts, std::vector<std::string>{host::LocalHostBridge::kNoMicrophoneNotice});
  recorder->stopRecord(true);
  EXPECT_EQ(readWav(recorder->getRecordPath()).info.channels, 1);
}

TEST_F(MixRecordingTest, InterruptingDiscardsTheRecordingAndRestartingReplacesIt) {
  RecordAudioManager* recorder = RecordAudioManager::getInstance();
  audio().playEffect(writable + "noise.wav", true);
  recorder->prepareRecord();
  recorder->startRecord();
  render(kRate / 10);
  recorder->stopRecord(true);  // the recorder's interrupt: stop, then clear
  recorder->clearRecordFile();
  EXPECT_FALSE(fs::exists(recorder->getRecordPath()));

  recorder->startRecord();
  render(kRate / 10);
  recorder->startRecord();  // a second start without a stop begins again
  rendered.clear();
  render(1000);
  recorder->stopRecord(true);
  EXPECT_EQ(readWav(recorder->getRecordPath()).info.frames, 1000);
  EXPECT_EQ(recordFailed, 0);

  recorder->startRecord();
  render(kRate / 10);
  recorder->clearRecordFile();  // cleared while recording: nothing left, nothing written later
  render(kRate / 10);
  EXPECT_FALSE(host.mixRecorder().isStarted());
  EXPECT_FALSE(fs::exists(recorder->getRecordPath()));
}

TEST_F(MixRecordingTest, WhenTheMixCannotBeRecordedTheUserAndTheAppAreTold) {
  struct Case {
    const char* what;
    std::function<void(const std::string& wav)> arrange;
    std::string toast;
    bool emptyWavAfterStop;
  };
  const Case cases[] = {
      {"no audio device", [](const std::string&) { audio().useNullBackend(); }, host::LocalHostBridge::kNoSoundNotice,
       true},
      // What is no regular file is refused before it is opened, named in the notice.
      {"a folder where the file goes", [](const std::string& wav) { fs::create_directories(wav); },
       "无法录音：" + writable + "take.wav 是文件夹，不是普通文件", false},
      {"a full disk", [](const std::string& wav) { engine::injectWriteFault(wav, engine::WriteFault::DiskFullAtOpen); },
       "磁盘已满（" + writable + "），无法录音", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string wav = writable + "take.wav";
    fs::remove_all(wav);
    audio().useOfflineBackend(kRate);
    c.arrange(wav);
    toasts.clear();
    recordFailed = 0;
    host.prepareRecord();
    host.startRecord(writable + "take");
    engine::clearWriteFaults();
    EXPECT_EQ(toasts, std::vector<std::string>{c.toast});
    EXPECT_EQ(recordFailed, 1);
    host.stopRecord();
    EXPECT_EQ(recordFailed, 1) << "reported once";
    const Wav written = readWav(wav);
    EXPECT_EQ(written.ok, c.emptyWavAfterStop);
    if (c.emptyWavAfterStop) {
      EXPECT_EQ(written.info.frames, 0);
    }
    fs::remove_all(wav);
  }
}

// A file that cannot grow during the recording (capped at 64 KiB for this test): the recording
// stops there, what was written stays a playable file, and the toast says why, naming the folder.
TEST_F(MixRecordingTest, AWriteFailingMidwayKeepsWhatWasWrittenWithATrueHeader) {
  struct rlimit saved {};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
  struct rlimit capped = saved;
  capped.rlim_cur = 64 * 1024;
  ::setrlimit(RLIMIT_FSIZE, &capped);
  LogCapture log;
  audio().playEffect(writable + "noise.wav", true);
  host.startRecord(writable + "take");
  render(kRate / 2);  // 96 000 bytes of samples
  host.stopRecord();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, SIG_DFL);

  EXPECT_EQ(recordFailed, 0) << "the recording is kept, so it has not failed";
  EXPECT_EQ(toasts, std::vector<std::string>{"无法写入 " + writable + "（File too large），录音已停止"});
  const Wav kept = readWav(writable + "take.wav");
  ASSERT_TRUE(kept.ok);
  EXPECT_GT(kept.info.frames, 10000);
  EXPECT_LE(fs::file_size(writable + "take.wav"), 64u * 1024);
  EXPECT_EQ(static_cast<sf_count_t>(fs::file_size(writable + "take.wav")), 44 + 4 * kept.info.frames)
      << "the header counts exactly the frames in the file";
  for (sf_count_t i = 0; i < 2 * kept.info.frames; ++i) ASSERT_EQ(kept.samples[i], pcm16(rendered[i])) << i;
  bool named = false;
  for (const std::string& line : log.lines) named |= line.find("cannot write all of the recording " + writable) == 0;
  EXPECT_TRUE(named);
}

// A WAV's 32-bit sizes count a little under 4 GiB (6 h 12 min): the recording stops there (the
// limit is 0.5 s here), keeps every frame up to it with a true header, and the notice says why.
TEST_F(MixRecordingTest, ARecordingStopsAtTheLargestWavItsHeaderCanCountAndKeepsItAll) {
  host::setWavDataLimitBytes(4 * kRate / 2);
  int halted = 0;
  engine::NotificationCenter::getInstance()->addObserver(this, "onRecordHalted", [&](engine::Ref*) { ++halted; });
  audio().playEffect(writable + "noise.wav", true);
  host.startRecord(writable + "take");
  render(kRate);
  for (int i = 0; i < 200 && host.mixRecorder().writeError() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  host.pump();  // the program's pump asks the app to stop, as for a full disk
  EXPECT_EQ(halted, 1);
  host.stopRecord();
  host::setWavDataLimitBytes(0);
  EXPECT_EQ(recordFailed, 0);
  EXPECT_EQ(toasts, std::vector<std::string>{"录音已达 WAV 文件的最大长度（4 GiB，约 6 小时 12 分），录音已停止"});
  const Wav kept = readWav(writable + "take.wav");
  ASSERT_TRUE(kept.ok);
  ASSERT_EQ(kept.info.frames, kRate / 2);
  EXPECT_EQ(fs::file_size(writable + "take.wav"), 44u + 2u * kRate);
  for (sf_count_t i = 0; i < 2 * kept.info.frames; ++i) ASSERT_EQ(kept.samples[i], pcm16(rendered[i])) << i;
}

// A link planted at any of a recording's files, pointing at a file of someone else's: the recording
// replaces the link and writes its own file, the link's target stays as it was, and what is
// published is the recording's own files, the player's alone (folders 0700, files 0600, whatever
// the umask).
TEST_F(MixRecordingTest, LinksPlantedAtTheRecordingsFilesAreNeitherFollowedNorPublished) {
  static const engine::testing::TempDir elsewhere("gz-victim");
  const std::string victim = elsewhere.path() + "/victim";
  // The score's name holds the second of its hand-over: links for this one and the next few.
  const auto scoreNames = [](const std::string& suffix) {
    std::vector<std::string> names;
    for (int ahead = 0; ahead < 4; ++ahead) {
      const engine::LocalTime t = engine::localTime(std::time(nullptr) + ahead);
      char name[48];
      std::snprintf(name, sizeof name, "MyNotation%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                    t.second);
      names.push_back(name + suffix);
    }
    return names;
  };
  for (const std::vector<std::string>& planted :
       {std::vector<std::string>{"examRecordFile.wav"}, std::vector<std::string>{"examRecordFile.take"}, scoreNames(""),
        scoreNames("-transcription.musicxml"), scoreNames("-performance.mid")}) {
    SCOPED_TRACE(planted[0]);
    fs::remove_all(writable + "recordings");
    std::ofstream(victim) << "someone else's";
    for (const std::string& name : planted) fs::create_symlink(victim, writable + name);
    RecordAudioManager* recorder = RecordAudioManager::getInstance();
    PerformanceTake take;
    NoteList notes;
    MusicScoreManager::getInstance()->createScore(60, TIME_2_4);
    take.clear();
    recorder->prepareRecord();
    recorder->startRecord();
    audio().playEffect(writable + "noise.wav", false);
    take.add(TakeEvent::Pluck, 10, 7, 62);
    notes.pushBack(Note::create(10, 100, 110, 7, 255, 62));
    render(kRate / 2);
    take.endTick = 128;
    recorder->stopRecord(true);
    const mode_t umask = ::umask(0);
    RecordFinishedLayer::create(0.5f, &notes, &take);
    ::umask(umask);

    EXPECT_EQ(readFile(victim), "someone else's");
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(writable + "recordings")) folders.push_back(entry.path());
    ASSERT_EQ(folders.size(), 1u);
    const auto modeOf = [](const fs::path& path) {
      struct stat st {};
      return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0u;
    };
    EXPECT_EQ(modeOf(writable + "recordings") & 07777, 0700u);
    EXPECT_EQ(modeOf(folders[0]) & 07777, 0700u);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folders[0])) {
      SCOPED_TRACE(entry.path().filename().string());
      EXPECT_TRUE(S_ISREG(modeOf(entry.path()))) << "a link was published";
      EXPECT_EQ(modeOf(entry.path()) & 07777, 0600u);
      ++files;
    }
    EXPECT_EQ(files, 5) << "the sound, score, transcription, MIDI file and manifest";
    EXPECT_EQ(readWav((folders[0] / "examRecordFile.wav").string()).info.frames, kRate / 2);
    for (const auto& entry : fs::directory_iterator(writable)) {
      const std::string name = entry.path().filename().string();
      const bool unused = std::find(planted.begin(), planted.end(), name) != planted.end() && entry.is_symlink();
      if (unused) fs::remove(entry.path());  // a link for a second the hand-over did not fall in
      EXPECT_TRUE(name == "recordings" || name == "noise.wav" || unused) << name << " was left behind";
    }
  }
}

// libsndfile refuses a file name of 1 KiB or more; the WAV is opened from a descriptor, so a data
// folder with a long path records and publishes as any other.
TEST_F(MixRecordingTest, ADataFolderWithAPathOfOverAThousandCharactersRecordsAndPublishes) {
  std::string deep = writable;
  while (deep.size() < 1100) deep += std::string(60, 'd') + "/";
  ASSERT_TRUE(engine::FileUtils::getInstance()->setWritablePath(deep));
  audio().playEffect(writable + "noise.wav", true);
  host.startRecord(deep + "examRecordFile");
  render(kRate / 4);
  host.stopRecord();
  EXPECT_EQ(recordFailed, 0);
  EXPECT_TRUE(toasts.empty()) << toasts[0];
  EXPECT_EQ(readWav(deep + "examRecordFile.wav").info.frames, kRate / 4);
  const host::PublishResult published =
      host::publishRecording(deep, deep + "examRecordFile.wav", "", 0, {}, std::time(nullptr));
  EXPECT_EQ(published.moved, std::vector<std::string>{"examRecordFile.wav"});
  EXPECT_EQ(readWav(published.folder + "examRecordFile.wav").info.frames, kRate / 4);
}

// No room even for the header (the file is capped at 16 bytes here): no empty file is left behind,
// and the toast says why.
TEST_F(MixRecordingTest, AWavWithoutRoomForItsHeaderLeavesNoEmptyFile) {
  struct rlimit saved {};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit capped = saved;
  capped.rlim_cur = 16;
  ::setrlimit(RLIMIT_FSIZE, &capped);
  host.startRecord(writable + "take");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, SIG_DFL);
  host.stopRecord();
  EXPECT_FALSE(fs::exists(writable + "take.wav"));
  EXPECT_EQ(recordFailed, 1);
  ASSERT_FALSE(toasts.empty());
  EXPECT_EQ(toasts[0], host::LocalHostBridge::kNotSavedNotice);
}

// The real device path: SDL's disk driver plays the mix into a file at real-time pace while the
// recording runs on its own threads; the WAV must equal a stretch of that output, buffer-aligned.
TEST_F(MixRecordingTest, TheWavMatchesWhatTheDevicePlayed) {
  const std::string played = writable + "played.raw";
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
  ASSERT_TRUE(audio().openDeviceBackend(kBuffer));
  audio().playEffect(writable + "noise.wav", true, 1.0f, 0.4f, 0.8f);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  host.startRecord(writable + "live");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  audio().playEffect(writable + "noise.wav", false, 0.75f, -0.6f);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  host.stopRecord();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  audio().shutdown();

  EXPECT_EQ(recordFailed, 0);
  const Wav wav = readWav(writable + "live.wav");
  ASSERT_TRUE(wav.ok);
  ASSERT_GT(wav.info.frames, kRate / 4) << "about 0.6 s recorded";
  std::ifstream in(played, std::ios::binary);
  std::vector<float> device(fs::file_size(played) / sizeof(float));
  in.read(reinterpret_cast<char*>(device.data()), static_cast<std::streamsize>(device.size() * sizeof(float)));
  const size_t samples = wav.samples.size();
  ASSERT_GT(device.size(), samples);
  size_t matches = 0, at = 0;
  for (size_t offset = 0; offset + samples <= device.size(); offset += 2 * kBuffer) {
    bool same = true;
    for (size_t i = 0; i < samples && same; ++i) same = wav.samples[i] == pcm16(device[offset + i]);
    if (same) {
      ++matches;
      at = offset;
    }
  }
  EXPECT_EQ(matches, 1u) << "the whole WAV is one buffer-aligned stretch of the device output";
  EXPECT_GT(at, 0u) << "what played before the start is not in the file";
  EXPECT_LT(at + samples, device.size()) << "what played after the stop is not in the file";
}

// An hour through the tap and the writer, as the audio thread feeds it: 256-frame buffers from a
// thread of its own, each frame a distinct value pair. The producer runs as fast as the ring lets
// it (much faster than real time), so the writer must keep up with far more than 48 kHz; the file
// must hold every frame, in order, and the tap must count no drop.
TEST(TapWriter, AnHourOfFramesReachesTheFileWithoutALoss) {
  constexpr long long kFrames = 3600LL * kRate;
  const std::string path = ::testing::TempDir() + "gz-hour-" + std::to_string(::getpid()) + ".wav";
  auto value = [](long long n, int channel) {  // -32767 .. 32767, the frame's index in two digits
    const long long digit = channel == 0 ? n % 65535 : (n / 65535) % 65535;
    return static_cast<int16_t>(digit - 32767);
  };
  engine::AudioTap tap(host::MixRecorder::kRingFrames);
  host::TapWriter writer;
  ASSERT_TRUE(writer.open(path, kRate, &tap));
  long long waits = 0;
  const auto started = std::chrono::steady_clock::now();
  std::thread producer([&] {
    float buffer[2 * kBuffer];
    for (long long n = 0; n < kFrames; n += kBuffer) {
      for (int i = 0; i < kBuffer; ++i) {
        buffer[2 * i] = value(n + i, 0) / 32767.0f;
        buffer[2 * i + 1] = value(n + i, 1) / 32767.0f;
      }
      while (tap.capacityFrames() - tap.availableFrames() < kBuffer) {  // pace: never overflow
        ++waits;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      tap.push(buffer, kBuffer);
    }
  });
  producer.join();
  ASSERT_EQ(writer.finish(), host::RecordingEnd::Whole);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ::testing::Test::RecordProperty("realtime_factor", std::to_string(static_cast<long long>(3600 / seconds)));
  ::testing::Test::RecordProperty("producer_waits", std::to_string(waits));

  EXPECT_EQ(tap.droppedFrames(), 0u);
  EXPECT_EQ(writer.framesWritten(), static_cast<uint64_t>(kFrames));
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(info.frames, kFrames);
  EXPECT_EQ(info.channels, 2);
  std::vector<int16_t> block(2 * 65536);
  long long n = 0, wrong = 0;
  for (sf_count_t got; (got = sf_readf_short(file, block.data(), 65536)) > 0;) {
    for (sf_count_t i = 0; i < got; ++i, ++n) {
      wrong += block[2 * i] != value(n, 0) || block[2 * i + 1] != value(n, 1);
    }
  }
  sf_close(file);
  fs::remove(path);
  EXPECT_EQ(n, kFrames);
  EXPECT_EQ(wrong, 0);
}

}  // namespace
