// The engine's log: printf-style lines with a tag and a level, written to stderr, to an optional log
// file and to an optional sink (tests capture lines with it). Never call from the audio thread.
#pragma once

#include <functional>
#include <string>

namespace engine {

// Info: steps and notes; Warning: bad input or a missing part worked around; Error: a function lost.
enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

// Receives each formatted line (without trailing newline) and its tag, whatever its level.
using LogSink = std::function<void(const std::string& tag, const std::string& line)>;

// Writes one line "[tag] text" at its level.
void log(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logWarning(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logError(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Replaces the sink (empty function: none). When `alsoStderr` is false the line goes only to the sink.
void setLogSink(LogSink sink, bool alsoStderr = true);

// Lines below `level` are not written to stderr (default Info: every line). The sink and the log
// file still get every line. A line that nobody reads (below this level, with no sink and no log
// file) returns at once: it is not formatted and takes no lock.
void setStderrLogLevel(LogLevel level);
LogLevel getStderrLogLevel();

// Every line from now on is also written to this file (emptied first), flushed line by line.
// An empty path closes the file. False, with the reason in `error`, when it cannot be opened.
bool setLogFile(const std::string& path, std::string* error = nullptr);

}  // namespace engine
