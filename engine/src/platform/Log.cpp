// Formats log lines and hands them to stderr (by level), the optional log file and the optional sink.
// A line below every reader's level returns before any formatting or locking.
#include "engine/Log.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  LogSink sink;
  bool alsoStderr = true;
  LogLevel stderrLevel = LogLevel::Info;
  std::FILE* file = nullptr;  // owned; the --log file of the desktop program
  // Reused for every line handed to the sink, so logging allocates only for lines longer than any before.
  std::string tag;
  std::string line;
};

LogState& state() {
  static LogState s;
  return s;
}

// The lowest level anyone reads: the sink and the file take every line, the terminal its level up.
// Kept beside the state (set under its mutex) so a filtered-out line costs one relaxed load.
std::atomic<int> lowestRead{static_cast<int>(LogLevel::Info)};

void updateLowestRead(const LogState& s) {
  const bool everyLine = s.sink || s.file != nullptr;
  lowestRead.store(static_cast<int>(everyLine ? LogLevel::Info : s.stderrLevel), std::memory_order_relaxed);
}

bool isRead(LogLevel level) { return static_cast<int>(level) >= lowestRead.load(std::memory_order_relaxed); }

// Formats the line once, "[tag] " prefix included, into a stack buffer (the heap for long ones).

constexpr char kBadFormat[] = "(bad log format)";

void write(LogLevel level, const char* tag, const char* format, va_list args) {
  const char* tagText = tag ? tag : "";
  const size_t tagLength = std::strlen(tagText);
  char small[512];
  std::vector<char> big;
  char* text = small;
  size_t capacity = sizeof small;
  // "[tag] " then the message; the room left after the prefix is what vsnprintf may fill.
  const size_t prefix = tagLength + 3;
  if (prefix + 2 > capacity) {
    big.resize(prefix + 2);
    text = big.data();
    capacity = big.size();
  }
  text[0] = '[';
  std::memcpy(text + 1, tagText, tagLength);
  text[tagLength + 1] = ']';
  text[tagLength + 2] = ' ';

  va_list copy;
  va_copy(copy, args);
  // One byte kept for the newline written after the message.
  int n = std::vsnprintf(text + prefix, capacity - prefix - 1, format, args);
  size_t length = 0;
  if (n < 0) {
    length = sizeof kBadFormat - 1;
    if (prefix + length + 2 > capacity) {
      big.resize(prefix + length + 2);
      text = big.data();
      capacity = big.size();
    }
    std::memcpy(text + prefix, kBadFormat, length + 1);
  } else {
    length = static_cast<size_t>(n);
    if (prefix + length + 2 > capacity) {
      std::vector<char> larger(prefix + length + 2);
      std::memcpy(larger.data(), text, prefix);
      std::vsnprintf(larger.data() + prefix, length + 1, format, copy);
      big.swap(larger);
      text = big.data();
      capacity = big.size();
    }
  }
  va_end(copy);

  LogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  text[prefix + length] = '\n';
  if ((s.alsoStderr || !s.sink) && level >= s.stderrLevel) std::fwrite(text, 1, prefix + length + 1, stderr);
  if (s.file != nullptr) {
    std::fwrite(text, 1, prefix + length + 1, s.file);
    std::fflush(s.file);
  }
  if (s.sink) {
    s.tag.assign(tagText, tagLength);
    s.line.assign(text + prefix, length);
    s.sink(s.tag, s.line);
  }
}

}  // namespace

void log(const char* tag, const char* format, ...) {
  if (!isRead(LogLevel::Info)) return;
  va_list args;
  va_start(args, format);
  write(LogLevel::Info, tag, format, args);
  va_end(args);
}

void logWarning(const char* tag, const char* format, ...) {
  if (!isRead(LogLevel::Warning)) return;
  va_list args;
  va_start(args, format);
  write(LogLevel::Warning, tag, format, args);
  va_end(args);
}

void logError(const char* tag, const char* format, ...) {
  if (!isRead(LogLevel::Error)) return;
  va_list args;
  va_start(args, format);
  write(LogLevel::Error, tag, format, args);
  va_end(args);
}

void setLogSink(LogSink sink, bool alsoStderr) {
  LogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.sink = std::move(sink);
  s.alsoStderr = alsoStderr;
  updateLowestRead(s);
}

void setStderrLogLevel(LogLevel level) {
  LogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.stderrLevel = level;
  updateLowestRead(s);
}

LogLevel getStderrLogLevel() {
  LogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.stderrLevel;
}

bool setLogFile(const std::string& path, std::string* error) {
  std::FILE* file = nullptr;
  if (!path.empty()) {
    file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
      if (error != nullptr) *error = std::strerror(errno);
      return false;
    }
  }
  LogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.file != nullptr) std::fclose(s.file);
  s.file = file;
  updateLowestRead(s);
  return true;
}

}  // namespace engine
