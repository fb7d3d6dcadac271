// A host bridge for tests that records every call as one line ("name(arg, ...)") and answers
// with a settable "has the method" flag; plus a log capture.
#pragma once

#include <string>
#include <vector>

#include "Platform/HostBridge.h"
#include "engine/Log.h"

class RecordingHost : public HostBridge {
 public:
  bool hasMethods = true;
  std::vector<std::string> calls;

  bool showToast(const std::string& text) override { return record("showToast(" + text + ")"); }
  bool transToPFPublish(const std::string& audio, const std::string& score, int64_t seconds) override {
    return record("transToPFPublish(" + audio + ", " + score + ", " + std::to_string(seconds) + ")");
  }
  bool transToVideo() override { return record("transToVideo()"); }
  bool prepareRecord() override { return record("prepareRecord()"); }
  bool startRecord(const std::string& base) override { return record("startRecord(" + base + ")"); }
  bool stopRecord() override { return record("stopRecord()"); }
  bool stopPlayRecord() override { return record("stopPlayRecord()"); }
  bool clearRecordFile() override { return record("clearRecordFile()"); }

 private:
  // A host without the method is never reached, so nothing is recorded then.
  bool record(const std::string& call) {
    if (hasMethods) calls.push_back(call);
    return hasMethods;
  }
};

// Collects log lines (text only) while alive.
class LogCapture {
 public:
  LogCapture() {
    engine::setLogSink([this](const std::string&, const std::string& line) { lines.push_back(line); }, false);
  }
  ~LogCapture() { engine::setLogSink(nullptr); }
  std::vector<std::string> lines;
};
