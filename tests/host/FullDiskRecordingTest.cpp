// A disk that fills up while the player records, through the running instrument and the local
// host: the recording stops at once, what was written is published as a playable file, and the
// notice says the disk is full and names the folder, also when the score cannot be saved either.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "GestureFixture.h"
#include "LocalHostBridge.h"
#include "LocalHostFixture.h"
#include "engine/MenuItem.h"
#include "engine/WriteFaults.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 48000;

class FullDiskRecordingTest : public GestureTest {
 protected:
  void SetUp() override {
    GestureTest::SetUp();
    audio()->useOfflineBackend(kRate);
    HostBridge::setCurrent(&host);
  }
  void TearDown() override {
    engine::clearWriteFaults();
    HostBridge::setCurrent(nullptr);
    audio()->shutdown();
    audio()->reset();
  }
  engine::MenuItemToggle* toggle() const {
    auto* menu = board()->getChildByTag(ZitherScene_iPhone::kSideMenuTag);
    return dynamic_cast<engine::MenuItemToggle*>(menu->getChildByTag(ZitherScene_iPhone::kRecordToggleTag));
  }
  // The mixer's output for `frames`, as the device would pull it, then time for the writer.
  void play(int frames) {
    std::vector<float> buffer(2 * 256);
    for (int done = 0; done < frames; done += 256) audio()->renderOffline(buffer.data(), 256);
  }
  template <typename Done>
  static bool waitFor(Done done) {
    for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
  }

  std::vector<std::string> toasts;
  host::LocalHostBridge host{[this](const std::string& text) { toasts.push_back(text); }};
};

TEST_F(FullDiskRecordingTest, TheRecordingStopsAtOnceAndWhatWasWrittenIsPublished) {
  struct Case {
    const char* what;
    bool scoreFails;
  };
  for (const Case c : {Case{"the score still fits", false}, Case{"the score cannot be saved either", true}}) {
    SCOPED_TRACE(c.what);
    toasts.clear();
    fs::remove_all(harness->writablePath() + "recordings");
    const std::string wav = harness->writablePath() + "examRecordFile.wav";
    toggle()->activate();
    ASSERT_TRUE(zither->isRecording);
    harness->tap(onRight(4).x, onRight(4).y);
    play(kRate / 2);
    ASSERT_TRUE(waitFor([&] { return fs::file_size(wav) >= 44u + 4u * kRate / 2; }));
    engine::injectWriteFault("examRecordFile.wav", engine::WriteFault::DiskFull);
    if (c.scoreFails) engine::injectWriteFault("MyNotation", engine::WriteFault::DiskFull);
    play(kRate / 4);
    ASSERT_TRUE(waitFor([&] { return host.mixRecorder().writeError() != 0; }));
    // A full disk still lets a file be renamed into the published folder.
    engine::injectWriteFault("examRecordFile.wav", engine::WriteFault::None);
    harness->advance(0.1f);
    EXPECT_TRUE(zither->isRecording) << "nothing stops before the host says so";

    host.pump();  // the program does this every 0.25 s
    EXPECT_FALSE(zither->isRecording);
    EXPECT_EQ(toggle()->getSelectedIndex(), 0u);
    EXPECT_TRUE(harness->logContains("recording finished by the host (its recording file cannot grow)"));
    engine::clearWriteFaults();

    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(harness->writablePath() + "recordings")) {
      folders.push_back(entry.path());
    }
    ASSERT_EQ(folders.size(), 1u);
    const Wav kept = readWav((folders[0] / "examRecordFile.wav").string());
    ASSERT_TRUE(kept.ok);
    EXPECT_GE(kept.info.frames, kRate / 2);
    EXPECT_LT(kept.info.frames, kRate / 2 + kRate / 4) << "nothing after the failed write";
    EXPECT_FALSE(fs::exists(wav));
    const std::string full = "磁盘已满（" + harness->writablePath() + "），录音已停止";
    const std::string published = full + "。录音已保存到 " + folders[0].string() + "/";
    if (c.scoreFails) {
      ASSERT_EQ(toasts.size(), 3u);
      EXPECT_EQ(toasts[0], full);
      EXPECT_EQ(toasts[1], "曲谱录制失败");
      EXPECT_EQ(toasts[2].rfind(published + "（缺少 MyNotation", 0), 0u) << toasts[2];
    } else {
      // The score fitted, so its transcription and MIDI file went along and the notice names them.
      ASSERT_EQ(toasts.size(), 2u);
      EXPECT_EQ(toasts[0], full);
      EXPECT_EQ(toasts[1].rfind(published + "，演奏谱 MyNotation", 0), 0u) << toasts[1];
      EXPECT_NE(toasts[1].find("-performance.mid"), std::string::npos) << toasts[1];
      EXPECT_EQ(fs::exists(folders[0] / "manifest.json"), true);
    }
  }
}

}  // namespace
