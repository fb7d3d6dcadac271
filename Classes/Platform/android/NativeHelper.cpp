// The host's callbacks into the app: exported functions of the host class
// com.brightlark.jni.NativeHelper, each forwarding to HostCallbacks; and the library's JNI_OnLoad.
#include <jni.h>

#include "Platform/HostBridge.h"
#include "Platform/android/JniHostBridge.h"
#include "Platform/android/JniStrings.h"

// Makes the JNI bridge the app's host when the host loads this library, and keeps the host class
// found here, where FindClass still sees the class loader of the class that loaded the library.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  static JniHostBridge* bridge = new JniHostBridge(vm);  // lives for the process, like the JVM
  JniHostBridge::setLoadedVm(vm);
  void* env = nullptr;
  if (vm->GetEnv(&env, JNI_VERSION_1_6) == JNI_OK) JniHostBridge::cacheHostClass(static_cast<JNIEnv*>(env));
  HostBridge::setCurrent(bridge);
  return JNI_VERSION_1_6;
}

extern "C" {

JNIEXPORT void JNICALL Java_com_brightlark_jni_NativeHelper_onUserLogin(JNIEnv*, jclass) {
  HostCallbacks::onUserLogin();
}

JNIEXPORT void JNICALL Java_com_brightlark_jni_NativeHelper_onUserLogout(JNIEnv*, jclass) {
  HostCallbacks::onUserLogout();
}

JNIEXPORT void JNICALL Java_com_brightlark_jni_NativeHelper_onUnreadMsg(JNIEnv*, jclass, jint count) {
  HostCallbacks::onUnreadMsg(count);
}

JNIEXPORT void JNICALL Java_com_brightlark_jni_NativeHelper_onResumeScene(JNIEnv*, jclass) {
  HostCallbacks::onResumeScene();
}

JNIEXPORT void JNICALL Java_com_brightlark_jni_NativeHelper_onUploadSuccess(JNIEnv* env, jclass, jstring answer) {
  HostCallbacks::onUploadSuccess(hostStringToUtf8(env, answer));
}

JNIEXPORT void JNICALL Java_com_brightlark_jni_NativeHelper_onUploadFailed(JNIEnv*, jclass) {
  HostCallbacks::onUploadFailed();
}

JNIEXPORT void JNICALL Java_com_brightlark_jni_NativeHelper_onRecordPause(JNIEnv*, jclass) {
  HostCallbacks::onRecordPause();
}

JNIEXPORT void JNICALL Java_com_brightlark_jni_NativeHelper_onRecordFailed(JNIEnv*, jclass) {
  HostCallbacks::onRecordFailed();
}

JNIEXPORT void JNICALL Java_com_brightlark_jni_NativeHelper_onPlayEnd(JNIEnv*, jclass) { HostCallbacks::onPlayEnd(); }

JNIEXPORT void JNICALL Java_com_brightlark_jni_NativeHelper_onRequestSuccess(JNIEnv* env, jclass, jint requestId,
                                                                             jstring body, jstring url, jstring handle,
                                                                             jint extra) {
  HostCallbacks::onRequestSuccess(requestId, hostStringToUtf8(env, body), hostStringToUtf8(env, url),
                                  hostStringToUtf8(env, handle), extra);
}

JNIEXPORT void JNICALL Java_com_brightlark_jni_NativeHelper_onRequestFailed(JNIEnv* env, jclass, jint requestId,
                                                                            jstring url, jstring handle, jint extra) {
  HostCallbacks::onRequestFailed(requestId, hostStringToUtf8(env, url), hostStringToUtf8(env, handle), extra);
}

JNIEXPORT void JNICALL Java_com_brightlark_jni_NativeHelper_onPhotoPicked(JNIEnv* env, jclass, jstring path) {
  HostCallbacks::onPhotoPicked(hostStringToUtf8(env, path));
}

}  // extern "C"
