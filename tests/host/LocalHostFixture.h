// Shared by the local host suites: a host recording a given source (its microphone the desktop's)
// on a fresh writable directory, the toasts it showed and the onRecordFailed callbacks it posted;
// reading a WAV back.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LocalHostBridge.h"
#include "Platform/HostBridge.h"
#include "SdlCaptureDevice.h"
#include "engine/FileUtils.h"
#include "engine/NotificationCenter.h"
#include "engine/Ref.h"
#include "engine/testing/TempDir.h"

struct Wav {
  bool ok = false;
  SF_INFO info{};
  std::vector<int16_t> samples;  // interleaved
};

// Opened from a descriptor, as the host writes it: libsndfile refuses names of 1 KiB and more.
inline Wav readWav(const std::string& path) {
  Wav wav;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  SNDFILE* file = fd >= 0 ? sf_open_fd(fd, SFM_READ, &wav.info, SF_TRUE) : nullptr;
  if (!file) return wav;
  wav.samples.resize(static_cast<size_t>(wav.info.frames * wav.info.channels));
  wav.ok = sf_readf_short(file, wav.samples.data(), wav.info.frames) == wav.info.frames;
  sf_close(file);
  return wav;
}

// Every test gets a fresh writable directory: the same path each time, emptied.
class LocalHostFixture : public ::testing::Test {
 protected:
  explicit LocalHostFixture(host::RecordSource source)
      : host([this](const std::string& text) { toasts.push_back(text); }, source, host::TapWriter::Drain::OwnThread,
             std::make_unique<desktop::SdlCaptureDevice>()) {}
  static std::string writableDir() {
    static const engine::testing::TempDir dir("gz-local-host");  // removed at exit
    return dir.path();
  }
  void SetUp() override {
    std::filesystem::remove_all(writableDir());
    ASSERT_TRUE(engine::FileUtils::getInstance()->setWritablePath(writableDir()));
    writable = engine::FileUtils::getInstance()->getWritablePath();
    engine::NotificationCenter::getInstance()->addObserver(this, "onRecordFailed",
                                                           [this](engine::Ref*) { ++recordFailed; });
    HostBridge::setCurrent(&host);
  }
  void TearDown() override {
    engine::AutoreleasePool::getInstance()->clear();  // what hand-overs made (no frame loop drains it here)
    HostBridge::setCurrent(nullptr);
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
  }

  std::string writable;
  std::vector<std::string> toasts;
  int recordFailed = 0;
  host::LocalHostBridge host;
};
