// Fuzzes the settings reader on any file content: it is read or set aside as corrupt, and what was
// read survives a flush and a fresh read unchanged.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "engine/testing/TempDir.h"

namespace {
const char* const kKeys[] = {"icon_new", "isDatabaseCopied", "key", "timbre", "skin", "count", "name"};

// Every key as the settings read it: a value that does not survive its own write shows here.
std::string snapshot(engine::UserDefault* settings) {
  std::string values;
  for (const char* key : kKeys) {
    values += std::to_string(settings->getBoolForKey(key, true)) + std::to_string(settings->getIntegerForKey(key, -7)) +
              settings->getStringForKey(key, "-") + "|";
  }
  return values;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const engine::testing::TempDir dir("gz-fuzz-settings");  // removed when the run ends
  engine::FileUtils::getInstance()->setWritablePath(dir.path());
  engine::setLogSink([](const std::string&, const std::string&) {}, false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::UserDefault* settings = engine::UserDefault::getInstance();
  std::ofstream(settings->getFilePath(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  settings->reset();
  const std::string before = snapshot(settings);
  if (!settings->flush()) std::abort();
  settings->reset();
  const std::string after = snapshot(settings);
  if (before != after) {  // a value read did not survive its own write
    std::fprintf(stderr, "read:    %s\nre-read: %s\n", before.c_str(), after.c_str());
    std::abort();
  }
  return 0;
}
