// Formats log lines and hands them to stderr and the optional sink.
// Lines are formatted into a stack buffer first, falling back to the heap for long ones.
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  LogSink sink;
  bool alsoStderr = true;
};

LogState& state() {
  static LogState s;
  return s;
}

}  // namespace

void log(const char* tag, const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string line;
  if (n < 0) {
    line = "(bad log format)";
  } else if (static_cast<size_t>(n) < sizeof small) {
    line.assign(small, static_cast<size_t>(n));
  } else {
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, copy);
    line.assign(big.data(), static_cast<size_t>(n));
  }
  va_end(copy);

  const std::string tagText = tag ? tag : "";
  LogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.alsoStderr || !s.sink) {
    std::fprintf(stderr, "[%s] %s\n", tagText.c_str(), line.c_str());
  }
  if (s.sink) s.sink(tagText, line);
}

void setLogSink(LogSink sink, bool alsoStderr) {
  LogState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.sink = std::move(sink);
  s.alsoStderr = alsoStderr;
}

}  // namespace engine
