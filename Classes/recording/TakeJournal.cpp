// The take's journal: a line per fact and per event, appended with write(2) (a killed process loses
// nothing the kernel has), synced when the host rewrites its WAV's header, read back at the next start.
#include "recording/TakeJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "recording/RecordingFiles.h"

namespace {

const char* const kTag = "TakeJournal";
const char* const kFirstLine = "guzheng take 1";

// Text on one line: backslash and line breaks escaped.
std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

std::string unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

std::string eventLine(const TakeEvent& e) {
  char line[96];
  std::snprintf(line, sizeof line, "e %d %d %d %d %.9g\n", static_cast<int>(e.kind), e.tick, e.xian, e.midiNote,
                static_cast<double>(e.pitch));
  return line;
}

}  // namespace

PerformanceTake::~PerformanceTake() { TakeJournal::getInstance()->forget(this); }

void PerformanceTake::clear() {
  *this = PerformanceTake();
  TakeJournal::getInstance()->follow(this);
}

TakeJournal* TakeJournal::getInstance() {
  static TakeJournal* instance = new TakeJournal();  // lives for the process: takes forget it to the end
  return instance;
}

void TakeJournal::follow(const PerformanceTake* take) {
  take_ = take;
  written_ = 0;
}

void TakeJournal::forget(const PerformanceTake* take) {
  if (take_ == take) take_ = nullptr;
}

std::string takeJournalPathFor(const std::string& wavPath) {
  const std::string ending = ".wav";
  const bool wav =
      wavPath.size() >= ending.size() && wavPath.compare(wavPath.size() - ending.size(), ending.size(), ending) == 0;
  return (wav ? wavPath.substr(0, wavPath.size() - ending.size()) : wavPath) + ".take";
}

bool TakeJournal::open(const std::string& path) {
  discard();
  if (take_ == nullptr) return false;
  fd_ = engine::createNewFile(path, kRecordingFilePermissions);
  if (fd_ < 0) {
    engine::logError(kTag, "cannot keep the take in %s (%s): a kill would lose its score", path.c_str(),
                     std::strerror(errno));
    return false;
  }
  path_ = path;
  written_ = 0;
  writeFailed_ = false;
  appendsEvents_ = true;
  const MusicScoreManager* score = MusicScoreManager::getInstance();
  char head[160];
  std::snprintf(head, sizeof head, "%s\ntempo %d %d\nticks %.9g\nbiandiao %d\n", kFirstLine, score->getTempo(),
                static_cast<int>(score->getTimeSig()), static_cast<double>(take_->ticksPerSecond), take_->biandiao);
  append(head);
  append("started " + escaped(take_->startedAt) + "\n");
  append("song " + escaped(take_->songTitle) + "\n");
  flush(false);
  return true;
}

bool TakeJournal::reopen(const std::string& path) {
  discard();
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) {
    engine::logError(kTag, "cannot open the take %s again (%s)", path.c_str(), std::strerror(errno));
    return false;
  }
  path_ = path;
  writeFailed_ = false;
  appendsEvents_ = false;
  return true;
}

void TakeJournal::append(const std::string& text) { pending_ += text; }

void TakeJournal::flush(bool sync) {
  if (fd_ < 0) return;
  if (take_ != nullptr && appendsEvents_) {
    for (; written_ < take_->events.size(); ++written_) append(eventLine(take_->events[written_]));
  }
  const char* bytes = pending_.data();
  size_t left = pending_.size();
  while (left > 0 && !writeFailed_) {
    const ssize_t n = ::write(fd_, bytes, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The sound goes on; only a kill from here on would lose the score.
      engine::logError(kTag, "cannot write the take to %s (%s)", path_.c_str(), std::strerror(errno));
      writeFailed_ = true;
      break;
    }
    bytes += n;
    left -= static_cast<size_t>(n);
  }
  pending_.clear();
  if (sync) ::fdatasync(fd_);
}

void TakeJournal::finish() {
  if (fd_ < 0 || !appendsEvents_) return;
  flush(false);
  append("end " + std::to_string(take_ != nullptr ? take_->endTick : 0) + "\n");
  flush(true);
}

void TakeJournal::noteScore(const std::string& scorePath) {
  if (fd_ < 0) return;
  append("score " + escaped(scorePath) + "\n");
  flush(true);
}

void TakeJournal::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_.clear();
  pending_.clear();
}

void TakeJournal::discard() {
  const std::string path = path_;
  close();
  if (!path.empty()) std::remove(path.c_str());
}

bool readTakeJournal(const std::string& path, RecoveredTake* recovered, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = std::strerror(errno);
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  RecoveredTake out;
  size_t at = 0;
  bool first = true;
  // Only whole lines: the last one may have been cut short by the kill.
  for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = text.substr(at, end - at);
    if (first) {
      if (line != kFirstLine) break;
      first = false;
      continue;
    }
    const size_t space = line.find(' ');
    const std::string word = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    std::istringstream values(rest);
    if (word == "e") {
      int kind = -1;
      TakeEvent e;
      values >> kind >> e.tick >> e.xian >> e.midiNote >> e.pitch;
      if (!values || kind < TakeEvent::Pluck || kind > TakeEvent::Damp || e.xian < 0 || e.xian > 20) {
        engine::logWarning(kTag, "%s: event line \"%s\" not understood; left out", path.c_str(), line.c_str());
        continue;
      }
      e.kind = static_cast<TakeEvent::Kind>(kind);
      out.take.events.push_back(e);
    } else if (word == "tempo") {
      int sig = 0;
      values >> out.tempo >> sig;
      out.timeSig = sig >= TIME_2_4 && sig <= TIME_6_8 ? static_cast<TimeSig>(sig) : TIME_2_4;
    } else if (word == "ticks") {
      values >> out.take.ticksPerSecond;
      if (!(out.take.ticksPerSecond > 0)) out.take.ticksPerSecond = 256;
    } else if (word == "biandiao") {
      values >> out.take.biandiao;
    } else if (word == "started") {
      out.take.startedAt = unescaped(rest);
    } else if (word == "song") {
      out.take.songTitle = unescaped(rest);
    } else if (word == "end") {
      values >> out.take.endTick;
      out.finished = true;
    } else if (word == "score") {
      out.scorePaths.push_back(unescaped(rest));
    }
  }
  if (first) {
    *error = "not a take journal";
    return false;
  }
  *recovered = out;
  return true;
}
