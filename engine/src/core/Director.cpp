// The Director: owns the frame loop's services and the scene stack; mainLoop is one frame.
#include "engine/Director.h"

#include "core/DrawList.h"
#include "engine/ActionManager.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/NullRenderBackend.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/TextureCache.h"
#include "engine/View.h"

namespace engine {
namespace {

// Back end for textures made before any view exists (headless tools, early start-up).
RenderBackend* fallbackBackend() {
  static NullRenderBackend backend;
  return &backend;
}

}  // namespace

Director* Director::getInstance() {
  // Never destroyed: nodes released during process exit still reach it.
  static Director* instance = new Director();
  return instance;
}

Director::Director()
    : drawList_(std::make_unique<DrawList>()),
      scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()),
      textureCache_(std::make_unique<TextureCache>(fallbackBackend())) {}

Director::~Director() {
  releaseAll();
  drawList_.reset();  // first, as before; the others go in reverse order of declaration
}

void Director::setOpenGLView(View* view) {
  if (view == view_) return;
  if (view) view->retain();
  textureCache_->setBackend(view ? view->getRenderBackend() : fallbackBackend());
  if (view_) view_->release();
  view_ = view;
  redrawRequested_ = true;
}

RenderBackend* Director::getRenderBackend() const { return view_ ? view_->getRenderBackend() : fallbackBackend(); }

Size Director::getWinSize() const { return view_ ? view_->getDesignResolutionSize() : Size(); }

void Director::setAnimationInterval(double interval) {
  if (interval <= 0) {
    logWarning("Director", "animation interval %f ignored (must be positive)", interval);
    return;
  }
  animationInterval_ = interval;
}

void Director::runWithScene(Scene* scene) {
  if (!scene) {
    logWarning("Director", "runWithScene refused: the scene is null");
    return;
  }
  if (runningScene_ || !stack_.empty()) {
    logWarning("Director", "runWithScene ignored: a scene already runs (use replaceScene)");
    return;
  }
  pushScene(scene);
}

void Director::replaceScene(Scene* scene) {
  if (!scene) {
    logWarning("Director", "replaceScene refused: the scene is null");
    return;
  }
  if (stack_.empty()) {
    pushScene(scene);
    return;
  }
  scene->retain();
  stack_.back()->release();
  stack_.back() = scene;
  sendCleanupToRunning_ = true;
  nextScene_ = scene;
}

void Director::pushScene(Scene* scene) {
  if (!scene) {
    logWarning("Director", "pushScene refused: the scene is null");
    return;
  }
  scene->retain();
  stack_.push_back(scene);
  sendCleanupToRunning_ = false;
  nextScene_ = scene;
}

void Director::popScene() {
  if (stack_.empty()) {
    logWarning("Director", "popScene ignored: no scene");
    return;
  }
  // The popped scene stays alive as the running scene until the switch.
  stack_.back()->release();
  stack_.pop_back();
  if (stack_.empty()) {
    end();
    return;
  }
  sendCleanupToRunning_ = true;
  nextScene_ = stack_.back();
}

void Director::switchToNextScene() {
  Scene* next = nextScene_;
  nextScene_ = nullptr;
  if (next == runningScene_) return;
  next->retain();
  Scene* old = runningScene_;
  runningScene_ = next;
  if (old) {
    if (old->isRunning()) old->onExit();
    if (sendCleanupToRunning_) old->cleanup();
    old->release();
  }
  sendCleanupToRunning_ = false;
  if (runningScene_ == next && !next->isRunning()) {
    next->onEnter();
    next->onEnterTransitionDidFinish();
  }
}

void Director::mainLoop(float dt) { runFrame(dt, true); }

void Director::mainLoopWithoutDrawing(float dt) { runFrame(dt, false); }

void Director::runFrame(float dt, bool draw) {
  if (!animating_) return;
  const Size win = getWinSize();
  if (totalFrames_ > 0 && (win.width != lastWinSize_.width || win.height != lastWinSize_.height)) {
    lastWinSize_ = win;
    NotificationCenter::getInstance()->postNotification(kWinSizeChangedNotification);
  }
  lastWinSize_ = win;
  scheduler_->update(dt);
  actionManager_->update(dt);
  if (nextScene_) switchToNextScene();
  if (draw && view_ && runningScene_) {
    drawList_->setTarget(view_->getRenderBackend());
    // A skipped frame equals the last drawn one, so the previous recording is always what is on screen.
    drawList_->begin(view_->getFrameSize(), clearColor_);
    runningScene_->visit(drawList_.get(), AffineTransform::identity(), 255);
    if (redrawRequested_ || drawList_->changed()) {
      drawList_->replay(view_->getDesignResolutionSize(), clearColor_);
      redrawRequested_ = false;
    }
  }
  ++totalFrames_;
  AutoreleasePool::getInstance()->clear();
}

void Director::releaseAll() {
  eventDispatcher_->cancelAllTouches();
  nextScene_ = nullptr;
  if (runningScene_) {
    Scene* old = runningScene_;
    runningScene_ = nullptr;
    if (old->isRunning()) old->onExit();
    old->cleanup();
    old->release();
  }
  std::vector<Scene*> stack;
  stack.swap(stack_);
  for (Scene* scene : stack) {
    scene->cleanup();
    scene->release();
  }
  AutoreleasePool::getInstance()->clear();
  actionManager_->removeAllActions();
  scheduler_->unscheduleAll();
  eventDispatcher_->removeAllEventListeners();
  textureCache_->removeAllTextures();
  setOpenGLView(nullptr);
  AutoreleasePool::getInstance()->clear();
}

void Director::reset() {
  releaseAll();
  sendCleanupToRunning_ = false;
  animationInterval_ = 1.0 / 60;
  displayStats_ = false;
  animating_ = true;
  endRequested_ = false;
  totalFrames_ = 0;
  clearColor_ = Color4F(0, 0, 0, 1);
  redrawRequested_ = true;
  eventDispatcher_->setEnabled(true);
}

}  // namespace engine
