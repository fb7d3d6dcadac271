// The host's callbacks: each posts its notification (with its object), the play-end callback
// reaches the record listener, and the ignored ones have no effect.
#include <gtest/gtest.h>

#include <functional>

#include "Platform/HostBridge.h"
#include "Platform/RecordAudioManager.h"
#include "RecordingHost.h"
#include "engine/NotificationCenter.h"

namespace {

using Lines = std::vector<std::string>;

const char* const kNames[] = {"NOTI_CC_LOG_IN",      "NOTI_CC_LOG_OUT",    "NOTI_CC_MSG",    "NOTI_CC_RESUME",
                              "file_upload_success", "file_upload_failed", "onRecordPaused", "onRecordFailed"};

// Records "name" or "name:value" for every notification above while alive.
class NotificationLog {
 public:
  NotificationLog() {
    for (const char* name : kNames) {
      engine::NotificationCenter::getInstance()->addObserver(this, name, [this, name](engine::Ref* object) {
        std::string entry = name;
        if (auto* number = dynamic_cast<engine::IntegerRef*>(object)) entry += ":" + std::to_string(number->getValue());
        if (auto* text = dynamic_cast<engine::StringRef*>(object)) entry += ":" + text->getValue();
        if (object && entry == name) entry += ":?";
        posted.push_back(entry);
      });
    }
  }
  ~NotificationLog() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }
  Lines posted;
};

TEST(HostCallbacks, EachPostsItsNotificationAndLogsWhatItShould) {
  struct Case {
    const char* what;
    std::function<void()> call;
    Lines posted;
    Lines log;
  };
  const Case cases[] = {
      {"login", [] { HostCallbacks::onUserLogin(); }, {"NOTI_CC_LOG_IN"}, {"登入"}},
      {"logout", [] { HostCallbacks::onUserLogout(); }, {"NOTI_CC_LOG_OUT"}, {"登出"}},
      {"unread", [] { HostCallbacks::onUnreadMsg(7); }, {"NOTI_CC_MSG:7"}, {}},
      {"unread zero", [] { HostCallbacks::onUnreadMsg(0); }, {"NOTI_CC_MSG:0"}, {}},
      {"resume", [] { HostCallbacks::onResumeScene(); }, {"NOTI_CC_RESUME"}, {}},
      {"upload ok", [] { HostCallbacks::onUploadSuccess("{\"id\":3}"); }, {"file_upload_success:{\"id\":3}"}, {}},
      {"upload ok, empty", [] { HostCallbacks::onUploadSuccess(""); }, {"file_upload_success:"}, {}},
      {"upload failed", [] { HostCallbacks::onUploadFailed(); }, {"file_upload_failed"}, {}},
      {"record pause", [] { HostCallbacks::onRecordPause(); }, {"onRecordPaused"}, {}},
      {"record failed", [] { HostCallbacks::onRecordFailed(); }, {"onRecordFailed"}, {}},
      {"request ok", [] { HostCallbacks::onRequestSuccess(1, "body", "http://x", "h", 2); }, {}, {}},
      {"request failed", [] { HostCallbacks::onRequestFailed(1, "http://x", "h", 2); }, {}, {}},
      {"photo", [] { HostCallbacks::onPhotoPicked("/sdcard/a b.jpg"); }, {}, {"pathChar = /sdcard/a b.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NotificationLog notifications;
    LogCapture log;
    c.call();
    engine::AutoreleasePool::getInstance()->clear();  // as the frame after a callback does
    EXPECT_EQ(notifications.posted, c.posted);
    EXPECT_EQ(log.lines, c.log);
  }
}

TEST(HostCallbacks, PlayEndReachesTheListenerOrOnlyLogs) {
  struct Listener : RecordAudioManagerDelegate {
    int saved = 0, ended = 0;
    void recordDidSave() override { ++saved; }
    void playDidEnd() override { ++ended; }
  } listener;
  RecordingHost host;
  HostBridge::setCurrent(&host);
  RecordAudioManager::getInstance()->setDelegate(&listener);
  {
    LogCapture log;
    HostCallbacks::onPlayEnd();
    EXPECT_EQ(log.lines, Lines{"record delegate is not null"});
    EXPECT_EQ(listener.ended, 1);
  }
  RecordAudioManager::getInstance()->setDelegate(nullptr);
  {
    LogCapture log;
    NotificationLog notifications;
    HostCallbacks::onPlayEnd();
    EXPECT_EQ(log.lines, Lines{"record delegate is null"});
    EXPECT_TRUE(notifications.posted.empty());
  }
  EXPECT_EQ(listener.ended, 1);
  EXPECT_EQ(listener.saved, 0);
  EXPECT_TRUE(host.calls.empty());
  HostBridge::setCurrent(nullptr);
}

TEST(HostBridge, HeadlessDefaultAnswersFalseEverywhere) {
  HostBridge::setCurrent(nullptr);
  HostBridge* none = HostBridge::getCurrent();
  ASSERT_NE(none, nullptr);
  EXPECT_FALSE(none->showToast("x"));
  EXPECT_FALSE(none->transToPFPublish("a", "b", 1));
  EXPECT_FALSE(none->transToVideo());
  EXPECT_FALSE(none->prepareRecord());
  EXPECT_FALSE(none->startRecord("b"));
  EXPECT_FALSE(none->stopRecord());
  EXPECT_FALSE(none->stopPlayRecord());
  EXPECT_FALSE(none->clearRecordFile());
}

}  // namespace
