// The engine's log: printf-style lines with a tag, written to stderr.
// Tests install a sink to capture lines. Never call from the audio thread.
#pragma once

#include <functional>
#include <string>

namespace engine {

// Receives each formatted line (without trailing newline) and its tag.
using LogSink = std::function<void(const std::string& tag, const std::string& line)>;

// Writes one line "[tag] text" to stderr, and to the sink when one is set.
void log(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Replaces the sink (empty function: none). When `alsoStderr` is false the line goes only to the sink.
void setLogSink(LogSink sink, bool alsoStderr = true);

}  // namespace engine
