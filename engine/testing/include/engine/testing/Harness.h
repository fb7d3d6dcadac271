// Headless test harness (library engine_testing, linked only by tests and benchmarks): boots the
// Director on a null-back-end view (1136 x 640 design, exact fit) with a temporary writable directory
// and a given resource root, turns the audio call record on, steps frames, injects touches and keys,
// and captures log lines. One Harness at a time; its destructor shuts down.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/EventDispatcher.h"
#include "engine/Types.h"

namespace engine {

class NullRenderBackend;
class Scene;

namespace testing {

class TempDir;

struct LogLine {
  std::string tag;
  std::string text;
};

class Harness {
 public:
  // Boots at once. resourceRoot: folder that search paths are relative to (empty: the current
  // directory); searchPaths: the list to set (empty: the root only).
  explicit Harness(const std::string& resourceRoot = "", const std::vector<std::string>& searchPaths = {});
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // Resets the engine's singletons (Director, UserDefault, notifications, autorelease pool, fake
  // clock), puts FileUtils back to the current directory as root and only search path, turns the
  // audio call record off (and clears it), removes the temporary directory and stops capturing the
  // log. Called by the destructor.
  void shutdown();

  // Runs the scene (runWithScene, or replaceScene when one runs) and steps one frame of dt 0 so it
  // enters without time passing.
  void runScene(Scene* scene);
  // `frames` main-loop steps of dt seconds each.
  void step(float dt = 1.0f / 60, int frames = 1);
  // One step of dt seconds whose frame is not drawn (time, actions and scene switches only).
  void stepWithoutDrawing(float dt);
  // Steps at 1/60 until at least `seconds` have passed.
  void advance(float seconds);

  // Touch injection; positions in design units, view coordinates (origin top-left, y down).
  void touchesBegan(const std::vector<TouchPoint>& points);
  void touchesMoved(const std::vector<TouchPoint>& points);
  void touchesEnded(const std::vector<TouchPoint>& points);
  void touchesCancelled(const std::vector<TouchPoint>& points);
  // One finger down and up at a point (began then ended, no frame in between).
  void tap(float x, float y, int id = 0);
  void keyReleased(KeyCode code);
  void keyReleased(int code) { keyReleased(static_cast<KeyCode>(code)); }

  // Captured log lines since boot or the last clearLog().
  const std::vector<LogLine>& logLines() const { return lines_; }
  bool logContains(const std::string& text) const;
  size_t logCount(const std::string& text) const;
  void clearLog() { lines_.clear(); }

  // The temporary writable directory (ending with '/').
  const std::string& writablePath() const { return writablePath_; }
  NullRenderBackend* backend() const { return backend_; }

 private:
  std::unique_ptr<TempDir> writable_;
  std::string writablePath_;
  std::vector<LogLine> lines_;
  NullRenderBackend* backend_ = nullptr;  // owned by the view
  bool booted_ = false;
};

}  // namespace testing
}  // namespace engine
