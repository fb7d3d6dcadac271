// The JNI bridge against a real JVM and the recording host class: arguments and order of every
// host method, strings and local references, host exceptions, unattached threads, and the
// exported callbacks called from Java.
#include <gtest/gtest.h>

#include <thread>

#include "Jvm.h"
#include "Platform/PFPageTransControl.h"
#include "Platform/RecordAudioManager.h"
#include "Platform/TipsController.h"
#include "Platform/android/JniHostBridge.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"

namespace {

using Calls = std::vector<std::u16string>;

std::u16string fromUtf8(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

class JniBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env = testJvm().env;
    HostBridge::setCurrent(&bridge);
    takeHostCalls();
    takeJvmOutput();
  }
  void TearDown() override {
    HostBridge::setCurrent(nullptr);
    EXPECT_EQ(takeJvmOutput(), "") << "the JVM complained (-Xcheck:jni)";
    EXPECT_FALSE(env->ExceptionCheck());
  }
  JNIEnv* env = nullptr;
  JniHostBridge bridge{testJvm().vm};
};

TEST_F(JniBridgeTest, EveryHostMethodArrivesWithItsArgumentsInOrder) {
  const std::string writable = engine::FileUtils::getInstance()->getWritablePath();
  TipsController::getInstance()->showNotificationTips("再次点击返回键退出");
  TipsController::getInstance()->showNotificationTips("");
  TipsController::getInstance()->showNotificationTips(nullptr);
  PFPageTransControl::sharedInstance()->transToVideo("");
  RecordAudioManager* recorder = RecordAudioManager::getInstance();
  recorder->prepareRecord();
  recorder->startRecord();
  recorder->stopRecord(true);
  EXPECT_TRUE(bridge.transToPFPublish(recorder->getRecordPath(), writable + "MyNotation20240102030405", 5000000059LL));
  EXPECT_TRUE(bridge.transToPFPublish("a", "b", -1));
  recorder->stopRecord(true);
  recorder->clearRecordFile();
  recorder->stopPlay();

  const Calls expected = {
      u"showToast(再次点击返回键退出)",
      u"showToast()",
      u"showToast()",
      u"transToVideo()",
      u"prepareRecord()",
      u"startRecord(" + fromUtf8(writable) + u"examRecordFile)",
      u"stopRecord()",
      u"transToPFPublish(" + fromUtf8(writable) + u"examRecordFile.wav, " + fromUtf8(writable) +
          u"MyNotation20240102030405, 5000000059)",
      u"transToPFPublish(a, b, -1)",
      u"stopRecord()",
      u"clearRecordFile()",
      u"stopPlayRecord()",
  };
  const Calls calls = takeHostCalls();
  ASSERT_EQ(calls.size(), expected.size());
  for (size_t i = 0; i < calls.size(); ++i)
    EXPECT_EQ(calls[i], expected[i]) << "call " << i << ": " << toUtf8(calls[i]);
}

TEST_F(JniBridgeTest, TextBeyondTheBmpArrivesIntactAndBadBytesBecomeReplacementCharacters) {
  EXPECT_TRUE(bridge.showToast("琴\xF0\x9F\x8E\xB5"));  // U+1F3B5, two UTF-16 units
  EXPECT_TRUE(
      bridge.showToast("a\xFF"
                       "b\xE7\x90"));  // a stray byte, a cut-off sequence
  EXPECT_TRUE(bridge.showToast(std::string("x\0y", 3)));
  EXPECT_EQ(takeHostCalls(), (Calls{u"showToast(琴\U0001F3B5)", u"showToast(a\uFFFDb\uFFFD\uFFFD)",
                                    std::u16string(u"showToast(x\0y)", 14)}));
}

TEST_F(JniBridgeTest, LocalReferencesAreReleasedAfterEveryCall) {
  // -Xcheck:jni warns when a frame holds more local references than it asked for.
  ASSERT_EQ(env->PushLocalFrame(16), 0);
  for (int i = 0; i < 100; ++i) {
    bridge.showToast("t");
    bridge.transToPFPublish("a", "s", i);
    bridge.transToVideo();
    bridge.startRecord("b");
    bridge.stopRecord();
  }
  EXPECT_EQ(takeJvmOutput().find("JNI local refs"), std::string::npos);
  // The same frame leaking on purpose shows that the check sees leaks.
  for (int i = 0; i < 100; ++i) env->NewStringUTF("leak");
  env->FindClass("java/lang/String");
  EXPECT_NE(takeJvmOutput().find("JNI local refs"), std::string::npos);
  env->PopLocalFrame(nullptr);
  takeHostCalls();
}

TEST_F(JniBridgeTest, AHostExceptionIsClearedAndLoggedAndTheNextCallWorks) {
  jclass host = env->FindClass("com/brightlark/jni/JniHelper");
  env->SetStaticBooleanField(host, env->GetStaticFieldID(host, "throwOnNextCall", "Z"), JNI_TRUE);
  env->DeleteLocalRef(host);
  std::vector<std::string> lines;
  engine::setLogSink([&](const std::string&, const std::string& line) { lines.push_back(line); }, false);
  EXPECT_TRUE(bridge.showToast("first")) << "the host has the method, even though it failed";
  EXPECT_FALSE(env->ExceptionCheck());
  EXPECT_TRUE(bridge.transToVideo());
  engine::setLogSink(nullptr);
  EXPECT_EQ(takeHostCalls(), (Calls{u"showToast(first)", u"transToVideo()"}));
  EXPECT_EQ(lines, std::vector<std::string>{"host method showToast threw"});
}

TEST_F(JniBridgeTest, AThreadTheJvmDoesNotKnowIsAttachedForTheCall) {
  bool answered = false;
  jint stateBefore = JNI_OK, stateAfter = JNI_EDETACHED;
  std::thread worker([&] {
    void* unused = nullptr;
    stateBefore = testJvm().vm->GetEnv(&unused, JNI_VERSION_1_6);
    answered = bridge.startRecord("/tmp/base") && bridge.stopRecord();
    stateAfter = testJvm().vm->GetEnv(&unused, JNI_VERSION_1_6);
  });
  worker.join();
  EXPECT_EQ(stateBefore, JNI_EDETACHED);
  EXPECT_TRUE(answered);
  EXPECT_EQ(stateAfter, JNI_OK);
  EXPECT_EQ(takeHostCalls(), (Calls{u"startRecord(/tmp/base)", u"stopRecord()"}));
}

// ---- callbacks, called from Java through NativeHelper's native methods ----

struct Posted {
  std::vector<std::string> entries;
  void observe(const char* name) {
    engine::NotificationCenter::getInstance()->addObserver(this, name, [this, name](engine::Ref* object) {
      std::string entry = name;
      if (auto* number = dynamic_cast<engine::IntegerRef*>(object)) entry += ":" + std::to_string(number->getValue());
      if (auto* text = dynamic_cast<engine::StringRef*>(object)) entry += ":" + text->getValue();
      entries.push_back(entry);
    });
  }
  ~Posted() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }
};

class JavaCallbackTest : public JniBridgeTest {
 protected:
  // Calls NativeHelper.<name> with `signature` and `args` from Java's side of the contract.
  void callFromJava(const char* name, const char* signature, const std::vector<jvalue>& args) {
    jclass helper = env->FindClass("com/brightlark/jni/NativeHelper");
    ASSERT_NE(helper, nullptr);
    jmethodID method = env->GetStaticMethodID(helper, name, signature);
    ASSERT_NE(method, nullptr) << name << signature;
    env->CallStaticVoidMethodA(helper, method, args.data());
    if (env->ExceptionCheck()) {
      env->ExceptionDescribe();
      FAIL() << name << " threw (is the native function exported?)";
    }
    env->DeleteLocalRef(helper);
  }
  jvalue text(const std::u16string& value) {
    jvalue v;
    v.l = env->NewString(reinterpret_cast<const jchar*>(value.data()), static_cast<jsize>(value.size()));
    return v;
  }
  static jvalue number(jint value) {
    jvalue v;
    v.i = value;
    return v;
  }
};

TEST_F(JavaCallbackTest, EachCallbackFromJavaPostsItsNotificationOrLogs) {
  struct Case {
    const char* name;
    const char* signature;
    std::vector<jvalue> args;
    std::vector<std::string> posted;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {"onUserLogin", "()V", {}, {"NOTI_CC_LOG_IN"}, {"登入"}},
      {"onUserLogout", "()V", {}, {"NOTI_CC_LOG_OUT"}, {"登出"}},
      {"onUnreadMsg", "(I)V", {number(-3)}, {"NOTI_CC_MSG:-3"}, {}},
      {"onResumeScene", "()V", {}, {"NOTI_CC_RESUME"}, {}},
      {"onUploadSuccess",
       "(Ljava/lang/String;)V",
       {text(u"{\"url\":\"曲\U0001F3B5\"}")},
       {"file_upload_success:{\"url\":\"曲\xF0\x9F\x8E\xB5\"}"},
       {}},
      {"onUploadSuccess", "(Ljava/lang/String;)V", {jvalue{}}, {"file_upload_success:"}, {}},
      {"onUploadFailed", "()V", {}, {"file_upload_failed"}, {}},
      {"onRecordPause", "()V", {}, {"onRecordPaused"}, {}},
      {"onRecordFailed", "()V", {}, {"onRecordFailed"}, {}},
      {"onPlayEnd", "()V", {}, {}, {"record delegate is null"}},
      {"onRequestSuccess",
       "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
       {number(4), text(u"body"), text(u"http://h/x"), jvalue{}, number(200)},
       {},
       {}},
      {"onRequestFailed",
       "(ILjava/lang/String;Ljava/lang/String;I)V",
       {number(4), text(u"http://h/x"), text(u"h"), number(500)},
       {},
       {}},
      {"onPhotoPicked", "(Ljava/lang/String;)V", {text(u"/sdcard/照片.jpg")}, {}, {"pathChar = /sdcard/照片.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Posted posted;
    for (const char* name : {"NOTI_CC_LOG_IN", "NOTI_CC_LOG_OUT", "NOTI_CC_MSG", "NOTI_CC_RESUME",
                             "file_upload_success", "file_upload_failed", "onRecordPaused", "onRecordFailed"}) {
      posted.observe(name);
    }
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string&, const std::string& line) { lines.push_back(line); }, false);
    callFromJava(c.name, c.signature, c.args);
    engine::AutoreleasePool::getInstance()->clear();  // as the frame after a callback does
    engine::setLogSink(nullptr);
    EXPECT_EQ(posted.entries, c.posted);
    EXPECT_EQ(lines, c.log);
  }
  EXPECT_TRUE(takeHostCalls().empty());
}

TEST_F(JavaCallbackTest, PlayEndFromJavaReachesTheListener) {
  struct Listener : RecordAudioManagerDelegate {
    int ended = 0;
    void recordDidSave() override {}
    void playDidEnd() override { ++ended; }
  } listener;
  RecordAudioManager::getInstance()->setDelegate(&listener);
  callFromJava("onPlayEnd", "()V", {});
  RecordAudioManager::getInstance()->setDelegate(nullptr);
  EXPECT_EQ(listener.ended, 1);
}

TEST_F(JavaCallbackTest, LoadingTheLibraryMakesTheJniBridgeTheHost) {
  callFromJava("onResumeScene", "()V", {});  // makes sure NativeHelper has loaded the library
  HostBridge::setCurrent(nullptr);
  EXPECT_EQ(JniHostBridge::loadedVm(), testJvm().vm);
  // JNI_OnLoad installed its bridge when the library was loaded; restore it to check it is one.
  JniHostBridge installedCheck(JniHostBridge::loadedVm());
  EXPECT_TRUE(installedCheck.transToVideo());
  EXPECT_EQ(takeHostCalls(), Calls{u"transToVideo()"});
}

}  // namespace
