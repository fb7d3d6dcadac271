// Fuzzes the settings reader on any file content: it is read or set aside as corrupt, and what was
// read survives a flush and a fresh read unchanged.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

namespace {
const char* const kKeys[] = {"icon_new", "isDatabaseCopied", "key", "timbre", "skin", "count", "name"};
std::string gDir;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/gz-fuzz-settings-XXXXXX";
  gDir = ::mkdtemp(pattern);
  engine::FileUtils::getInstance()->setWritablePath(gDir);
  engine::setLogSink([](const std::string&, const std::string&) {}, false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::UserDefault* settings = engine::UserDefault::getInstance();
  std::ofstream(settings->getFilePath(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  settings->reset();
  std::string before;
  for (const char* key : kKeys) {
    before += std::to_string(settings->getBoolForKey(key, true)) + std::to_string(settings->getIntegerForKey(key, -7)) +
              settings->getStringForKey(key, "-") + "|";
  }
  if (!settings->flush()) std::abort();
  settings->reset();
  std::string after;
  for (const char* key : kKeys) {
    after += std::to_string(settings->getBoolForKey(key, true)) + std::to_string(settings->getIntegerForKey(key, -7)) +
             settings->getStringForKey(key, "-") + "|";
  }
  if (before != after) {  // a value read did not survive its own write
    std::fprintf(stderr, "read:    %s\nre-read: %s\n", before.c_str(), after.c_str());
    std::abort();
  }
  return 0;
}
