// Headless harness: a fresh engine on the null back end with a temporary writable directory,
// frame stepping, input injection, log capture and the audio call record for tests.
#include "engine/testing/Harness.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/NullRenderBackend.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "engine/View.h"
#include "engine/testing/TempDir.h"

namespace engine {
namespace testing {
namespace {

void resetEngineState() {
  Director::getInstance()->reset();
  UserDefault::getInstance()->reset();
  NotificationCenter::getInstance()->reset();
  AutoreleasePool::getInstance()->clear();
  clearFakeWallClock();
}

}  // namespace

Harness::Harness(const std::string& resourceRoot, const std::vector<std::string>& searchPaths) {
  const bool echo = std::getenv("GZ_HARNESS_LOG") != nullptr;  // also print captured lines
  setLogSink([this](const std::string& tag, const std::string& text) { lines_.push_back(LogLine{tag, text}); }, echo);
  resetEngineState();
  AudioEngine::getInstance()->setCallRecording(true);

  writable_ = std::make_unique<TempDir>("gz-harness");
  if (!writable_->path().empty()) writablePath_ = writable_->path() + "/";
  FileUtils* files = FileUtils::getInstance();
  files->setWritablePath(writablePath_);
  if (resourceRoot.empty()) {
    char cwd[4096];
    files->setResourceRoot(::getcwd(cwd, sizeof cwd) ? cwd : ".");
  } else {
    files->setResourceRoot(resourceRoot);
  }
  files->setSearchPaths(searchPaths.empty() ? std::vector<std::string>{""} : searchPaths);

  auto backend = std::make_unique<NullRenderBackend>();
  backend_ = backend.get();
  auto* view = new View("harness", std::move(backend));
  view->setDesignResolutionSize(1136, 640, ResolutionPolicy::EXACT_FIT);
  view->setFrameSize(1136, 640);
  Director::getInstance()->setOpenGLView(view);
  view->release();
  booted_ = true;
}

Harness::~Harness() { shutdown(); }

void Harness::shutdown() {
  if (!booted_) return;
  booted_ = false;
  resetEngineState();
  AudioEngine::getInstance()->setCallRecording(false);
  AudioEngine::getInstance()->clearCallRecord();
  backend_ = nullptr;
  // Back to the default look-up (the current directory), so no search path points into the
  // temporary directory removed below.
  char cwd[4096];
  FileUtils::getInstance()->setResourceRoot(::getcwd(cwd, sizeof cwd) ? cwd : ".");
  FileUtils::getInstance()->setSearchPaths({""});
  writable_.reset();
  setLogSink(nullptr);
}

void Harness::runScene(Scene* scene) {
  Director* director = Director::getInstance();
  if (director->getRunningScene() || director->getSceneStackSize() > 0) {
    director->replaceScene(scene);
  } else {
    director->runWithScene(scene);
  }
  step(0, 1);
}

void Harness::step(float dt, int frames) {
  for (int i = 0; i < frames; ++i) Director::getInstance()->mainLoop(dt);
}

void Harness::stepWithoutDrawing(float dt) { Director::getInstance()->mainLoopWithoutDrawing(dt); }

void Harness::advance(float seconds) {
  const int frames = static_cast<int>(std::ceil(seconds * 60.0 - 1e-6));
  step(1.0f / 60, frames);
}

void Harness::touchesBegan(const std::vector<TouchPoint>& points) {
  Director::getInstance()->getEventDispatcher()->dispatchTouches(TouchPhase::Began, points);
}

void Harness::touchesMoved(const std::vector<TouchPoint>& points) {
  Director::getInstance()->getEventDispatcher()->dispatchTouches(TouchPhase::Moved, points);
}

void Harness::touchesEnded(const std::vector<TouchPoint>& points) {
  Director::getInstance()->getEventDispatcher()->dispatchTouches(TouchPhase::Ended, points);
}

void Harness::touchesCancelled(const std::vector<TouchPoint>& points) {
  Director::getInstance()->getEventDispatcher()->dispatchTouches(TouchPhase::Cancelled, points);
}

void Harness::tap(float x, float y, int id) {
  touchesBegan({{id, Vec2(x, y)}});
  touchesEnded({{id, Vec2(x, y)}});
}

void Harness::keyReleased(KeyCode code) { Director::getInstance()->getEventDispatcher()->dispatchKeyReleased(code); }

bool Harness::logContains(const std::string& text) const { return logCount(text) > 0; }

size_t Harness::logCount(const std::string& text) const {
  size_t count = 0;
  for (const LogLine& line : lines_) {
    if (line.text.find(text) != std::string::npos ||
        ("[" + line.tag + "] " + line.text).find(text) != std::string::npos) {
      ++count;
    }
  }
  return count;
}

}  // namespace testing
}  // namespace engine
