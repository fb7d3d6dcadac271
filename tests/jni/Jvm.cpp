// Starts the test JVM through the invocation API and reads the recording host's calls back.
// Fails the test run (abort) when no JVM can be made: the tests cannot mean anything without it.
#include "Jvm.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "engine/FileUtils.h"

namespace {

std::mutex outputMutex;
std::string output;

jint JNICALL captureOutput(FILE*, const char* format, va_list args) {
  char buffer[2048];
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  std::lock_guard<std::mutex> lock(outputMutex);
  if (n > 0) output.append(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
  return n;
}

// The JVM's writable folder, removed with what the tests wrote in it when the process ends (the JVM
// lives as long as the process).
char gWritable[] = "/tmp/gz-jni-XXXXXX";

void removeWritable() {
  std::error_code ignored;
  std::filesystem::remove_all(gWritable, ignored);
}

TestJvm startJvm() {
  if (!::mkdtemp(gWritable) || !engine::FileUtils::getInstance()->setWritablePath(gWritable)) std::abort();
  std::atexit(removeWritable);

  std::string classPath = std::string("-Djava.class.path=") + GZ_TEST_CLASSPATH;
  std::string library = std::string("-Dgz.jni.library=") + GZ_JNI_LIBRARY;
  JavaVMOption options[] = {
      {const_cast<char*>(classPath.c_str()), nullptr},
      {const_cast<char*>(library.c_str()), nullptr},
      {const_cast<char*>("-Xcheck:jni"), nullptr},
      {const_cast<char*>("-Xrs"), nullptr},  // leave the process's signals alone
      {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&captureOutput)},
  };
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = sizeof options / sizeof options[0];
  args.options = options;
  args.ignoreUnrecognized = JNI_FALSE;
  TestJvm jvm;
  void* env = nullptr;
  if (JNI_CreateJavaVM(&jvm.vm, &env, &args) != JNI_OK) {
    std::fprintf(stderr, "cannot start the JVM\n");
    std::abort();
  }
  jvm.env = static_cast<JNIEnv*>(env);
  return jvm;
}

}  // namespace

TestJvm& testJvm() {
  static TestJvm jvm = startJvm();
  return jvm;
}

std::string takeJvmOutput() {
  std::lock_guard<std::mutex> lock(outputMutex);
  std::string out;
  out.swap(output);
  return out;
}

std::vector<std::u16string> takeHostCalls(jclass given) {
  JNIEnv* env = testJvm().env;
  std::vector<std::u16string> calls;
  jclass host = given ? given : env->FindClass("com/brightlark/jni/JniHelper");
  jmethodID take = host ? env->GetStaticMethodID(host, "takeCalls", "()[Ljava/lang/String;") : nullptr;
  if (!take) {
    env->ExceptionClear();
    return {u"(cannot read the host's calls)"};
  }
  auto array = static_cast<jobjectArray>(env->CallStaticObjectMethod(host, take));
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    return {u"(reading the host's calls threw)"};
  }
  for (jsize i = 0; array && i < env->GetArrayLength(array); ++i) {
    auto text = static_cast<jstring>(env->GetObjectArrayElement(array, i));
    const jchar* units = env->GetStringChars(text, nullptr);
    calls.emplace_back(reinterpret_cast<const char16_t*>(units), static_cast<size_t>(env->GetStringLength(text)));
    env->ReleaseStringChars(text, units);
    env->DeleteLocalRef(text);
  }
  if (array) env->DeleteLocalRef(array);
  if (!given) env->DeleteLocalRef(host);
  return calls;
}

std::string toUtf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size())
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
    } else if (cp < 0x10000) {
      out += {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
              static_cast<char>(0x80 | (cp & 0x3F))};
    } else {
      out += {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
              static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
    }
  }
  return out;
}
