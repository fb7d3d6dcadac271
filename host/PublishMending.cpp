// At start: every folder of recordings/ whose manifest still says "publishing" is finished from
// what that manifest lists; what a publish cut short leaves besides (an empty folder, a manifest's
// temporary file, a copy not yet whole) is removed.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "LocalPublisher.h"
#include "PublishFiles.h"
#include "WritablePath.h"
#include "engine/Log.h"
#include "recording/RecordingFiles.h"
#include "recording/TakeJournal.h"

namespace host {
namespace fs = std::filesystem;

namespace {

const char* const kTag = "LocalHost";

std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

bool isStampName(const std::string& name) {
  const auto digits = [&](size_t from, size_t count) {
    if (from + count > name.size()) return false;
    for (size_t i = from; i < from + count; ++i)
      if (name[i] < '0' || name[i] > '9') return false;
    return true;
  };
  if (!digits(0, 8) || name.size() < 15 || name[8] != '-' || !digits(9, 6)) return false;
  if (name.size() == 15) return true;
  return name[15] == '-' && name.size() > 16 && digits(16, name.size() - 16);
}

namespace {

// A manifest is a file like any other in the data folder: only files of the data folder are moved
// or removed by it, and only into the folder itself.
bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Finishes one folder from its "publishing" manifest.
MendedPublish finishFolder(const std::string& root, const fs::path& folder, const PublishManifest& manifest) {
  MendedPublish mended;
  mended.folder = folder.string() + "/";
  PublishManifest done = manifest;
  done.publishing = false;
  done.files.clear();
  std::error_code error;
  for (size_t i = 0; i < manifest.files.size(); ++i) {
    const std::string& name = manifest.files[i];
    const fs::path from = pathInsideRoot(root, manifest.from[i]);
    if (!isPlainName(name) || from.empty()) {
      engine::logWarning(kTag, "publish mended: %s names \"%s\" from \"%s\"; not taken", folder.c_str(), name.c_str(),
                         manifest.from[i].c_str());
      done.missing.push_back(manifest.from[i]);
      continue;
    }
    const fs::path to = folder / name;
    fs::remove(folder / (name + kPartSuffix), error);  // a copy cut short: made again from the original
    bool there = isOwnRegularFile(to);
    if (there && isOwnRegularFile(from)) {
      // The copy got its name only once whole: the original is the one left over. A file of another
      // size at the old place is something else (a new recording) and stays.
      if (fs::file_size(from, error) == fs::file_size(to, error)) {
        publishStep("remove copied " + name);
        fs::remove(from, error);
        engine::log(kTag, "publish mended: %s was copied whole to %s; the original is removed", from.c_str(),
                    mended.folder.c_str());
      }
    } else if (!there && isOwnRegularFile(from)) {
      std::string why;
      there = moveFile(from, folder, name, &why);
      if (!there) {
        const std::string kept =
            keepInPlace(from.string(), name == manifest.score ? kScoreExtension : "", folder.filename().string());
        done.missing.push_back(kept);
      }
    } else if (!there) {
      done.missing.push_back(from.string());
    }
    if (there) {
      done.files.push_back(name);
    } else {
      for (std::string* field : {&done.audio, &done.score, &done.transcription, &done.midi})
        if (*field == name) field->clear();
    }
  }
  mended.moved = done.files;
  mended.missing = done.missing;
  publishStep("afterwards");
  for (const std::string& path : manifest.afterwards) {
    const std::string inside = pathInsideRoot(root, path);
    if (!inside.empty() && isOwnRegularFile(inside)) fs::remove(inside, error);
  }
  if (done.files.empty()) {
    fs::remove(folder / "manifest.json", error);
    fs::remove(folder, error);
    mended.rolledBack = true;
    engine::logWarning(kTag, "publish mended: nothing of %s could be published; the folder is removed",
                       mended.folder.c_str());
  } else {
    writeManifest(folder, done);
    engine::logWarning(kTag, "publish mended: a publish cut short is finished in %s (%zu file(s))",
                       mended.folder.c_str(), done.files.size());
  }
  return mended;
}

// A publish whose "publishing" manifest could not be written (a full disk) moved the take's journal
// into its folder first: the journal says what that publish moves, from where. False when `folder`
// holds no journal that can be read.
bool manifestFromJournal(const std::string& root, const fs::path& folder, PublishManifest* manifest) {
  std::error_code error;
  fs::path journal;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() == ".take" && isOwnRegularFile(it->path())) journal = it->path();
  }
  RecoveredTake take;
  std::string why;
  if (journal.empty() || !readTakeJournal(journal.string(), &take, &why)) return false;
  PublishManifest m;
  m.publishing = true;
  m.afterwards = {journal.string()};
  const auto plan = [&](const fs::path& from, const std::string& name, std::string* field) {
    if (!isOwnRegularFile(from) && !isOwnRegularFile(folder / name)) return;
    *field = name;
    m.files.push_back(name);
    m.from.push_back(from.string());
  };
  const std::string wav = journal.stem().string() + ".wav";
  plan(fs::path(root) / wav, wav, &m.audio);
  if (!take.scorePaths.empty()) {
    const std::string score = pathInsideRoot(root, take.scorePaths.back());
    if (!score.empty()) {
      std::string name = fs::path(score).filename().string();
      if (fs::path(name).extension() != kScoreExtension) name += kScoreExtension;
      plan(score, name, &m.score);
      plan(transcriptionPathFor(score), fs::path(transcriptionPathFor(score)).filename().string(), &m.transcription);
      plan(performanceMidiPathFor(score), fs::path(performanceMidiPathFor(score)).filename().string(), &m.midi);
    }
  }
  const int lastTick = take.take.events.empty() ? 0 : take.take.events.back().tick;
  m.duration = static_cast<int64_t>(std::max(take.take.endTick, lastTick) / take.take.ticksPerSecond);
  engine::logWarning(kTag, "publish mended: %s has no manifest but the take %s; finishing it from there",
                     folder.c_str(), journal.c_str());
  *manifest = m;
  return true;
}

bool sameContents(const fs::path& a, const fs::path& b) {
  std::error_code error;
  if (fs::file_size(a, error) != fs::file_size(b, error) || error) return false;
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  std::vector<char> bx(1 << 16), by(1 << 16);
  while (x && y) {
    x.read(bx.data(), static_cast<std::streamsize>(bx.size()));
    y.read(by.data(), static_cast<std::streamsize>(by.size()));
    if (x.gcount() != y.gcount() || !std::equal(bx.begin(), bx.begin() + x.gcount(), by.begin())) return false;
  }
  return x.eof() && y.eof();
}

// A copy across file systems cut short in a folder without a manifest (its journal could not go
// along): a copy not yet whole ("<name>.part") goes and its original stays; of a whole copy, the
// original left in the data folder goes when it holds the same bytes.
void mendCopiesCutShort(const std::string& root, const fs::path& folder) {
  std::error_code error;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (isOwnRegularFile(it->path())) files.push_back(it->path());
  }
  // Where a file of the folder came from: the data folder, the score without its extension.
  const auto originalOf = [&](const fs::path& name) {
    const fs::path same = fs::path(root) / name;
    if (isOwnRegularFile(same)) return same;
    const fs::path score = fs::path(root) / name.stem();
    return name.extension() == kScoreExtension && isOwnRegularFile(score) ? score : fs::path();
  };
  for (const fs::path& file : files) {
    const bool part = file.extension() == kPartSuffix;
    const fs::path original = originalOf(part ? file.stem() : file.filename());
    if (original.empty()) continue;
    if (part) {
      fs::remove(file, error);
      engine::log(kTag, "publish mended: removed %s, a copy cut short (its original is whole)", file.c_str());
    } else if (sameContents(file, original)) {
      publishStep("remove copied " + file.filename().string());
      fs::remove(original, error);
      engine::log(kTag, "publish mended: %s was copied whole to %s/; the original is removed", original.c_str(),
                  folder.c_str());
    }
  }
}

}  // namespace

std::vector<MendedPublish> mendUnfinishedPublishes(const std::string& writableRoot) {
  std::vector<MendedPublish> mended;
  const fs::path recordings = recordingsFolderOf(writableRoot);
  std::error_code error;
  std::vector<fs::path> folders;
  for (fs::directory_iterator it(recordings, error), end; !error && it != end; it.increment(error)) {
    if (it->symlink_status(error).type() == fs::file_type::directory) folders.push_back(it->path());
  }
  std::sort(folders.begin(), folders.end());
  for (const fs::path& folder : folders) {
    // The temporary file of a manifest write cut short: the manifest is the old one, or none.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      const std::string name = it->path().filename().string();
      if (name.rfind("manifest.json.tmp-", 0) == 0 && isOwnRegularFile(it->path())) {
        fs::remove(it->path(), error);
        engine::log(kTag, "publish mended: removed %s, a manifest write cut short", it->path().c_str());
      }
    }
    const fs::path manifestPath = folder / "manifest.json";
    PublishManifest fromJournal;
    if (!isOwnRegularFile(manifestPath) && isStampName(folder.filename().string()) &&
        manifestFromJournal(writableRoot, folder, &fromJournal)) {
      mended.push_back(finishFolder(writableRoot, folder, fromJournal));
      continue;
    }
    if (!isOwnRegularFile(manifestPath)) {
      mendCopiesCutShort(writableRoot, folder);
      // Killed between making the folder and saying what goes in: nothing went in.
      if (isStampName(folder.filename().string()) && fs::is_empty(folder, error) && ::rmdir(folder.c_str()) == 0) {
        engine::log(kTag, "publish mended: removed the empty folder %s, a publish cut short before it began",
                    folder.c_str());
      }
      continue;
    }
    PublishManifest manifest;
    if (!readManifest(readWhole(manifestPath), &manifest) || !manifest.publishing) continue;
    mended.push_back(finishFolder(writableRoot, folder, manifest));
  }
  return mended;
}

}  // namespace host
