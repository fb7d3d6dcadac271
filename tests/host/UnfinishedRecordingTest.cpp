// A recording the program could not stop (killed, power lost, a hung disk at quit): its WAV is a
// playable file while it is written, its sizes are mended and it is published at the next start,
// and the quitting program's last work has a time limit.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "LocalHostFixture.h"
#include "QuitDeadline.h"
#include "RecordingHost.h"
#include "TapWriter.h"
#include "WavFile.h"
#include "engine/AudioTap.h"
#include "recording/MusicScoreManager.h"
#include "recording/TakeJournal.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 48000;

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Pushes `frames` stereo frames of a ramp into the tap, as the mixer would, without overflowing it.
void feed(engine::AudioTap* tap, int frames) {
  std::vector<float> block(2 * 1024);
  for (int done = 0; done < frames;) {
    const int n = std::min(1024, frames - done);
    for (int i = 0; i < 2 * n; ++i) block[static_cast<size_t>(i)] = static_cast<float>((done + i / 2) % 200) / 400.0f;
    while (tap->capacityFrames() - tap->availableFrames() < static_cast<size_t>(n))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    tap->push(block.data(), static_cast<size_t>(n));
    done += n;
  }
}

// A PCM WAV as a killed writer leaves it: a header whose sizes say nothing was written (libsndfile
// writes it so at open), `frames` whole stereo frames and `tornBytes` of a frame cut short.
void writeKilledWav(const std::string& path, int frames, int tornBytes) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  sf_close(file);  // the header of an empty file
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << std::string(static_cast<size_t>(frames) * 4 + static_cast<size_t>(tornBytes), '\x11');
}

class UnfinishedRecordingTest : public LocalHostFixture {
 protected:
  UnfinishedRecordingTest() : LocalHostFixture(host::RecordSource::Mix) {}
};

// Reading the file while the writer still has it open sees what a killed program leaves behind.
TEST_F(UnfinishedRecordingTest, TheHeaderIsTrueUpToTheLastFewSecondsWhileTheWavIsWritten) {
  const std::string path = writable + "take.wav";
  engine::AudioTap tap(size_t{1} << 16);
  host::TapWriter writer;
  ASSERT_TRUE(writer.open(path, kRate, &tap));
  EXPECT_EQ(readWav(path).info.frames, 0);
  const int frames = 5 * kRate + 1000;
  feed(&tap, frames);
  while (writer.framesWritten() < static_cast<uint64_t>(frames))
    std::this_thread::sleep_for(std::chrono::milliseconds(2));

  const Wav running = readWav(path);
  ASSERT_TRUE(running.ok) << "a file read in the middle of the recording must open as a WAV";
  EXPECT_GE(running.info.frames, frames - host::TapWriter::kHeaderSeconds * kRate - 4096)
      << "the header counts all but the last few seconds";
  EXPECT_LE(running.info.frames, frames);
  EXPECT_EQ(running.info.samplerate, kRate);
  ASSERT_EQ(writer.finish(), host::RecordingEnd::Whole);
  EXPECT_EQ(readWav(path).info.frames, frames);
}

// The page's writer has no thread: drain() writes, with the header kept true as it goes, and
// finish() writes what the tap still holds.
TEST_F(UnfinishedRecordingTest, AWriterDrainedByItsCallerKeepsTheHeaderTrueAndFinishesWithEveryFrame) {
  const std::string path = writable + "take.wav";
  engine::AudioTap tap(size_t{1} << 16);
  host::TapWriter writer(host::TapWriter::Drain::Caller);
  ASSERT_TRUE(writer.open(path, kRate, &tap));
  int frames = 0;
  for (int k = 0; k < 5; ++k) {  // a second at a time, as the host's pump drains it
    feed(&tap, kRate);
    frames += kRate;
    EXPECT_EQ(writer.framesWritten(), static_cast<uint64_t>(frames - kRate)) << "written only by drain()";
    writer.drain();
    EXPECT_EQ(writer.framesWritten(), static_cast<uint64_t>(frames));
  }
  const Wav running = readWav(path);
  ASSERT_TRUE(running.ok);
  EXPECT_GE(running.info.frames, frames - host::TapWriter::kHeaderSeconds * kRate)
      << "the header counts all but the last few seconds";
  feed(&tap, 1000);
  ASSERT_EQ(writer.finish(), host::RecordingEnd::Whole);
  EXPECT_EQ(readWav(path).info.frames, frames + 1000);
}

TEST_F(UnfinishedRecordingTest, MendingTheSizesCoversEveryWholeFrameOrSaysWhyNot) {
  const std::string killed = writable + "killed.wav";
  writeKilledWav(killed, kRate + 7, 3);
  EXPECT_EQ(readWav(killed).info.frames, 0) << "what players see before the mending";
  host::WavSizes sizes;
  std::string error;
  ASSERT_TRUE(host::makeWavSizesTrue(killed, &sizes, &error)) << error;
  EXPECT_EQ(sizes.frames, kRate + 7);
  EXPECT_EQ(sizes.sampleRate, kRate);
  const Wav mended = readWav(killed);
  ASSERT_TRUE(mended.ok);
  EXPECT_EQ(mended.info.frames, kRate + 7);
  EXPECT_EQ(fs::file_size(killed) % 2, 0u) << "the torn frame is cut off";

  struct Case {
    const char* what;
    std::string content;  // empty: no file
    const char* error;
  };
  const Case cases[] = {
      {"no file", "", "No such file or directory"},
      {"text", "not a recording at all", "not a WAV file"},
      {"a header cut short", std::string("RIFF\0\0\0\0WAVEfmt ", 16), "no data chunk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = writable + "bad.wav";
    fs::remove(path);
    if (!c.content.empty()) std::ofstream(path, std::ios::binary) << c.content;
    EXPECT_FALSE(host::makeWavSizesTrue(path, &sizes, &error));
    EXPECT_EQ(error, c.error);
    if (!c.content.empty()) {
      EXPECT_EQ(readBytes(path), c.content) << "left as it was";
    }
  }
}

// A file past what a WAV's sizes can count (a sparse 5 GiB file here): the sizes count what they
// can and nothing is cut from the file.
TEST_F(UnfinishedRecordingTest, MendingAWavPastFourGibCountsWhatTheSizesCanAndCutsNothing) {
  const std::string path = writable + "long.wav";
  writeKilledWav(path, 0, 0);
  constexpr uint64_t kFiveGib = uint64_t{5} << 30;
  fs::resize_file(path, kFiveGib);
  host::WavSizes sizes;
  std::string error;
  ASSERT_TRUE(host::makeWavSizesTrue(path, &sizes, &error)) << error;
  EXPECT_EQ(sizes.frames, static_cast<int64_t>((uint64_t{UINT32_MAX} - 36) / 4));
  EXPECT_EQ(fs::file_size(path), kFiveGib);
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(info.frames, sizes.frames);
  sf_close(file);
  fs::remove(path);
}

TEST_F(UnfinishedRecordingTest, AtStartAnUnfinishedRecordingIsPublishedAndThePlayerToldWhere) {
  const std::string wav = writable + "examRecordFile.wav";
  host.keepUnfinishedRecording(wav);  // none there: nothing happens
  EXPECT_TRUE(toasts.empty());
  EXPECT_FALSE(fs::exists(writable + "recordings"));

  writeKilledWav(wav, 3 * kRate + 100, 1);
  LogCapture log;
  host.keepUnfinishedRecording(wav);
  EXPECT_FALSE(fs::exists(wav));
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(writable + "recordings")) folders.push_back(entry.path());
  ASSERT_EQ(folders.size(), 1u);
  const Wav kept = readWav((folders[0] / "examRecordFile.wav").string());
  ASSERT_TRUE(kept.ok);
  EXPECT_EQ(kept.info.frames, 3 * kRate + 100);
  const std::string manifest = readBytes((folders[0] / "manifest.json").string());
  EXPECT_NE(manifest.find("\"score\": null"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("\"duration\": 3"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("\"missing\": []"), std::string::npos) << manifest;
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0], host::LocalHostBridge::kUnfinishedKeptNotice + folders[0].string() + "/");
  bool logged = false;
  for (const std::string& line : log.lines)
    logged |= line == "an unfinished recording was kept: " + folders[0].string() + "/examRecordFile.wav";
  EXPECT_TRUE(logged);
}

// The program died while recording, without a word (SIGKILL, the X server gone): its take's
// journal holds the events up to the host's last pump, the last line perhaps cut in two, and a
// tremolo still sounding. The next start publishes the score, transcription and MIDI file with the
// sound; a recording the program did not outlive by half a second is dropped instead.
TEST_F(UnfinishedRecordingTest, AtStartTheTakesJournalGivesTheScoreTooAndARecordingUnderHalfASecondIsDropped) {
  struct Case {
    const char* what;
    int frames;     // of sound in the WAV; -1: a WAV of no bytes (killed before its header)
    bool withTake;  // plucks and a tremolo in the journal
    bool kept;
  };
  const Case cases[] = {
      {"killed after 3 s of playing", 3 * kRate, true, true},
      {"killed after 0.2 s", kRate / 5, false, false},
      {"killed before the header was written", -1, false, false},
      {"killed after 0.6 s, nothing played", kRate * 3 / 5, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(writable + "recordings");
    const std::string wav = writable + "examRecordFile.wav", journal = writable + "examRecordFile.take";
    if (c.frames < 0)
      std::ofstream(wav, std::ios::binary).flush();
    else
      writeKilledWav(wav, c.frames, 3);
    PerformanceTake take;
    MusicScoreManager::getInstance()->createScore(60, TIME_2_4);
    take.clear();
    take.biandiao = 2;
    ASSERT_TRUE(TakeJournal::getInstance()->open(journal));
    if (c.withTake) {
      take.add(TakeEvent::Pluck, 64, 4, 52);
      take.add(TakeEvent::TremoloStart, 300, 9, 64);
      take.add(TakeEvent::Pluck, 500, 12, 69);
      host.pump();                              // the events reach the file at the host's pump
      take.add(TakeEvent::Pluck, 700, 13, 71);  // after the last pump: lost with the program
    }
    TakeJournal::getInstance()->close();                               // as the kill leaves it: no end, no score
    if (c.withTake) std::ofstream(journal, std::ios::app) << "e 0 7";  // a line cut short

    toasts.clear();
    LogCapture log;
    host.keepUnfinishedRecording(wav);
    EXPECT_FALSE(fs::exists(wav));
    EXPECT_FALSE(fs::exists(journal));
    if (!c.kept) {
      EXPECT_FALSE(fs::exists(writable + "recordings")) << "nothing is published";
      EXPECT_TRUE(toasts.empty());
      bool said = false;
      for (const std::string& line : log.lines)
        said |= line.find("(shorter than 0.5 s) is dropped") != std::string::npos;
      EXPECT_TRUE(said);
      continue;
    }
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(writable + "recordings")) folders.push_back(entry.path());
    ASSERT_EQ(folders.size(), 1u);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], host::LocalHostBridge::kUnfinishedKeptNotice + folders[0].string() + "/");
    EXPECT_EQ(readWav((folders[0] / "examRecordFile.wav").string()).info.frames, c.frames);
    const std::string manifest = readBytes((folders[0] / "manifest.json").string());
    EXPECT_NE(manifest.find("\"missing\": []"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("\"duration\": " + std::to_string(c.frames / kRate)), std::string::npos) << manifest;
    std::string score, transcription, midi;
    for (const auto& entry : fs::directory_iterator(folders[0])) {
      const std::string name = entry.path().filename().string();
      if (name.size() > 24 && name.compare(name.size() - 23, 23, "-transcription.musicxml") == 0)
        transcription = readBytes(entry.path().string());
      else if (name.size() > 9 && name.compare(name.size() - 9, 9, ".musicxml") == 0)
        score = readBytes(entry.path().string());
      else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mid") == 0)
        midi = readBytes(entry.path().string());
    }
    ASSERT_FALSE(score.empty());
    ASSERT_FALSE(transcription.empty());
    ASSERT_EQ(midi.rfind("MThd", 0), 0u);
    // Two plucks and the tremolo, which the stop that never came would have ended at 3 s.
    size_t pitches = 0;
    for (size_t at = 0; (at = score.find("<pitch>", at)) != std::string::npos; ++at) ++pitches;
    EXPECT_EQ(pitches >= 3, c.withTake) << score;
    const std::string recovered =
        c.withTake ? "a recovered take of 3.0 s: 4 events, 3 notes" : "a recovered take of 0.6 s: 0 events, 0 notes";
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), recovered), log.lines.end()) << recovered;
  }
}

TEST(QuitDeadline, WorkThatEndsInTimeReturnsAndWorkThatHangsEndsTheProcessSayingSo) {
  bool ran = false, late = false;
  desktop::runBeforeDeadline(
      5.0, [&] { ran = true; }, [&] { late = true; });
  EXPECT_TRUE(ran);
  EXPECT_FALSE(late);

  EXPECT_EXIT(desktop::runBeforeDeadline(
                  0.2, [] { std::this_thread::sleep_for(std::chrono::seconds(30)); },
                  [] { std::fputs("kept in take.wav\n", stderr); }),
              ::testing::ExitedWithCode(1), "kept in take.wav");
}

}  // namespace
