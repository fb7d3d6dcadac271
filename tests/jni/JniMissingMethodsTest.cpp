// The JNI bridge against a host class that lacks every method (some names exist with other
// signatures): each call is a logged no-op that answers false and leaves no Java exception.
#include <gtest/gtest.h>

#include <functional>

#include "Jvm.h"
#include "Platform/RecordAudioManager.h"
#include "Platform/TipsController.h"
#include "Platform/android/JniHostBridge.h"
#include "engine/Log.h"

namespace {

struct LogLines {
  std::vector<std::string> lines;
  LogLines() {
    engine::setLogSink([this](const std::string&, const std::string& line) { lines.push_back(line); }, false);
  }
  ~LogLines() { engine::setLogSink(nullptr); }
};

TEST(JniMissingMethods, EveryCallIsALoggedNoOpAnsweringFalse) {
  JNIEnv* env = testJvm().env;
  JniHostBridge bridge(testJvm().vm);
  takeJvmOutput();
  struct Case {
    std::function<bool()> call;
    const char* logLine;
  };
  const Case cases[] = {
      {[&] { return bridge.showToast("x"); }, "host method showToast(Ljava/lang/String;)V not found"},
      {[&] { return bridge.transToPFPublish("a", "s", 5); },
       "host method transToPFPublish(Ljava/lang/String;Ljava/lang/String;J)V not found"},
      {[&] { return bridge.transToVideo(); }, "host method transToVideo()V not found"},
      {[&] { return bridge.prepareRecord(); }, "host method prepareRecord()V not found"},
      {[&] { return bridge.startRecord("b"); }, "host method startRecord(Ljava/lang/String;)V not found"},
      {[&] { return bridge.stopRecord(); }, "host method stopRecord()V not found"},
      {[&] { return bridge.stopPlayRecord(); }, "host method stopPlayRecord()V not found"},
      {[&] { return bridge.clearRecordFile(); }, "host method clearRecordFile()V not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logLine);
    LogLines log;
    EXPECT_FALSE(c.call());
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(log.lines, std::vector<std::string>{c.logLine});
  }
  EXPECT_TRUE(takeHostCalls().empty()) << "a method of another signature was called";
  EXPECT_EQ(takeJvmOutput(), "");
}

TEST(JniMissingMethods, FacadesCarryOnWithoutEffect) {
  JniHostBridge bridge(testJvm().vm);
  HostBridge::setCurrent(&bridge);
  struct Listener : RecordAudioManagerDelegate {
    int saved = 0;
    void recordDidSave() override { ++saved; }
    void playDidEnd() override {}
  } listener;
  RecordAudioManager::getInstance()->setDelegate(&listener);
  std::vector<std::string> lines;
  {
    LogLines log;
    TipsController::getInstance()->showNotificationTips("曲谱录制失败");
    RecordAudioManager::getInstance()->stopRecord(true);
    lines = log.lines;
  }
  HostBridge::setCurrent(nullptr);
  RecordAudioManager::getInstance()->setDelegate(nullptr);
  EXPECT_EQ(listener.saved, 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"host method showToast(Ljava/lang/String;)V not found", "此函数不存在",
                                             "曲谱录制失败", "函数结束", "host method stopRecord()V not found"}));
  EXPECT_TRUE(takeHostCalls().empty());
}

}  // namespace
