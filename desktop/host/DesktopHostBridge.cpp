// The desktop host's methods: each one answers true (the desktop host has them all) and reports
// failures to the user by toast or to the app by onRecordFailed, always with a log line.
#include "DesktopHostBridge.h"

#include <cstdio>
#include <ctime>

#include "WritablePath.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace desktop {
namespace {
const char* const kTag = "DesktopHost";
}

const char* const DesktopHostBridge::kVideoNotice = "桌面版暂不提供视频课程";
const char* const DesktopHostBridge::kNoMicrophoneNotice = "未找到麦克风，本次录音没有声音";
const char* const DesktopHostBridge::kNotSavedNotice = "录音文件无法保存";
const char* const DesktopHostBridge::kNoSoundNotice = "没有声音输出设备，本次录音没有声音";

DesktopHostBridge::DesktopHostBridge(ToastFunction toast, RecordSource source)
    : toast_(std::move(toast)), source_(source) {}

bool DesktopHostBridge::showToast(const std::string& text) {
  if (toast_) toast_(text);
  return true;
}

bool DesktopHostBridge::transToPFPublish(const std::string& audioPath, const std::string& scorePath,
                                         int64_t seconds) {
  const PublishInfo info = publishInfo_ ? publishInfo_() : PublishInfo{};
  const PublishResult result = publishRecording(engine::FileUtils::getInstance()->getWritablePath(), audioPath,
                                                scorePath, seconds, info, std::time(nullptr));
  showToast(describePublish(result));
  return true;
}

bool DesktopHostBridge::transToVideo() { return showToast(kVideoNotice); }

bool DesktopHostBridge::prepareRecord() {
  recorder_.discard();
  mix_.discard();
  return true;
}

bool DesktopHostBridge::startRecord(const std::string& basePath) {
  const std::string base = pathInsideRoot(engine::FileUtils::getInstance()->getWritablePath(), basePath);
  if (base.empty()) {
    engine::logWarning(kTag, "record base \"%s\" is not inside the writable directory; not recording", basePath.c_str());
    recorder_.discard();
    mix_.discard();
    lastWavPath_.clear();
    HostCallbacks::onRecordFailed();
    return true;
  }
  lastWavPath_ = base + ".wav";
  if (source_ == RecordSource::Mix) {
    const MixRecorder::Start started = mix_.start(lastWavPath_);
    if (started != MixRecorder::Start::Recording) {
      showToast(started == MixRecorder::Start::Silent ? kNoSoundNotice : kNotSavedNotice);
      HostCallbacks::onRecordFailed();
    }
  } else if (!recorder_.start(lastWavPath_)) {
    showToast(kNoMicrophoneNotice);
    HostCallbacks::onRecordFailed();
  }
  return true;
}

bool DesktopHostBridge::stopRecord() {
  const bool mix = source_ == RecordSource::Mix;
  if (!(mix ? mix_.isStarted() : recorder_.isStarted())) {
    engine::logWarning(kTag, "stopRecord without a recording");
    return true;
  }
  if (!(mix ? mix_.stop() : recorder_.stop())) {
    showToast(kNotSavedNotice);
    HostCallbacks::onRecordFailed();
  }
  return true;
}

bool DesktopHostBridge::stopPlayRecord() { return true; }

bool DesktopHostBridge::clearRecordFile() {
  recorder_.discard();
  mix_.discard();
  if (!lastWavPath_.empty() && std::remove(lastWavPath_.c_str()) == 0) {
    engine::log(kTag, "deleted the recording %s", lastWavPath_.c_str());
  }
  return true;
}

std::string DesktopHostBridge::recordingsFolder() const {
  return recordingsFolderOf(engine::FileUtils::getInstance()->getWritablePath());
}

}  // namespace desktop
