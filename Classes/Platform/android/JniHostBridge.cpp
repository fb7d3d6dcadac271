// Looks up and calls the host's static methods on the cached host class (or one looked up per call):
// a failed look-up clears the Java exception, logs and answers false; host strings are local
// references deleted right after the call.
#include "Platform/android/JniHostBridge.h"

#include "Platform/android/JniStrings.h"
#include "engine/Log.h"

namespace {

const char* const kTag = "JniHostBridge";
JavaVM* gLoadedVm = nullptr;
jclass gHostClass = nullptr;  // global reference from JNI_OnLoad, kept for the process

// Detaches, when its thread ends, a thread that a host call attached.
struct AttachedThread {
  JavaVM* vm = nullptr;
  ~AttachedThread() {
    if (vm) vm->DetachCurrentThread();
  }
};
thread_local AttachedThread attachedThread;

JNIEnv* envForThisThread(JavaVM* vm) {
  if (!vm) return nullptr;
  void* env = nullptr;
  const jint state = vm->GetEnv(&env, JNI_VERSION_1_6);
  if (state == JNI_OK) return static_cast<JNIEnv*>(env);
  if (state != JNI_EDETACHED) return nullptr;
  if (vm->AttachCurrentThread(&env, nullptr) != JNI_OK) return nullptr;
  attachedThread.vm = vm;
  return static_cast<JNIEnv*>(env);
}

// The host class and a static method of it; both null when either is missing.
struct HostMethod {
  JNIEnv* env = nullptr;
  jclass hostClass = nullptr;  // the cached global reference, or a local one owned here
  bool localClass = false;
  jmethodID method = nullptr;
  ~HostMethod() {
    if (env && hostClass && localClass) env->DeleteLocalRef(hostClass);
  }
  explicit operator bool() const { return method != nullptr; }
};

bool findHostMethod(JavaVM* vm, const char* name, const char* signature, HostMethod* out) {
  out->env = envForThisThread(vm);
  JNIEnv* env = out->env;
  if (!env) {
    engine::logWarning(kTag, "no JVM environment for host method %s", name);
    return false;
  }
  out->hostClass = gHostClass;
  if (!out->hostClass) {
    out->hostClass = env->FindClass(JniHostBridge::kHostClass);
    out->localClass = true;
  }
  if (!out->hostClass) {
    env->ExceptionClear();
    engine::logWarning(kTag, "host class %s not found", JniHostBridge::kHostClass);
    return false;
  }
  out->method = env->GetStaticMethodID(out->hostClass, name, signature);
  if (!out->method) {
    env->ExceptionClear();
    engine::logWarning(kTag, "host method %s%s not found", name, signature);
    return false;
  }
  return true;
}

// A Java exception thrown by the host method is logged and cleared; the host had the method.
void clearHostException(JNIEnv* env, const char* name) {
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    engine::logWarning(kTag, "host method %s threw", name);
  }
}

}  // namespace

const char* const JniHostBridge::kHostClass = "com/brightlark/jni/JniHelper";

JavaVM* JniHostBridge::loadedVm() { return gLoadedVm; }
void JniHostBridge::setLoadedVm(JavaVM* vm) { gLoadedVm = vm; }

bool JniHostBridge::cacheHostClass(JNIEnv* env) {
  if (gHostClass) return true;
  jclass local = env->FindClass(kHostClass);
  if (!local) {
    env->ExceptionClear();
    engine::log(kTag, "host class %s not found when the library loaded", kHostClass);
    return false;
  }
  gHostClass = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  return gHostClass != nullptr;
}

jclass JniHostBridge::cachedHostClass() { return gHostClass; }

bool JniHostBridge::callVoid(const char* name) {
  HostMethod m;
  if (!findHostMethod(vm_, name, "()V", &m)) return false;
  m.env->CallStaticVoidMethod(m.hostClass, m.method);
  clearHostException(m.env, name);
  return true;
}

bool JniHostBridge::callWithText(const char* name, const std::string& text) {
  HostMethod m;
  if (!findHostMethod(vm_, name, "(Ljava/lang/String;)V", &m)) return false;
  jstring hostText = newHostString(m.env, text);
  if (!hostText) {
    clearHostException(m.env, name);
    engine::logError(kTag, "no memory for the text of host method %s", name);
    return true;
  }
  m.env->CallStaticVoidMethod(m.hostClass, m.method, hostText);
  clearHostException(m.env, name);
  m.env->DeleteLocalRef(hostText);
  return true;
}

bool JniHostBridge::showToast(const std::string& text) { return callWithText("showToast", text); }

bool JniHostBridge::transToPFPublish(const std::string& audioPath, const std::string& scorePath, int64_t seconds) {
  HostMethod m;
  if (!findHostMethod(vm_, "transToPFPublish", "(Ljava/lang/String;Ljava/lang/String;J)V", &m)) return false;
  jstring audio = newHostString(m.env, audioPath);
  jstring score = audio ? newHostString(m.env, scorePath) : nullptr;
  if (audio && score) {
    m.env->CallStaticVoidMethod(m.hostClass, m.method, audio, score, static_cast<jlong>(seconds));
  } else {
    engine::logError(kTag, "no memory for the paths of host method transToPFPublish");
  }
  clearHostException(m.env, "transToPFPublish");
  if (score) m.env->DeleteLocalRef(score);
  if (audio) m.env->DeleteLocalRef(audio);
  return true;
}

bool JniHostBridge::transToVideo() { return callVoid("transToVideo"); }
bool JniHostBridge::prepareRecord() { return callVoid("prepareRecord"); }
bool JniHostBridge::startRecord(const std::string& basePath) { return callWithText("startRecord", basePath); }
bool JniHostBridge::stopRecord() { return callVoid("stopRecord"); }
bool JniHostBridge::stopPlayRecord() { return callVoid("stopPlayRecord"); }
bool JniHostBridge::clearRecordFile() { return callVoid("clearRecordFile"); }
