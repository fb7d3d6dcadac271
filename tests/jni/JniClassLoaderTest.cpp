// The host classes loaded by an application class loader, as on Android: the system class loader
// does not know them, so only the class that JNI_OnLoad kept lets native threads reach the host.
#include <gtest/gtest.h>

#include <thread>

#include "Jvm.h"
#include "Platform/android/JniHostBridge.h"
#include "engine/Log.h"

namespace {

// new URLClassLoader(new URL[] {new File(dir).toURI().toURL()}), a local reference.
jobject classLoaderFor(JNIEnv* env, const char* dir) {
  if (env->PushLocalFrame(16) != JNI_OK) return nullptr;
  jclass fileClass = env->FindClass("java/io/File");
  jobject file =
      env->NewObject(fileClass, env->GetMethodID(fileClass, "<init>", "(Ljava/lang/String;)V"), env->NewStringUTF(dir));
  jobject uri = env->CallObjectMethod(file, env->GetMethodID(fileClass, "toURI", "()Ljava/net/URI;"));
  if (env->ExceptionCheck()) return env->PopLocalFrame(nullptr);
  jclass uriClass = env->FindClass("java/net/URI");
  jobject url = env->CallObjectMethod(uri, env->GetMethodID(uriClass, "toURL", "()Ljava/net/URL;"));
  if (env->ExceptionCheck()) return env->PopLocalFrame(nullptr);
  jclass urlClass = env->FindClass("java/net/URL");
  jobjectArray urls = env->NewObjectArray(1, urlClass, url);
  jclass loaderClass = env->FindClass("java/net/URLClassLoader");
  jobject loader = env->NewObject(loaderClass, env->GetMethodID(loaderClass, "<init>", "([Ljava/net/URL;)V"), urls);
  return env->PopLocalFrame(loader);
}

// Class.forName(name, true, loader): initialising NativeHelper loads the library (JNI_OnLoad).
bool initialiseThrough(JNIEnv* env, jobject loader, const char* name) {
  if (env->PushLocalFrame(8) != JNI_OK) return false;
  jclass classClass = env->FindClass("java/lang/Class");
  jmethodID forName =
      env->GetStaticMethodID(classClass, "forName", "(Ljava/lang/String;ZLjava/lang/ClassLoader;)Ljava/lang/Class;");
  jobject loaded = env->CallStaticObjectMethod(classClass, forName, env->NewStringUTF(name), JNI_TRUE, loader);
  const bool threw = env->ExceptionCheck();
  if (threw) env->ExceptionDescribe();
  const bool ok = !threw && loaded != nullptr;
  env->PopLocalFrame(nullptr);
  return ok;
}

TEST(JniClassLoader, ANativeThreadReachesTheHostThroughTheClassKeptAtLoad) {
  JNIEnv* env = testJvm().env;
  ASSERT_EQ(env->FindClass(JniHostBridge::kHostClass), nullptr) << "the host classes must not be on the class path";
  env->ExceptionClear();

  jobject loader = classLoaderFor(env, GZ_HOST_CLASSES);
  ASSERT_NE(loader, nullptr);
  ASSERT_TRUE(initialiseThrough(env, loader, "com.brightlark.jni.NativeHelper"));
  jclass host = JniHostBridge::cachedHostClass();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(env->GetObjectRefType(host), JNIGlobalRefType);

  // A thread the JVM does not know, attached by the bridge: its FindClass sees the system loader only.
  JniHostBridge bridge(testJvm().vm);
  std::vector<std::string> lines;
  bool answered = false;
  engine::setLogSink([&](const std::string&, const std::string& line) { lines.push_back(line); }, false);
  std::thread worker([&] { answered = bridge.showToast("从原生线程") && bridge.transToVideo(); });
  worker.join();
  engine::setLogSink(nullptr);
  EXPECT_TRUE(answered);
  EXPECT_EQ(lines, std::vector<std::string>{});
  EXPECT_EQ(takeHostCalls(host), (std::vector<std::u16string>{u"showToast(从原生线程)", u"transToVideo()"}));
  EXPECT_EQ(takeJvmOutput(), "") << "the JVM complained (-Xcheck:jni)";
}

}  // namespace
