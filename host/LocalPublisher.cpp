// Moves the recording's files (rename, or copy and delete across file systems) after a manifest
// that says so, writes the finished manifest, and words the result for a toast.
#include "LocalPublisher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "PublishFiles.h"
#include "WritablePath.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/WriteFaults.h"
#include "recording/RecordingFiles.h"

namespace host {
namespace fs = std::filesystem;

namespace {

const char* const kTag = "LocalHost";

PublishSeams gSeams;

std::string folderStamp(std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Numbered folders of one second; far more than a player can make by hand.
constexpr int kMaxFoldersPerSecond = 100000;

}  // namespace

fs::path createNewFolder(const fs::path& recordings, const std::string& stamp, std::string* why) {
  publishStep("folder");
  for (int n = 1; n <= kMaxFoldersPerSecond; ++n) {
    const fs::path folder = recordings / (n == 1 ? stamp : stamp + "-" + std::to_string(n));
    if (::mkdir(folder.c_str(), kRecordingFolderPermissions) == 0) return folder;
    if (errno == EEXIST) continue;
    *why = std::strerror(errno);
    engine::logError(kTag, "publish: cannot make the folder %s: %s", folder.string().c_str(), why->c_str());
    return {};
  }
  *why = "more than " + std::to_string(kMaxFoldersPerSecond) + " recordings in one second";
  engine::logError(kTag, "publish: cannot make a folder in %s: %s", recordings.string().c_str(), why->c_str());
  return {};
}

namespace {

fs::path keptName(const fs::path& from, const std::string& extension, const std::string& stamp) {
  const bool score = !extension.empty() && from.extension() != extension;
  const std::string stem = score ? from.filename().string() : from.stem().string() + "-" + stamp;
  const std::string ending = score ? extension : from.extension().string();
  std::error_code error;
  fs::path to = from.parent_path() / (stem + ending);
  for (int n = 2; fs::exists(fs::symlink_status(to, error)); ++n)
    to = from.parent_path() / (stem + "-" + std::to_string(n) + ending);
  return to;
}

// Copies `from` to `to` (a new file, synced); the errno, or 0.
int copyWhole(const fs::path& from, const fs::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0) return errno;
  const int out = engine::createNewFile(to.string(), kRecordingFilePermissions);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    return error;
  }
  int failure = engine::writeFaultAtWrite(to.string());
  std::vector<char> block(1 << 16);
  while (failure == 0) {
    const ssize_t got = ::read(in, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failure = errno;
    if (got <= 0) break;
    for (ssize_t done = 0; done < got && failure == 0;) {
      const ssize_t put = ::write(out, block.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) failure = put < 0 ? errno : EIO;
      if (put > 0) done += put;
    }
  }
  if (failure == 0 && ::fsync(out) != 0) failure = errno;
  if (::close(out) != 0 && failure == 0) failure = errno;
  ::close(in);
  return failure;
}

// Moves each take journal of `journals` into `folder` (a rename: it needs no room on a full disk),
// where a start that finds the folder without its manifest reads what this publish moves; one that
// cannot be renamed there is removed, so that no start hands its take over again. Their paths now.
std::vector<std::string> journalsIntoFolder(const fs::path& folder, const std::vector<std::string>& journals) {
  std::vector<std::string> moved;
  for (const std::string& journal : journals) {
    const fs::path to = folder / fs::path(journal).filename();
    publishStep("journal " + to.filename().string());
    const int failure = gSeams.renameCrossesFileSystems                 ? EXDEV
                        : std::rename(journal.c_str(), to.c_str()) == 0 ? 0
                                                                        : errno;
    if (failure == 0) {
      moved.push_back(to.string());
      continue;
    }
    engine::logWarning(kTag, "publish: the take %s cannot go into %s (%s); it is removed before the files move",
                       journal.c_str(), folder.string().c_str(), std::strerror(failure));
    std::remove(journal.c_str());
  }
  return moved;
}

}  // namespace

void setPublishSeams(const PublishSeams& seams) { gSeams = seams; }

void publishStep(const std::string& step) {
  if (gSeams.beforeStep) gSeams.beforeStep(step);
}

bool isOwnRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(fs::symlink_status(path, error));
}

std::string keepInPlace(const std::string& source, const std::string& extension, const std::string& stamp) {
  const fs::path to = keptName(source, extension, stamp);
  std::error_code error;
  fs::rename(source, to, error);
  if (error) {
    engine::logError(kTag, "publish: cannot rename \"%s\" to keep it: %s", source.c_str(), error.message().c_str());
    return source;
  }
  engine::logWarning(kTag, "publish: \"%s\" is kept as %s", source.c_str(), to.string().c_str());
  return to.string();
}

bool moveFile(const fs::path& from, const fs::path& folder, const std::string& name, std::string* why) {
  const fs::path to = folder / name;
  const fs::path part = folder / (name + kPartSuffix);
  std::error_code error;
  if (fs::exists(fs::symlink_status(to, error))) {
    engine::logWarning(kTag, "publish: \"%s\" is already in %s", name.c_str(), folder.string().c_str());
    *why = "a file of that name is already there";
    return false;
  }
  publishStep("move " + name);
  // Injected faults stand for the answers of a folder that cannot be written or a full disk (the
  // rename is then taken as crossing file systems, so the copy runs out of space).
  int failure = engine::writeFaultAtOpen(to.string());
  if (failure == 0) failure = engine::writeFaultAtWrite(to.string());
  if (failure == 0 && !gSeams.renameCrossesFileSystems) {
    failure = std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    if (failure == 0) return true;
  }
  if (failure == EXDEV || (failure == 0 && gSeams.renameCrossesFileSystems)) {
    // Another file system: the copy gets its name only once whole, then the original goes.
    failure = copyWhole(from, part);
    if (failure == 0) publishStep("copy " + name);
    if (failure == 0 && std::rename(part.c_str(), to.c_str()) != 0) failure = errno;
    if (failure == 0) {
      publishStep("copied " + name);
      if (std::remove(from.c_str()) != 0) {
        engine::logWarning(kTag, "publish: \"%s\" was copied to %s but cannot be removed: %s", from.c_str(),
                           folder.string().c_str(), std::strerror(errno));
      }
      return true;
    }
    std::remove(part.c_str());
  }
  *why = std::strerror(failure);
  engine::logError(kTag, "publish: cannot move \"%s\" to %s: %s", from.c_str(), folder.string().c_str(), why->c_str());
  return false;
}

bool writeManifest(const fs::path& folder, const PublishManifest& manifest) {
  publishStep(manifest.publishing ? "manifest publishing" : "manifest");
  const fs::path path = folder / "manifest.json";
  const std::string text = manifestText(manifest);
  std::string error;
  // Whole or not at all: a full disk leaves no empty manifest.
  if (engine::FileUtils::getInstance()->replaceFile(path.string(), text.data(), text.size(), &error, nullptr,
                                                    kRecordingFilePermissions))
    return true;
  engine::logError(kTag, "publish: cannot write %s: %s", path.string().c_str(), error.c_str());
  return false;
}

std::string recordingsFolderOf(const std::string& writableRoot) {
  return (fs::path(writableRoot) / "recordings").string() + "/";
}

PublishResult publishRecording(const std::string& writableRoot, const std::string& audioPath,
                               const std::string& scorePath, int64_t seconds, const PublishInfo& info, std::time_t now,
                               const std::vector<std::string>& afterwards) {
  PublishResult result;
  // Files are moved, so only the app's own files (inside the writable directory) are taken.
  const auto inside = [&](const std::string& path) {
    const std::string full = pathInsideRoot(writableRoot, path);
    if (full.empty() && !path.empty()) {
      engine::logWarning(kTag, "publish: \"%s\" is not inside the writable directory", path.c_str());
    }
    return full;
  };
  const std::string audio = inside(audioPath), score = inside(scorePath);
  const bool haveAudio = !audio.empty() && isOwnRegularFile(audio);
  const bool haveScore = !score.empty() && isOwnRegularFile(score);
  // An empty path names no file (a recording kept without its score).
  if (!haveAudio && !audioPath.empty()) result.missing.push_back(audioPath);
  if (!haveScore && !scorePath.empty()) result.missing.push_back(scorePath);
  if (!haveAudio && !haveScore) {
    engine::logWarning(kTag, "publish: neither \"%s\" nor \"%s\" exists; nothing published", audioPath.c_str(),
                       scorePath.c_str());
    for (const std::string& path : afterwards) std::remove(path.c_str());
    return result;
  }

  const fs::path recordings = recordingsFolderOf(writableRoot);
  publishStep("recordings");
  if (::mkdir(recordings.c_str(), kRecordingFolderPermissions) != 0 && errno != EEXIST) {
    engine::logWarning(kTag, "publish: cannot make %s: %s", recordings.c_str(), std::strerror(errno));
  }
  const std::string stamp = folderStamp(now);
  const fs::path folder = createNewFolder(recordings, stamp, &result.why);
  if (folder.empty()) {
    if (haveAudio) result.kept.push_back(keepInPlace(audio, "", stamp));
    if (haveScore) result.kept.push_back(keepInPlace(score, kScoreExtension, stamp));
    // The take's files are kept: its journal would have a start make and publish its score again.
    for (const std::string& path : afterwards) std::remove(path.c_str());
    return result;
  }

  // What goes in, and under which name; the companions the hand-over left beside the score go along.
  PublishManifest manifest;
  manifest.publishing = true;
  manifest.duration = seconds;
  manifest.key = info.key;
  manifest.timbre = info.timbre;
  manifest.missing = result.missing;
  manifest.afterwards = afterwards;
  const auto plan = [&](const std::string& from, std::string name, std::string* field) {
    *field = name;
    manifest.files.push_back(name);
    manifest.from.push_back(from);
  };
  if (haveAudio) plan(audio, fs::path(audio).filename().string(), &manifest.audio);
  if (haveScore) {
    std::string name = fs::path(score).filename().string();
    if (fs::path(name).extension() != kScoreExtension) name += kScoreExtension;
    plan(score, name, &manifest.score);
    if (isOwnRegularFile(transcriptionPathFor(score)))
      plan(transcriptionPathFor(score), fs::path(transcriptionPathFor(score)).filename().string(),
           &manifest.transcription);
    if (isOwnRegularFile(performanceMidiPathFor(score)))
      plan(performanceMidiPathFor(score), fs::path(performanceMidiPathFor(score)).filename().string(), &manifest.midi);
  }
  // Said before anything moves: a start after a kill from here on finishes what this began.
  if (!writeManifest(folder, manifest)) {
    engine::logWarning(kTag, "publish: %s cannot say it is being published; publishing it all the same",
                       folder.string().c_str());
    // A start must not take the journal for a take never handed over: it goes first.
    manifest.afterwards = journalsIntoFolder(folder, afterwards);
  }

  PublishManifest done = manifest;
  done.publishing = false;
  done.files.clear();
  for (size_t i = 0; i < manifest.files.size(); ++i) {
    const std::string& name = manifest.files[i];
    const std::string& from = manifest.from[i];
    std::string why;
    if (moveFile(from, folder, name, &why)) {
      done.files.push_back(name);
      continue;
    }
    if (name == manifest.audio || name == manifest.score) {
      result.kept.push_back(keepInPlace(from, name == manifest.score ? kScoreExtension : "", stamp));
      result.why = why;
    } else {  // a companion that cannot be moved counts as missing
      done.missing.push_back(from);
    }
    for (std::string* field : {&done.audio, &done.score, &done.transcription, &done.midi})
      if (*field == name) field->clear();
  }
  result.moved = done.files;
  result.transcription = done.transcription;
  result.midi = done.midi;
  for (const std::string& path : done.missing)
    if (std::find(result.missing.begin(), result.missing.end(), path) == result.missing.end())
      result.missing.push_back(path);
  std::error_code error;
  if (result.moved.empty()) {  // nothing went in: no folder is left holding only a manifest
    for (const std::string& path : manifest.afterwards) std::remove(path.c_str());
    fs::remove(folder / "manifest.json", error);
    fs::remove(folder, error);
    return result;
  }
  // Not in the folder: files that did not exist, and files kept in the data folder.
  done.missing.insert(done.missing.end(), result.kept.begin(), result.kept.end());
  // What the files were made from goes before the manifest says they are all there: a kill between
  // the two leaves a publish the next start finishes, never a take it would publish again.
  publishStep("afterwards");
  for (const std::string& path : manifest.afterwards) std::remove(path.c_str());
  writeManifest(folder, done);

  result.folder = folder.string() + "/";
  engine::log(kTag, "publish: %zu file(s) moved to %s", result.moved.size(), result.folder.c_str());
  return result;
}

std::string describePublish(const PublishResult& result) {
  const auto names = [](const std::vector<std::string>& paths) {
    std::string list;
    for (const std::string& path : paths) {
      const std::string name = fs::path(path).filename().string();
      list += (list.empty() ? "" : "、") + (name.empty() ? std::string("(无名文件)") : name);
    }
    return list;
  };
  std::string keptText;
  if (!result.kept.empty()) {
    keptText = "已保留在 " + fs::path(result.kept[0]).parent_path().string() + "/：" + names(result.kept);
  }
  if (result.folder.empty() && result.kept.empty()) return "发布失败：找不到 " + names(result.missing);
  if (result.moved.empty()) return "发布失败（" + result.why + "）：" + keptText;
  std::string text = "录音已保存到 " + result.folder;
  if (!result.transcription.empty()) text += "，演奏谱 " + result.transcription;
  if (!result.midi.empty()) text += "，MIDI " + result.midi;
  if (!result.missing.empty()) text += "（缺少 " + names(result.missing) + "）";
  if (!result.kept.empty()) text += "；无法移动（" + result.why + "）的文件" + keptText;
  return text;
}

}  // namespace host
