// The toast, page-transition and recording facades against a recording host: what reaches the
// host, in which order, and the log lines, with and without the host's methods.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Platform/PFPageTransControl.h"
#include "Platform/RecordAudioManager.h"
#include "Platform/TipsController.h"
#include "RecordingHost.h"
#include "engine/FileUtils.h"
#include "engine/testing/TempDir.h"

namespace {

using Lines = std::vector<std::string>;

// Every test runs on a writable directory of its own making.
class WritableDirEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    ASSERT_TRUE(engine::FileUtils::getInstance()->setWritablePath(dir_.path()));
  }

 private:
  engine::testing::TempDir dir_{"gz-platform"};
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new WritableDirEnvironment);

class FacadeTest : public ::testing::Test {
 protected:
  void SetUp() override { HostBridge::setCurrent(&host); }
  void TearDown() override {
    RecordAudioManager::getInstance()->setDelegate(nullptr);
    HostBridge::setCurrent(nullptr);
  }
  std::string writable() const { return engine::FileUtils::getInstance()->getWritablePath(); }
  RecordingHost host;
};

struct CountingDelegate : RecordAudioManagerDelegate {
  int saved = 0, ended = 0;
  void recordDidSave() override { ++saved; }
  void playDidEnd() override { ++ended; }
};

TEST_F(FacadeTest, ToastLogsWhetherTheHostHasTheMethodTheTextAndTheEnd) {
  struct Case {
    bool hostHasIt;
    const char* text;
    Lines hostCalls;
    Lines log;
  };
  const Case cases[] = {
      {true, "再次点击返回键退出", {"showToast(再次点击返回键退出)"}, {"此函数存在", "再次点击返回键退出", "函数结束"}},
      {true, "", {"showToast()"}, {"此函数存在", "", "函数结束"}},
      {true, nullptr, {"showToast()"}, {"此函数存在", "", "函数结束"}},
      {false, "曲谱录制失败", {}, {"此函数不存在", "曲谱录制失败", "函数结束"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    host.hasMethods = c.hostHasIt;
    host.calls.clear();
    LogCapture log;
    TipsController::getInstance()->showNotificationTips(c.text);
    EXPECT_EQ(host.calls, c.hostCalls);
    EXPECT_EQ(log.lines, c.log);
  }
}

TEST_F(FacadeTest, VideoPageIsOpenedWithoutPassingTheText) {
  PFPageTransControl::sharedInstance()->transToVideo("");
  PFPageTransControl::sharedInstance()->transToVideo("ignored");
  PFPageTransControl::sharedInstance()->transToVideo(nullptr);
  EXPECT_EQ(host.calls, (Lines{"transToVideo()", "transToVideo()", "transToVideo()"}));

  host.hasMethods = false;
  LogCapture log;
  PFPageTransControl::sharedInstance()->transToVideo("");
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(FacadeTest, RecordingCallsReachTheHostInOrderWithTheBasePath) {
  CountingDelegate delegate;
  RecordAudioManager* manager = RecordAudioManager::getInstance();
  manager->setDelegate(&delegate);
  manager->prepareRecord();
  manager->startRecord();
  manager->stopRecord(true);
  manager->stopRecord(false);
  manager->clearRecordFile();
  manager->stopPlay();
  EXPECT_EQ(host.calls, (Lines{"prepareRecord()", "startRecord(" + writable() + "examRecordFile)", "stopRecord()",
                               "stopRecord()", "clearRecordFile()", "stopPlayRecord()"}));
  EXPECT_EQ(delegate.saved, 2) << "the flag is not passed on; each stop tells the listener";
  EXPECT_EQ(delegate.ended, 0);
}

TEST_F(FacadeTest, WithoutTheHostMethodsRecordingDoesNothingAndTellsNoListener) {
  host.hasMethods = false;
  CountingDelegate delegate;
  RecordAudioManager* manager = RecordAudioManager::getInstance();
  manager->setDelegate(&delegate);
  LogCapture log;
  manager->prepareRecord();
  manager->startRecord();
  manager->stopRecord(true);
  manager->clearRecordFile();
  manager->stopPlay();
  EXPECT_EQ(delegate.saved, 0);
  EXPECT_TRUE(log.lines.empty());
}

// The base follows the writable path as it is at each start (one process may move it, as the
// test suites do), always naming the file getRecordPath names.
TEST_F(FacadeTest, EachRecordingStartsInTheWritablePathOfItsTime) {
  const std::string first = writable();
  const engine::testing::TempDir other("gz-platform-other");
  RecordAudioManager* manager = RecordAudioManager::getInstance();
  manager->startRecord();
  ASSERT_TRUE(engine::FileUtils::getInstance()->setWritablePath(other.path()));
  manager->startRecord();
  const std::string second = writable();
  const std::string path = manager->getRecordPath();
  ASSERT_TRUE(engine::FileUtils::getInstance()->setWritablePath(first));
  EXPECT_NE(first, second);
  EXPECT_EQ(host.calls,
            (Lines{"startRecord(" + first + "examRecordFile)", "startRecord(" + second + "examRecordFile)"}));
  EXPECT_EQ(path, second + "examRecordFile.wav");
}

TEST_F(FacadeTest, RecordPathNeedsNoHostAndNoRecording) {
  EXPECT_EQ(RecordAudioManager::getInstance()->getRecordPath(), writable() + "examRecordFile.wav");
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(FacadeTest, SettingAndClearingTheListenerLogsEachTime) {
  CountingDelegate delegate;
  LogCapture log;
  RecordAudioManager::getInstance()->setDelegate(&delegate);
  RecordAudioManager::getInstance()->setDelegate(nullptr);
  RecordAudioManager::getInstance()->setDelegate(nullptr);
  EXPECT_EQ(log.lines,
            (Lines{"record delegate is set not null", "record delegate is set null", "record delegate is set null"}));
  EXPECT_EQ(RecordAudioManager::getInstance()->getDelegate(), nullptr);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(delegate.saved + delegate.ended, 0);
}

}  // namespace
