// At start, after the mending: recordings that earlier builds left unpublished are adopted whole.
// Scores stranded in the data folder (with their transcription and MIDI file) join the folder of
// their recording, or one of their own; a folder of recordings/ without a manifest gets one.
// Nothing is deleted: a file that cannot be moved stays where it is.
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "LocalPublisher.h"
#include "PublishFiles.h"
#include "engine/Log.h"
#include "recording/RecordingFiles.h"
#include "recording/TakeJournal.h"

namespace host {
namespace fs = std::filesystem;

namespace {

const char* const kTag = "LocalHost";
const std::string kScorePrefix = "MyNotation";
constexpr size_t kScoreStampDigits = 14;  // YYYYMMDDhhmmss
// A publish follows the save of its score within moments; a folder made later is another recording's.
constexpr double kPublishAfterSaveSeconds = 10;

bool allDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "MyNotation20270103065220" of a score's file or companion's name ("", or ".musicxml" when kept,
// or a companion's suffix after it); "" when the name is none of these.
std::string scoreBaseOf(const std::string& name) {
  const size_t baseSize = kScorePrefix.size() + kScoreStampDigits;
  if (name.rfind(kScorePrefix, 0) != 0 || name.size() < baseSize) return "";
  const std::string base = name.substr(0, baseSize);
  if (!allDigits(base.substr(kScorePrefix.size()))) return "";
  const std::string rest = name.substr(baseSize);
  const bool known =
      rest.empty() || rest == kScoreExtension || rest == kTranscriptionSuffix || rest == kPerformanceMidiSuffix;
  return known ? base : "";
}

// The name a stranded file has in a folder: the score's with its extension, the others their own.
std::string publishedName(const std::string& name, const std::string& base) {
  return name == base ? name + kScoreExtension : name;
}

// The local time a stamp of `digits` (YYYYMMDDhhmmss, or "YYYYMMDD-hhmmss") names; -1 when none.
std::time_t stampTime(std::string digits) {
  digits.erase(std::remove(digits.begin(), digits.end(), '-'), digits.end());
  if (digits.size() < kScoreStampDigits) return -1;
  std::tm local{};
  local.tm_year = std::stoi(digits.substr(0, 4)) - 1900;
  local.tm_mon = std::stoi(digits.substr(4, 2)) - 1;
  local.tm_mday = std::stoi(digits.substr(6, 2));
  local.tm_hour = std::stoi(digits.substr(8, 2));
  local.tm_min = std::stoi(digits.substr(10, 2));
  local.tm_sec = std::stoi(digits.substr(12, 2));
  local.tm_isdst = -1;
  return std::mktime(&local);
}

struct Folder {
  fs::path path;
  std::set<std::string> names;  // regular files in it
  bool hasManifest = false;
  std::vector<std::string> adopted;  // names moved in now
};

bool hasScore(const Folder& folder) {
  return std::any_of(folder.names.begin(), folder.names.end(), [](const std::string& name) {
    return !scoreBaseOf(name).empty() && name.size() > kScorePrefix.size() + kScoreStampDigits &&
           name.substr(kScorePrefix.size() + kScoreStampDigits) == kScoreExtension;
  });
}

bool hasWav(const Folder& folder) {
  return std::any_of(folder.names.begin(), folder.names.end(),
                     [](const std::string& name) { return fs::path(name).extension() == ".wav"; });
}

std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whole seconds of sound the WAV's header counts; 0 when it cannot be read.
int64_t wavSeconds(const fs::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return 0;
  sf_close(file);
  return info.samplerate > 0 ? info.frames / info.samplerate : 0;
}

// Names `name` in the manifest's field for its kind, when that field is still empty.
void fillField(const std::string& name, PublishManifest* m) {
  const auto ends = [&](const std::string& suffix) {
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  std::string* field = ends(kTranscriptionSuffix)                           ? &m->transcription
                       : ends(kPerformanceMidiSuffix)                       ? &m->midi
                       : ends(kScoreExtension)                              ? &m->score
                       : fs::path(name).extension() == ".wav"               ? &m->audio
                       : name.rfind(kScorePrefix, 0) == 0 && !ends(".part") ? &m->score
                                                                            : nullptr;
  if (field && field->empty()) *field = name;
}

// Writes the manifest of a folder that has none from what it holds, or adds what was adopted into it
// to the one it has. A manifest that cannot be read, or one still "publishing", is left as it is.
void writeAdoptedManifest(const Folder& folder) {
  const fs::path path = folder.path / "manifest.json";
  PublishManifest m;
  if (folder.hasManifest) {
    if (!readManifest(readWhole(path), &m) || m.publishing) return;
    for (const std::string& name : folder.adopted) {
      if (std::find(m.files.begin(), m.files.end(), name) == m.files.end()) m.files.push_back(name);
      fillField(name, &m);
      // A file the manifest listed as missing is there now.
      m.missing.erase(std::remove_if(m.missing.begin(), m.missing.end(),
                                     [&](const std::string& gone) {
                                       const std::string was = fs::path(gone).filename().string();
                                       return was == name || publishedName(was, scoreBaseOf(was)) == name;
                                     }),
                      m.missing.end());
    }
  } else {
    std::vector<std::string> others;
    for (const std::string& name : folder.names) {
      if (name.rfind("manifest.json", 0) == 0 || fs::path(name).extension() == kPartSuffix) continue;
      fillField(name, &m);
      others.push_back(name);
    }
    // In the order a publish lists them: the sound, the score, its transcription and MIDI file, the rest.
    for (const std::string* name : {&m.audio, &m.score, &m.transcription, &m.midi})
      if (!name->empty()) m.files.push_back(*name);
    for (const std::string& name : others)
      if (std::find(m.files.begin(), m.files.end(), name) == m.files.end()) m.files.push_back(name);
    if (m.files.empty()) return;  // only leftovers of a copy: nothing to list
    if (!m.audio.empty()) m.duration = wavSeconds(folder.path / m.audio);
  }
  if (writeManifest(folder.path, m)) {
    engine::log(kTag, "adopted: %s/ has its manifest (%zu file(s))", folder.path.c_str(), m.files.size());
  }
}

}  // namespace

std::vector<AdoptedRecording> adoptStrandedRecordings(const std::string& writableRoot) {
  const fs::path root(writableRoot);
  const fs::path recordings = recordingsFolderOf(writableRoot);
  std::error_code error;

  std::map<std::string, Folder> folders;  // by name, in order of their stamps
  for (fs::directory_iterator it(recordings, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (it->symlink_status(error).type() != fs::file_type::directory || !isStampName(name)) continue;
    Folder folder;
    folder.path = it->path();
    std::error_code inner;
    for (fs::directory_iterator file(folder.path, inner), last; !inner && file != last; file.increment(inner)) {
      if (isOwnRegularFile(file->path())) folder.names.insert(file->path().filename().string());
    }
    folder.hasManifest = folder.names.count("manifest.json") > 0;
    // A folder still holding a take is a publish the mending could not finish: not ours to touch.
    const bool take = std::any_of(folder.names.begin(), folder.names.end(),
                                  [](const std::string& n) { return fs::path(n).extension() == ".take"; });
    if (!take && !folder.names.empty()) folders[name] = folder;
  }

  // Scores a take journal still names are made again from it: not stranded.
  std::set<std::string> busy;
  for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    RecoveredTake take;
    std::string why;
    if (it->path().extension() != ".take" || !isOwnRegularFile(it->path()) ||
        !readTakeJournal(it->path().string(), &take, &why))
      continue;
    for (const std::string& score : take.scorePaths) busy.insert(fs::path(score).filename().string());
  }
  std::map<std::string, std::vector<std::string>> stranded;  // score base -> its files' names
  for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    const std::string base = scoreBaseOf(name);
    if (!base.empty() && !busy.count(base) && isOwnRegularFile(it->path())) stranded[base].push_back(name);
  }

  std::vector<AdoptedRecording> adopted;
  for (auto& [base, names] : stranded) {
    // The folder already holding one of them; else the recording published moments after the score
    // was saved, with its sound and no score; else a folder of their own, named by the score's time.
    Folder* target = nullptr;
    for (auto& [folderName, folder] : folders) {
      for (const std::string& suffix :
           {std::string(kScoreExtension), std::string(kTranscriptionSuffix), std::string(kPerformanceMidiSuffix)})
        if (folder.names.count(base + suffix)) target = &folder;
    }
    const std::time_t saved = stampTime(base.substr(kScorePrefix.size()));
    for (auto it = folders.begin(); target == nullptr && it != folders.end(); ++it) {
      const double after = std::difftime(stampTime(it->first.substr(0, 15)), saved);
      if (!it->second.hasManifest && hasWav(it->second) && !hasScore(it->second) && after >= 0 &&
          after <= kPublishAfterSaveSeconds)
        target = &it->second;
    }
    if (target == nullptr) {
      ::mkdir(recordings.c_str(), kRecordingFolderPermissions);
      std::string why;
      const std::string digits = base.substr(kScorePrefix.size());
      const fs::path made = createNewFolder(recordings, digits.substr(0, 8) + "-" + digits.substr(8), &why);
      if (made.empty()) continue;  // logged; the files stay where they are
      Folder folder;
      folder.path = made;
      target = &(folders[made.filename().string()] = folder);
    }
    for (const std::string& name : names) {
      const std::string to = publishedName(name, base);
      std::string why;
      if (target->names.count(to)) {
        engine::logWarning(kTag, "adopted: %s stays in the data folder; %s/ has a file of that name", name.c_str(),
                           target->path.c_str());
      } else if (moveFile(root / name, target->path, to, &why)) {
        target->names.insert(to);
        target->adopted.push_back(to);
        engine::log(kTag, "adopted: %s, left in the data folder, is now %s/%s", name.c_str(), target->path.c_str(),
                    to.c_str());
      }
    }
    if (target->names.empty()) ::rmdir(target->path.c_str());  // nothing could go in
  }

  for (auto& [name, folder] : folders) {
    if (folder.hasManifest && folder.adopted.empty()) continue;
    if (folder.names.empty()) continue;
    writeAdoptedManifest(folder);
    if (!folder.adopted.empty()) adopted.push_back({folder.path.string() + "/", folder.adopted});
  }
  return adopted;
}

}  // namespace host
