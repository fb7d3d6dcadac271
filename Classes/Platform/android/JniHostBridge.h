// The host bridge over JNI: each method is a static method of the host class
// "com/brightlark/jni/JniHelper", found once when the library loads, its methods on every call.
#pragma once

#include <jni.h>

#include <string>

#include "Platform/HostBridge.h"

class JniHostBridge : public HostBridge {
 public:
  static const char* const kHostClass;  // "com/brightlark/jni/JniHelper"

  // `vm` is borrowed and must outlive the bridge. Calls from threads the JVM does not know attach
  // them (and they are detached when the thread ends).
  explicit JniHostBridge(JavaVM* vm) : vm_(vm) {}

  bool showToast(const std::string& text) override;
  bool transToPFPublish(const std::string& audioPath, const std::string& scorePath, int64_t seconds) override;
  bool transToVideo() override;
  bool prepareRecord() override;
  bool startRecord(const std::string& basePath) override;
  bool stopRecord() override;
  bool stopPlayRecord() override;
  bool clearRecordFile() override;

  // The JVM that loaded the native library (set by JNI_OnLoad), or null.
  static JavaVM* loadedVm();
  static void setLoadedVm(JavaVM* vm);

  // JNI_OnLoad: finds the host class through the loading class's class loader and keeps it as a
  // global reference for the process. Threads attached from native code see only the system class
  // loader, which on Android does not know the app's classes. False (logged) when it is missing.
  static bool cacheHostClass(JNIEnv* env);
  // That global reference (owned here, never deleted), or null: calls then look the class up each time.
  static jclass cachedHostClass();

 private:
  JavaVM* vm_;
  bool callVoid(const char* name);
  bool callWithText(const char* name, const std::string& text);
};
