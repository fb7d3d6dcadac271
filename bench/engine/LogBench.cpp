// Cost of one log call: a line nobody reads (below the terminal's level, no file, no sink) and,
// for comparison, a line that is formatted and handed to a sink.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/Log.h"

namespace {

// Terminal at warnings, no file, no sink: an info line reaches nobody.
void BM_LogLineFilteredOut(benchmark::State& state) {
  const engine::LogLevel saved = engine::getStderrLogLevel();
  engine::setStderrLogLevel(engine::LogLevel::Warning);
  int i = 0;
  for (auto _ : state) engine::log("zither", "touch %d at (%.1f, %.1f) on xian %s", ++i, 412.5, 96.0, "D4");
  engine::setStderrLogLevel(saved);
}
BENCHMARK(BM_LogLineFilteredOut);

// The same line read by a sink (as the tests' capture does): formatted, locked and handed on.
void BM_LogLineToSink(benchmark::State& state) {
  size_t received = 0;
  engine::setLogSink([&](const std::string&, const std::string& line) { received += line.size(); }, false);
  int i = 0;
  for (auto _ : state) engine::log("zither", "touch %d at (%.1f, %.1f) on xian %s", ++i, 412.5, 96.0, "D4");
  engine::setLogSink(nullptr);
  benchmark::DoNotOptimize(received);
}
BENCHMARK(BM_LogLineToSink);

}  // namespace
