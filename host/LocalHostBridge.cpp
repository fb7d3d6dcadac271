// The local host's methods: each one answers true (the local host has them all) and reports
// failures to the user by toast or to the app by onRecordFailed, always with a log line; a recording
// whose file cannot grow (a full disk) is stopped by asking the app (onRecordHalted).
#include "LocalHostBridge.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "WavFile.h"
#include "WritablePath.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "recording/RecordingFiles.h"
#include "recording/TakeJournal.h"

namespace host {
namespace {
const char* const kTag = "LocalHost";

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
  // A link is never followed: the recording's file is made afresh in its place.
  const std::filesystem::file_type type = std::filesystem::symlink_status(path, error).type();
  if (error) return {};  // absent, or unreachable: opening it fails on its own, without waiting
  switch (type) {
    case std::filesystem::file_type::regular:
    case std::filesystem::file_type::symlink:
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
  if (error == EOVERFLOW) return "录音已达 WAV 文件的最大长度（4 GiB，约 6 小时 12 分）";
  if (error == ENOBUFS) {
    const size_t minutes = microphoneMemoryLimitBytes() / sizeof(int16_t) / 48000 / 60;
    return "录音文件无法在 " + folder + " 创建，暂存在内存中的录音已满（约 " + std::to_string(minutes) + " 分钟）";
  }
  return "无法写入 " + folder + "（" + std::strerror(error) + "）";
}

const char* const LocalHostBridge::kNoMicrophoneNotice = "未找到麦克风，本次录音没有声音";
const char* const LocalHostBridge::kNotSavedNotice = "录音文件无法保存";
const char* const LocalHostBridge::kNoSoundNotice = "没有声音输出设备，本次录音没有声音";
const char* const LocalHostBridge::kUnfinishedKeptNotice = "上次未完成的录音已保存到 ";
const char* const LocalHostBridge::kUnfinishedPublishNotice = "上次中断的发布已完成：";
const char* const LocalHostBridge::kStrandedAdoptedNotice = "以前未发布的乐谱已放入 ";

LocalHostBridge::LocalHostBridge(ToastFunction toast, RecordSource source, TapWriter::Drain mixDrain,
                                 std::unique_ptr<CaptureDevice> microphone)
    : toast_(std::move(toast)),
      source_(source),
      recording_(source),
      recorder_(std::move(microphone)),
      mix_(engine::AudioEngine::getInstance(), mixDrain) {}

void LocalHostBridge::setRecordSource(RecordSource source) {
  if (source == source_) return;
  source_ = source;
  engine::log(kTag, "the next recording takes %s", source == RecordSource::Mix ? "the mix" : "the microphone");
}

bool LocalHostBridge::showToast(const std::string& text) {
  engine::log(kTag, "toast: %s", text.c_str());
  if (toast_) toast_(text);
  if (toastListener_) toastListener_(text);
  return true;
}

bool LocalHostBridge::transToPFPublish(const std::string& audioPath, const std::string& scorePath, int64_t seconds) {
  const PublishInfo info = publishInfo_ ? publishInfo_() : PublishInfo{};
  // The take's journal goes once the publish is done: from then on the manifest says what was made.
  TakeJournal* journal = TakeJournal::getInstance();
  std::vector<std::string> afterwards;
  if (journal->isOpen()) afterwards.push_back(journal->path());
  const PublishResult result = publishRecording(engine::FileUtils::getInstance()->getWritablePath(), audioPath,
                                                scorePath, seconds, info, std::time(nullptr), afterwards);
  journal->close();
  if (recovering_) {
    recovered_ = result;  // said in the start notice
  } else {
    // A recording the disk cut short says so first: one notice, taking the place of the stop's.
    showToast((cutShortNotice_.empty() ? "" : cutShortNotice_ + "。") + describePublish(result));
    cutShortNotice_.clear();
  }
  // A recording recovered at start is told by the start notice; no page opens for it.
  if (published_ && !result.folder.empty() && !recovering_) published_(result.folder);
  return true;
}

void LocalHostBridge::pump() {
  recorder_.pump();
  mix_.pump();
  // The take's events reach the file at every pump and the disk as often as the WAV's header.
  constexpr int kPumpsPerSync = 4 * TapWriter::kHeaderSeconds;
  TakeJournal::getInstance()->flush(++pumps_ % kPumpsPerSync == 0);
  const bool mix = recording_ == RecordSource::Mix;
  const int error =
      mix ? (mix_.isStarted() ? mix_.writeError() : 0) : (recorder_.isStarted() ? recorder_.writeError() : 0);
  if (error == 0 || haltPosted_) return;
  haltPosted_ = true;
  engine::logWarning(kTag, "the recording %s cannot grow (%s): asking the app to stop it", lastWavPath_.c_str(),
                     std::strerror(error));
  HostCallbacks::onRecordHalted();
}

void LocalHostBridge::keepUnfinishedRecording(const std::string& wavPath) {
  namespace fs = std::filesystem;
  const std::string root = engine::FileUtils::getInstance()->getWritablePath();
  std::vector<std::string> notices;
  for (const MendedPublish& mended : mendUnfinishedPublishes(root)) {
    if (!mended.rolledBack) notices.push_back(kUnfinishedPublishNotice + mended.folder);
  }
  const auto sayNotices = [&] {
    for (const AdoptedRecording& adopted : adoptStrandedRecordings(root))
      notices.push_back(kStrandedAdoptedNotice + adopted.folder);
    std::string text;
    for (const std::string& notice : notices) text += (text.empty() ? "" : "；") + notice;
    if (!text.empty()) showToast(text);
  };
  const std::string journal = takeJournalPathFor(wavPath);
  std::error_code error;
  const fs::file_status wavStatus = fs::symlink_status(wavPath, error);
  const bool haveWav = fs::is_regular_file(wavStatus);
  const bool haveJournal = fs::is_regular_file(fs::symlink_status(journal, error));
  if (fs::exists(wavStatus) && !haveWav) {
    engine::logWarning(kTag, "%s is not a regular file: no recording of ours, left alone", wavPath.c_str());
  }
  if (wavPath.empty() || (!haveWav && !haveJournal)) {
    sayNotices();
    return;
  }
  RecoveredTake take;
  std::string why;
  const bool haveTake = haveJournal && readTakeJournal(journal, &take, &why);
  if (haveJournal && !haveTake) {
    engine::logWarning(kTag, "%s cannot be read (%s); the recording is kept without its score", journal.c_str(),
                       why.c_str());
  }
  // How long the recording is: by its sound, else by its events.
  double seconds = -1;
  if (haveWav) {
    WavSizes sizes;
    if (makeWavSizesTrue(wavPath, &sizes, &why)) {
      seconds = static_cast<double>(sizes.frames) / sizes.sampleRate;
      engine::log(kTag, "unfinished recording %s: its sizes mended to %lld frames (%.1f s)", wavPath.c_str(),
                  static_cast<long long>(sizes.frames), seconds);
    } else if (fs::file_size(wavPath, error) < kPcmWavHeaderBytes) {
      seconds = 0;  // killed before its header was whole
    } else {
      engine::logWarning(kTag, "unfinished recording %s: its sizes cannot be mended (%s); kept as it is",
                         wavPath.c_str(), why.c_str());
    }
  } else if (haveTake) {
    const int lastTick = take.take.events.empty() ? 0 : take.take.events.back().tick;
    seconds = std::max(take.take.endTick, lastTick) / static_cast<double>(take.take.ticksPerSecond);
  }
  // A press of record the program did not outlive by half a second is no performance.
  if (seconds >= 0 && seconds < kShortestKeptSeconds) {
    engine::logWarning(kTag, "an unfinished recording of %.2f s (shorter than %.1f s) is dropped", seconds,
                       kShortestKeptSeconds);
    fs::remove(wavPath, error);
    if (haveTake) fs::remove(journal, error);
    sayNotices();
    return;
  }
  if (seconds < 0) seconds = 0;

  PublishResult result;
  if (haveTake) {
    // The hand-over is made again from the events, so whatever the interrupted one saved goes.
    for (const std::string& scorePath : take.scorePaths) {
      const std::string stranded = pathInsideRoot(root, scorePath);
      if (stranded.empty()) continue;
      for (const std::string& path : {stranded, transcriptionPathFor(stranded), performanceMidiPathFor(stranded)}) {
        if (fs::is_regular_file(fs::symlink_status(path, error)) && fs::remove(path, error))
          engine::log(kTag, "removed %s, left by a hand-over cut short; it is made again", path.c_str());
      }
    }
    TakeJournal::getInstance()->reopen(journal);  // this hand-over's score is noted there too
    recovering_ = true;
    recovered_ = PublishResult{};
    handOverRecoveredTake(&take, static_cast<float>(seconds));
    recovering_ = false;
    TakeJournal::getInstance()->close();
    result = recovered_;
  } else {
    const PublishInfo info = publishInfo_ ? publishInfo_() : PublishInfo{};
    result =
        publishRecording(root, haveWav ? wavPath : "", "", static_cast<int64_t>(seconds), info, std::time(nullptr));
  }
  if (result.moved.empty()) {
    engine::logWarning(kTag, "unfinished recording %s could not be published; it stays where it is", wavPath.c_str());
    if (haveWav) notices.push_back(kUnfinishedKeptNotice + wavPath);
  } else {
    engine::logWarning(kTag, "an unfinished recording was kept: %s%s", result.folder.c_str(), result.moved[0].c_str());
    notices.push_back(kUnfinishedKeptNotice + result.folder);
  }
  sayNotices();
}

std::string LocalHostBridge::recordingPath() const {
  const bool running = recording_ == RecordSource::Mix ? mix_.isStarted() : recorder_.isStarted();
  return running ? lastWavPath_ : "";
}

bool LocalHostBridge::transToVideo() { return showToast(words_.videoNotice); }

bool LocalHostBridge::prepareRecord() {
  recorder_.discard();
  mix_.discard();
  cutShortNotice_.clear();
  haltPosted_ = false;
  return true;
}

bool LocalHostBridge::startRecord(const std::string& basePath) {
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
  TakeJournal::getInstance()->open(takeJournalPathFor(lastWavPath_));
  return true;
}

bool LocalHostBridge::stopRecord() {
  // The take's last events and its end first: they are what a kill during the rest would need.
  TakeJournal::getInstance()->finish();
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

bool LocalHostBridge::stopPlayRecord() { return true; }

bool LocalHostBridge::clearRecordFile() {
  TakeJournal::getInstance()->discard();
  recorder_.discard();
  mix_.discard();
  if (!lastWavPath_.empty() && std::remove(lastWavPath_.c_str()) == 0) {
    engine::log(kTag, "deleted the recording %s", lastWavPath_.c_str());
  }
  return true;
}

std::string LocalHostBridge::recordingsFolder() const {
  return recordingsFolderOf(engine::FileUtils::getInstance()->getWritablePath());
}

std::vector<std::string> LocalHostBridge::helpLines() const { return words_.helpLines; }

}  // namespace host
