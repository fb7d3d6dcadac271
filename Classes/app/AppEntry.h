// The native entry point the host's engine glue calls once when it loads the native library.
// The desktop program calls it with nullptr (no JVM, so no host environment).
#pragma once

// `hostEnv`: the host's native-interface environment (a JNIEnv* on Android), or null. Not kept.
// Logs one line (tag "main") and creates the application delegate, which lives until the process
// ends. A second call logs and keeps the first delegate.
void zither_app_init(void* hostEnv);
