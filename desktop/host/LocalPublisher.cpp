// Moves the recording's files (rename, or copy and delete across file systems), writes the
// manifest, and words the result for a toast.
#include "LocalPublisher.h"

#include <cstdio>
#include <filesystem>

#include "WritablePath.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/WriteFaults.h"
#include "recording/RecordingFiles.h"

namespace desktop {
namespace fs = std::filesystem;

namespace {

const char* const kTag = "DesktopHost";
const char* const kScoreExtension = ".musicxml";

std::string folderStamp(std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Numbered folders of one second; far more than a player can make by hand.
constexpr int kMaxFoldersPerSecond = 100000;

// Makes recordings/<stamp>, or <stamp>-2, -3 ... when taken; "" with `why` set when it cannot.
fs::path createNewFolder(const fs::path& recordings, const std::string& stamp, std::string* why) {
  for (int n = 1; n <= kMaxFoldersPerSecond; ++n) {
    const fs::path folder = recordings / (n == 1 ? stamp : stamp + "-" + std::to_string(n));
    std::error_code error;
    if (fs::create_directory(folder, error)) return folder;
    if (error) {
      *why = error.message();
      engine::logError(kTag, "publish: cannot make the folder %s: %s", folder.string().c_str(), why->c_str());
      return {};
    }
  }
  *why = "more than " + std::to_string(kMaxFoldersPerSecond) + " recordings in one second";
  engine::logError(kTag, "publish: cannot make a folder in %s: %s", recordings.string().c_str(), why->c_str());
  return {};
}

// A name for `from` in its own folder that no later recording reuses and notation programs open:
// the score gets `extension`, other files the stamp before theirs ("-2" ... when taken).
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

// Keeps a file that could not be published where it is, under keptName(); its path then, or the
// old one when even the rename fails (logged).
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

// Moves one file into `folder` under its own name followed by `extension` (unless it already ends
// so); the name it has there on success, "" otherwise (logged, `why` set).
std::string moveInto(const std::string& source, const fs::path& folder, const std::string& extension,
                     std::string* why) {
  std::error_code error;
  const fs::path from(source);
  fs::path name = from.filename();
  if (source.empty() || name.empty() || name == "." || name == ".." || !fs::is_regular_file(from, error)) {
    engine::logWarning(kTag, "publish: missing file \"%s\"", source.c_str());
    *why = "no such file";
    return "";
  }
  if (!extension.empty() && name.extension() != extension) name += extension;
  const fs::path to = folder / name;
  if (fs::exists(to, error)) {
    engine::logWarning(kTag, "publish: \"%s\" is already in %s", name.string().c_str(), folder.string().c_str());
    *why = "a file of that name is already there";
    return "";
  }
  // Injected faults stand for the answers of a folder that cannot be written or a full disk (the
  // rename is then taken as crossing file systems, so the copy runs out of space).
  const int refused = engine::writeFaultAtOpen(to.string());
  const int fault = refused ? refused : engine::writeFaultAtWrite(to.string());
  if (fault) {
    error = std::error_code(fault, std::generic_category());
  } else {
    fs::rename(from, to, error);
    if (error) {  // another file system: copy, then delete the original
      error.clear();
      fs::copy_file(from, to, error);
      if (!error) fs::remove(from, error);
    }
  }
  if (error) {
    *why = error.message();
    engine::logError(kTag, "publish: cannot move \"%s\" to %s: %s", source.c_str(), folder.string().c_str(),
                     why->c_str());
    fs::remove(to, error);
    return "";
  }
  return name.string();
}

std::string jsonOrNull(const std::string& text) { return text.empty() ? "null" : jsonString(text); }

}  // namespace

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string recordingsFolderOf(const std::string& writableRoot) {
  return (fs::path(writableRoot) / "recordings").string() + "/";
}

PublishResult publishRecording(const std::string& writableRoot, const std::string& audioPath,
                               const std::string& scorePath, int64_t seconds, const PublishInfo& info,
                               std::time_t now) {
  PublishResult result;
  std::error_code error;
  // Files are moved, so only the app's own files (inside the writable directory) are taken.
  const auto inside = [&](const std::string& path) {
    const std::string full = pathInsideRoot(writableRoot, path);
    if (full.empty() && !path.empty()) {
      engine::logWarning(kTag, "publish: \"%s\" is not inside the writable directory", path.c_str());
    }
    return full;
  };
  const std::string audio = inside(audioPath), score = inside(scorePath);
  const bool haveAudio = !audio.empty() && fs::is_regular_file(audio, error);
  const bool haveScore = !score.empty() && fs::is_regular_file(score, error);
  // An empty path names no file (a recording kept without its score).
  if (!haveAudio && !audioPath.empty()) result.missing.push_back(audioPath);
  if (!haveScore && !scorePath.empty()) result.missing.push_back(scorePath);
  if (!haveAudio && !haveScore) {
    engine::logWarning(kTag, "publish: neither \"%s\" nor \"%s\" exists; nothing published", audioPath.c_str(),
                       scorePath.c_str());
    return result;
  }

  const fs::path recordings = recordingsFolderOf(writableRoot);
  fs::create_directories(recordings, error);
  const std::string stamp = folderStamp(now);
  const fs::path folder = createNewFolder(recordings, stamp, &result.why);
  if (folder.empty()) {
    if (haveAudio) result.kept.push_back(keepInPlace(audio, "", stamp));
    if (haveScore) result.kept.push_back(keepInPlace(score, kScoreExtension, stamp));
    return result;
  }

  std::string audioName, scoreName;
  std::string why;
  if (haveAudio) {
    audioName = moveInto(audio, folder, "", &why);
    if (audioName.empty())
      result.kept.push_back(keepInPlace(audio, "", stamp));
    else
      result.moved.push_back(audioName);
  }
  if (haveScore) {
    // Notation programs open a score by double-click only with its extension.
    scoreName = moveInto(score, folder, kScoreExtension, &why);
    if (scoreName.empty())
      result.kept.push_back(keepInPlace(score, kScoreExtension, stamp));
    else
      result.moved.push_back(scoreName);
    // Companions that exist go along; one that cannot be moved counts as missing.
    for (const auto& [companion, name] :
         {std::pair<std::string, std::string*>{transcriptionPathFor(score), &result.transcription},
          {performanceMidiPathFor(score), &result.midi}}) {
      if (!fs::is_regular_file(companion, error)) continue;
      std::string companionWhy;
      *name = moveInto(companion, folder, "", &companionWhy);
      if (name->empty())
        result.missing.push_back(companion);
      else
        result.moved.push_back(*name);
    }
  }
  result.why = why;
  if (result.moved.empty()) {  // nothing went in: no folder is left holding only a manifest
    fs::remove(folder, error);
    return result;
  }

  const auto jsonList = [](const std::vector<std::string>& items) {
    std::string list;
    for (const std::string& item : items) list += (list.empty() ? "" : ", ") + jsonString(item);
    return "[" + list + "]";
  };
  // Not in the folder: files that did not exist, and files kept in the data folder.
  std::vector<std::string> notHere = result.missing;
  notHere.insert(notHere.end(), result.kept.begin(), result.kept.end());
  const std::string manifest =
      "{\n  \"audio\": " + jsonOrNull(audioName) + ",\n  \"score\": " + jsonOrNull(scoreName) +
      ",\n  \"transcription\": " + jsonOrNull(result.transcription) + ",\n  \"midi\": " + jsonOrNull(result.midi) +
      ",\n  \"duration\": " + std::to_string(seconds) + ",\n  \"key\": " + jsonOrNull(info.key) +
      ",\n  \"timbre\": " + jsonOrNull(info.timbre) + ",\n  \"files\": " + jsonList(result.moved) +
      ",\n  \"missing\": " + jsonList(notHere) + "\n}\n";
  const fs::path manifestPath = folder / "manifest.json";
  // Whole or not at all: a full disk leaves no empty manifest.
  std::string manifestError;
  if (!engine::FileUtils::getInstance()->replaceFile(manifestPath.string(), manifest.data(), manifest.size(),
                                                     &manifestError)) {
    engine::logError(kTag, "publish: cannot write %s: %s", manifestPath.string().c_str(), manifestError.c_str());
  }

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

}  // namespace desktop
