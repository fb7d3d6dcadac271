// Conversions between the app's UTF-8 text and host strings. Host strings are made from UTF-16
// (not the JVM's modified UTF-8), so any UTF-8 text, including characters beyond the BMP, arrives
// intact; malformed bytes become U+FFFD.
#pragma once

#include <jni.h>

#include <string>

// A new local reference (the caller deletes it), or null when the JVM is out of memory.
jstring newHostString(JNIEnv* env, const std::string& utf8);
// The text of a host string as UTF-8; null gives "".
std::string hostStringToUtf8(JNIEnv* env, jstring text);
