// Faults injected at each of the host's writes (the recording WAV by either writer, publishing and
// its manifest): each gives its message and loses nothing that was already stored.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LocalHostFixture.h"
#include "LocalPublisher.h"
#include "MicrophoneRecorder.h"
#include "RecordingHost.h"
#include "TapWriter.h"
#include "engine/AudioTap.h"
#include "engine/WriteFaults.h"

namespace fs = std::filesystem;

namespace {

struct Fault {
  engine::WriteFault kind;
  const char* words;  // strerror of the injected errno
};
const Fault kFaults[] = {{engine::WriteFault::Unwritable, "Permission denied"},
                         {engine::WriteFault::DiskFull, "No space left on device"}};

bool loggedWith(const LogCapture& log, const std::string& a, const std::string& b) {
  for (const std::string& line : log.lines) {
    if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) return true;
  }
  return false;
}

class WriteFaultsTest : public LocalHostFixture {
 protected:
  WriteFaultsTest() : LocalHostFixture(host::RecordSource::Mix) {}
  void TearDown() override {
    engine::clearWriteFaults();
    LocalHostFixture::TearDown();
  }
};

TEST_F(WriteFaultsTest, ARecordingWavThatCannotBeWrittenIsNamedAndLeavesNoFile) {
  for (const Fault& fault : kFaults) {
    SCOPED_TRACE(fault.words);
    const std::string mic = writable + "mic.wav", mix = writable + "mix.wav";
    engine::injectWriteFault(mic, fault.kind);
    engine::injectWriteFault(mix, fault.kind);
    LogCapture log;
    EXPECT_FALSE(host::writeWav16Mono(mic, std::vector<int16_t>(4800, 100), 48000));
    engine::AudioTap tap(4096);
    host::TapWriter writer;
    const bool opened = writer.open(mix, 48000, &tap);
    if (opened) {
      const std::vector<float> block(2 * 512, 0.25f);
      tap.push(block.data(), 512);
      EXPECT_EQ(writer.finish(), host::RecordingEnd::Failed) << "nothing reached the file";
    }
    EXPECT_EQ(opened, fault.kind == engine::WriteFault::DiskFull) << "an unwritable file is refused at open";
    EXPECT_TRUE(loggedWith(log, "cannot write the recording " + mic, fault.words));
    EXPECT_TRUE(loggedWith(log, "cannot write the recording " + mix, fault.words));
    EXPECT_FALSE(fs::exists(mic));
    EXPECT_FALSE(fs::exists(mix));
    engine::clearWriteFaults();
  }
}

// The files stay in the data folder, under names the next recording does not overwrite (the score
// with its extension), and the notice says why and where.
TEST_F(WriteFaultsTest, PublishingThatCannotWriteKeepsTheRecordingInTheDataFolder) {
  for (const Fault& fault : kFaults) {
    SCOPED_TRACE(fault.words);
    std::ofstream(writable + "take.wav") << "audio";
    std::ofstream(writable + "take") << "<score/>";
    engine::injectWriteFault("recordings/", fault.kind);
    LogCapture log;
    const host::PublishResult result =
        host::publishRecording(writable, writable + "take.wav", writable + "take", 5, {}, 1700000000);
    engine::clearWriteFaults();
    EXPECT_TRUE(result.moved.empty());
    EXPECT_TRUE(result.missing.empty());
    EXPECT_EQ(result.why, fault.words);
    ASSERT_EQ(result.kept.size(), 2u);
    const std::string audioKept = fs::path(result.kept[0]).filename().string();
    EXPECT_EQ(audioKept.rfind("take-", 0), 0u) << audioKept;
    EXPECT_EQ(fs::path(audioKept).extension(), ".wav");
    EXPECT_EQ(result.kept[1], writable + "take.musicxml");
    EXPECT_EQ(host::describePublish(result), "发布失败（" + std::string(fault.words) + "）：已保留在 " + writable +
                                                 "：" + audioKept + "、take.musicxml");
    EXPECT_TRUE(loggedWith(log, "publish: cannot move \"" + writable + "take.wav\"", fault.words));
    EXPECT_TRUE(loggedWith(log, "is kept as " + result.kept[0], "take.wav"));
    std::ifstream audio(result.kept[0]), score(result.kept[1]);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(audio), {}), "audio") << "the recording was lost";
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(score), {}), "<score/>") << "the score was lost";
    EXPECT_FALSE(fs::exists(writable + "take")) << "a score without its extension is left";
    EXPECT_FALSE(fs::exists(writable + "take.wav")) << "the next recording would overwrite it";
    for (const std::string& path : result.kept) fs::remove(path);
    fs::remove_all(writable + "recordings");
  }
  // Only the manifest fails: the files are published and the failure is named.
  std::ofstream(writable + "take.wav") << "audio";
  engine::injectWriteFault("manifest.json", engine::WriteFault::DiskFull);
  LogCapture log;
  const host::PublishResult result = host::publishRecording(writable, writable + "take.wav", "", 5, {}, 1700000000);
  EXPECT_EQ(result.moved, std::vector<std::string>{"take.wav"});
  EXPECT_TRUE(loggedWith(log, "manifest.json", "No space left on device"));
  EXPECT_FALSE(fs::exists(result.folder + "manifest.json")) << "a partial manifest is left";
}

}  // namespace
