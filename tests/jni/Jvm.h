// One real JVM per test process (the invocation API allows only one), started with -Xcheck:jni
// and the host classes of GZ_TEST_CLASSPATH; its own messages are captured for the tests to read.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

struct TestJvm {
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;  // of the main thread, which made the JVM
};

// Starts the JVM on first use (and sets the engine's writable path to a fresh directory first).
TestJvm& testJvm();
// Everything the JVM printed since the last call (warnings of -Xcheck:jni among it).
std::string takeJvmOutput();
// JniHelper.takeCalls(), read as UTF-16 so that the test does not depend on the bridge's own
// conversions; on `host` when given (borrowed), else on the class the system class loader finds.
std::vector<std::u16string> takeHostCalls(jclass host = nullptr);
// UTF-16 to UTF-8 for readable failure messages.
std::string toUtf8(const std::u16string& text);
