// The desktop host's methods: each one answers true (the desktop host has them all) and reports
// failures to the user by toast or to the app by onRecordFailed, always with a log line; a recording
// whose file cannot grow (a full disk) is stopped by asking the app (onRecordHalted).
#include "DesktopHostBridge.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "WavFile.h"
#include "WritablePath.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace desktop {
namespace {
const char* const kTag = "DesktopHost";

bool isDiskFull(int error) { return error == ENOSPC || error == EDQUOT; }

// What stands at `path` (links followed) when it is there but is no regular file: its kind in the
// player's words and the log's; both empty otherwise. Opening a FIFO waits for its other end, so
// the recorder must never open one.
struct NotRegular {
  std::string words;  // "命名管道"
  const char* logWords = "";
};
NotRegular notRegularFileAt(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_type type = std::filesystem::status(path, error).type();
  if (error) return {};  // absent, or unreachable: opening it fails on its own, without waiting
  switch (type) {
    case std::filesystem::file_type::regular:
    case std::filesystem::file_type::not_found:
      return {};
    case std::filesystem::file_type::fifo:
      return {"命名管道", "a FIFO"};
    case std::filesystem::file_type::socket:
      return {"套接字", "a socket"};
    case std::filesystem::file_type::directory:
      return {"文件夹", "a folder"};
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character:
      return {"设备文件", "a device"};
    default:
      return {"特殊文件", "a special file"};
  }
}
}  // namespace

std::string writeFailureWords(int error, const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  if (isDiskFull(error)) return "磁盘已满（" + folder + "）";
  return "无法写入 " + folder + "（" + std::strerror(error) + "）";
}

const char* const DesktopHostBridge::kVideoNotice = "桌面版暂不提供视频课程";
const char* const DesktopHostBridge::kNoMicrophoneNotice = "未找到麦克风，本次录音没有声音";
const char* const DesktopHostBridge::kNotSavedNotice = "录音文件无法保存";
const char* const DesktopHostBridge::kNoSoundNotice = "没有声音输出设备，本次录音没有声音";
const char* const DesktopHostBridge::kUnfinishedKeptNotice = "上次未完成的录音已保存到 ";

DesktopHostBridge::DesktopHostBridge(ToastFunction toast, RecordSource source, TapWriter::Drain mixDrain)
    : toast_(std::move(toast)),
      source_(source),
      recording_(source),
      mix_(engine::AudioEngine::getInstance(), mixDrain) {}

void DesktopHostBridge::setRecordSource(RecordSource source) {
  if (source == source_) return;
  source_ = source;
  engine::log(kTag, "the next recording takes %s", source == RecordSource::Mix ? "the mix" : "the microphone");
}

bool DesktopHostBridge::showToast(const std::string& text) {
  if (toast_) toast_(text);
  return true;
}

bool DesktopHostBridge::transToPFPublish(const std::string& audioPath, const std::string& scorePath, int64_t seconds) {
  const PublishInfo info = publishInfo_ ? publishInfo_() : PublishInfo{};
  const PublishResult result = publishRecording(engine::FileUtils::getInstance()->getWritablePath(), audioPath,
                                                scorePath, seconds, info, std::time(nullptr));
  // A recording the disk cut short says so first, in the same notice (a toast replaces the last).
  showToast((cutShortNotice_.empty() ? "" : cutShortNotice_ + "。") + describePublish(result));
  cutShortNotice_.clear();
  if (published_ && !result.folder.empty()) published_(result.folder);
  return true;
}

void DesktopHostBridge::pump() {
  recorder_.pump();
  mix_.pump();
  const bool mix = recording_ == RecordSource::Mix;
  const int error =
      mix ? (mix_.isStarted() ? mix_.writeError() : 0) : (recorder_.isStarted() ? recorder_.writeError() : 0);
  if (error == 0 || haltPosted_) return;
  haltPosted_ = true;
  engine::logWarning(kTag, "the recording %s cannot grow (%s): asking the app to stop it", lastWavPath_.c_str(),
                     std::strerror(error));
  HostCallbacks::onRecordHalted();
}

void DesktopHostBridge::keepUnfinishedRecording(const std::string& wavPath) {
  std::error_code error;
  if (wavPath.empty() || !std::filesystem::exists(std::filesystem::symlink_status(wavPath, error))) return;
  const NotRegular odd = notRegularFileAt(wavPath);
  if (!odd.words.empty()) {
    // Nothing was recorded into it: there is nothing to keep or to say was kept.
    engine::logWarning(kTag, "%s is %s, not an unfinished recording; left alone", wavPath.c_str(), odd.logWords);
    return;
  }
  WavSizes sizes;
  std::string why;
  int64_t seconds = 0;
  if (makeWavSizesTrue(wavPath, &sizes, &why)) {
    seconds = sizes.frames / sizes.sampleRate;
    engine::log(kTag, "unfinished recording %s: %lld frames (%.1f s) kept", wavPath.c_str(),
                static_cast<long long>(sizes.frames), static_cast<double>(sizes.frames) / sizes.sampleRate);
  } else {
    engine::logWarning(kTag, "unfinished recording %s: its sizes cannot be mended (%s); kept as it is", wavPath.c_str(),
                       why.c_str());
  }
  const PublishInfo info = publishInfo_ ? publishInfo_() : PublishInfo{};
  const PublishResult result = publishRecording(engine::FileUtils::getInstance()->getWritablePath(), wavPath, "",
                                                seconds, info, std::time(nullptr));
  if (result.moved.empty()) {
    engine::logWarning(kTag, "unfinished recording %s could not be published; it stays where it is", wavPath.c_str());
    showToast(std::string(kUnfinishedKeptNotice) + wavPath);
    return;
  }
  engine::logWarning(kTag, "an unfinished recording was kept: %s%s", result.folder.c_str(), result.moved[0].c_str());
  showToast(kUnfinishedKeptNotice + result.folder);
}

std::string DesktopHostBridge::recordingPath() const {
  const bool running = recording_ == RecordSource::Mix ? mix_.isStarted() : recorder_.isStarted();
  return running ? lastWavPath_ : "";
}

bool DesktopHostBridge::transToVideo() { return showToast(kVideoNotice); }

bool DesktopHostBridge::prepareRecord() {
  recorder_.discard();
  mix_.discard();
  cutShortNotice_.clear();
  haltPosted_ = false;
  return true;
}

bool DesktopHostBridge::startRecord(const std::string& basePath) {
  const std::string base = pathInsideRoot(engine::FileUtils::getInstance()->getWritablePath(), basePath);
  if (base.empty()) {
    engine::logWarning(kTag, "record base \"%s\" is not inside the writable directory; not recording",
                       basePath.c_str());
    recorder_.discard();
    mix_.discard();
    lastWavPath_.clear();
    HostCallbacks::onRecordFailed();
    return true;
  }
  const NotRegular odd = notRegularFileAt(base + ".wav");
  if (!odd.words.empty()) {
    engine::logWarning(kTag, "the recording %s.wav is %s, not a regular file; not opened, no sound is recorded",
                       base.c_str(), odd.logWords);
    recorder_.discard();
    mix_.discard();
    lastWavPath_.clear();  // what stands there is not ours to delete
    showToast("无法录音：" + base + ".wav 是" + odd.words + "，不是普通文件");
    HostCallbacks::onRecordFailed();
    return true;
  }
  lastWavPath_ = base + ".wav";
  recording_ = source_;
  if (recording_ == RecordSource::Mix) {
    haltPosted_ = false;
    const MixRecorder::Start started = mix_.start(lastWavPath_);
    if (started != MixRecorder::Start::Recording) {
      const int error = mix_.writeError();
      showToast(started == MixRecorder::Start::Silent ? kNoSoundNotice
                : isDiskFull(error)                   ? writeFailureWords(error, lastWavPath_) + "，无法录音"
                                                      : kNotSavedNotice);
      HostCallbacks::onRecordFailed();
    }
  } else if (!recorder_.start(lastWavPath_)) {
    showToast(kNoMicrophoneNotice);
    HostCallbacks::onRecordFailed();
  }
  return true;
}

bool DesktopHostBridge::stopRecord() {
  const bool mix = recording_ == RecordSource::Mix;
  if (!(mix ? mix_.isStarted() : recorder_.isStarted())) {
    engine::logWarning(kTag, "stopRecord without a recording");
    return true;
  }
  const RecordingEnd finished = mix ? mix_.stop() : recorder_.stop();
  if (finished == RecordingEnd::Cut) {
    const int error = mix ? mix_.writeError() : recorder_.writeError();
    cutShortNotice_ = writeFailureWords(error, lastWavPath_) + "，录音已停止";
    showToast(cutShortNotice_);  // the hand-over's notice repeats it with where the recording went
  } else if (finished == RecordingEnd::Failed) {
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
