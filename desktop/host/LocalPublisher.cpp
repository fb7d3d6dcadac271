// Moves the recording's files (rename, or copy and delete across file systems), writes the
// manifest, and words the result for a toast.
#include "LocalPublisher.h"

#include <cstdio>
#include <filesystem>

#include "WritablePath.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/WriteFaults.h"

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

// Creates a new folder; false when it already existed or cannot be made.
bool createNewFolder(const fs::path& folder) {
  std::error_code error;
  return fs::create_directory(folder, error) && !error;
}

// Moves one file into `folder` under its own name followed by `extension` (unless it already ends
// so); the name it has there on success, "" otherwise (logged).
std::string moveInto(const std::string& source, const fs::path& folder, const std::string& extension = "") {
  std::error_code error;
  const fs::path from(source);
  fs::path name = from.filename();
  if (source.empty() || name.empty() || name == "." || name == ".." || !fs::is_regular_file(from, error)) {
    engine::logWarning(kTag, "publish: missing file \"%s\"", source.c_str());
    return "";
  }
  if (!extension.empty() && name.extension() != extension) name += extension;
  const fs::path to = folder / name;
  if (fs::exists(to, error)) {
    engine::logWarning(kTag, "publish: \"%s\" is already in %s", name.string().c_str(), folder.string().c_str());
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
    engine::logError(kTag, "publish: cannot move \"%s\": %s", source.c_str(), error.message().c_str());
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
  if (!haveAudio) result.missing.push_back(audioPath);
  if (!haveScore) result.missing.push_back(scorePath);
  if (!haveAudio && !haveScore) {
    engine::logWarning(kTag, "publish: neither \"%s\" nor \"%s\" exists; nothing published", audioPath.c_str(),
                scorePath.c_str());
    return result;
  }

  const fs::path recordings = recordingsFolderOf(writableRoot);
  fs::create_directories(recordings, error);
  const std::string stamp = folderStamp(now);
  fs::path folder = recordings / stamp;
  for (int n = 2; !createNewFolder(folder); ++n) {
    if (n > 99) {
      engine::logError(kTag, "publish: cannot make a folder in %s", recordings.string().c_str());
      result.missing = {audioPath, scorePath};
      return result;
    }
    folder = recordings / (stamp + "-" + std::to_string(n));
  }

  std::string audioName, scoreName;
  if (haveAudio) {
    audioName = moveInto(audio, folder);
    if (audioName.empty()) result.missing.insert(result.missing.begin(), audioPath);
    else result.moved.push_back(audioName);
  }
  if (haveScore) {
    // Notation programs open a score by double-click only with its extension.
    scoreName = moveInto(score, folder, kScoreExtension);
    if (scoreName.empty()) result.missing.push_back(scorePath);
    else result.moved.push_back(scoreName);
  }

  std::string missingList;
  for (const std::string& path : result.missing) missingList += (missingList.empty() ? "" : ", ") + jsonString(path);
  const std::string manifest = "{\n  \"audio\": " + jsonOrNull(audioName) + ",\n  \"score\": " +
                               jsonOrNull(scoreName) + ",\n  \"duration\": " + std::to_string(seconds) +
                               ",\n  \"key\": " + jsonOrNull(info.key) + ",\n  \"timbre\": " +
                               jsonOrNull(info.timbre) + ",\n  \"missing\": [" + missingList + "]\n}\n";
  const fs::path manifestPath = folder / "manifest.json";
  if (!engine::FileUtils::getInstance()->writeDataToFile(std::vector<uint8_t>(manifest.begin(), manifest.end()),
                                                         manifestPath.string())) {
    engine::logError(kTag, "publish: cannot write %s", manifestPath.string().c_str());
  }

  result.folder = folder.string() + "/";
  engine::log(kTag, "publish: %zu file(s) moved to %s", result.moved.size(), result.folder.c_str());
  return result;
}

std::string describePublish(const PublishResult& result) {
  std::string missing;
  for (const std::string& path : result.missing) {
    const std::string name = fs::path(path).filename().string();
    missing += (missing.empty() ? "" : "、") + (name.empty() ? std::string("(无名文件)") : name);
  }
  if (result.folder.empty()) return "发布失败：找不到 " + missing;
  if (result.moved.empty()) return "发布失败：无法移动 " + missing;
  std::string text = "录音已保存到 " + result.folder;
  if (!missing.empty()) text += "（缺少 " + missing + "）";
  return text;
}

}  // namespace desktop
