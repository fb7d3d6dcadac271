// The frame loop's owner: the view, the scene stack, the scheduler, the action manager, the event
// dispatcher and the texture cache. mainLoop(dt) is one frame. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Types.h"

namespace engine {

class ActionManager;
class DrawList;
class EventDispatcher;
class RenderBackend;
class Scene;
class Scheduler;
class TextureCache;
class View;

class Director {
 public:
  static Director* getInstance();

  // The view (retained). Setting one points the texture cache at its back end. Null until set.
  void setOpenGLView(View* view);
  View* getOpenGLView() const { return view_; }
  // The view's back end; without a view, a process-wide null back end so nodes can still be made.
  RenderBackend* getRenderBackend() const;
  // Design size (1136 x 640 in this app, or grown to the window's shape); zero without a view.
  Size getWinSize() const;
  // Posted (no object) at the start of a frame whose design size differs from the last frame's:
  // the window changed shape under a keep-ratio view, or the policy changed. Scenes lay out again.
  static constexpr const char* kWinSizeChangedNotification = "director_win_size_changed";
  Size getVisibleSize() const { return getWinSize(); }
  Vec2 getVisibleOrigin() const { return Vec2(); }

  // Seconds per frame that the platform loop aims at (default 1/60).
  void setAnimationInterval(double interval);
  double getAnimationInterval() const { return animationInterval_; }
  void setDisplayStats(bool display) { displayStats_ = display; }
  bool isDisplayStats() const { return displayStats_; }
  void setClearColor(const Color4F& color) { clearColor_ = color; }

  // Scenes are retained while on the stack. A switch takes effect in the next mainLoop step: the
  // leaving scene gets onExit, the coming one onEnter then onEnterTransitionDidFinish.
  // runWithScene: the first scene (later calls are ignored with a log line: use replaceScene).
  void runWithScene(Scene* scene);
  // The running scene is exited and cleaned up; `scene` takes its place on the stack.
  void replaceScene(Scene* scene);
  // The running scene stays on the stack, exited (its callbacks and actions paused), state kept.
  void pushScene(Scene* scene);
  // The top scene is exited, cleaned up and dropped; the one below comes back (onEnter again).
  // Popping the last scene ends the app (end()).
  void popScene();
  Scene* getRunningScene() const { return runningScene_; }
  size_t getSceneStackSize() const { return stack_.size(); }

  // While stopped, mainLoop does nothing at all (no time passes, nothing is drawn).
  void stopAnimation() { animating_ = false; }
  void startAnimation() { animating_ = true; }
  bool isAnimationRunning() const { return animating_; }

  // One frame: scheduler, actions, pending scene switch, drawing through the view, then the
  // autorelease pool is cleared. A frame that would look exactly like the last one drawn (same
  // draw calls, window size and clear colour) is not drawn again.
  void mainLoop(float dt);
  // One frame's time as mainLoop passes it, with no drawing: for a harness that looks only at the
  // scene's state (the frame after it draws the scene as it is then).
  void mainLoopWithoutDrawing(float dt);
  // The next frame is drawn even if unchanged (the window's contents were lost: exposed, restored).
  void requestRedraw() { redrawRequested_ = true; }
  uint64_t getTotalFrames() const { return totalFrames_; }

  // Asks the platform loop to quit; scenes stay until reset().
  void end() { endRequested_ = true; }
  bool isEndRequested() const { return endRequested_; }

  Scheduler* getScheduler() const { return scheduler_.get(); }
  ActionManager* getActionManager() const { return actionManager_.get(); }
  EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }
  TextureCache* getTextureCache() const { return textureCache_.get(); }

  // Back to the start state: every scene exited and released, listeners, callbacks, actions,
  // textures and the view dropped, the autorelease pool cleared, settings at their defaults.
  void reset();

  Director(const Director&) = delete;
  Director& operator=(const Director&) = delete;

 private:
  Director();
  ~Director();
  void runFrame(float dt, bool draw);
  View* view_ = nullptr;
  Scene* runningScene_ = nullptr;  // retained
  Scene* nextScene_ = nullptr;     // one of stack_
  std::vector<Scene*> stack_;      // retained
  bool sendCleanupToRunning_ = false;
  double animationInterval_ = 1.0 / 60;
  bool displayStats_ = false;
  bool animating_ = true;
  bool endRequested_ = false;
  Size lastWinSize_;  // design size of the last frame, for kWinSizeChangedNotification
  uint64_t totalFrames_ = 0;
  Color4F clearColor_{0, 0, 0, 1};
  std::unique_ptr<DrawList> drawList_;  // this frame's calls and the last drawn frame's
  bool redrawRequested_ = true;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<ActionManager> actionManager_;
  std::unique_ptr<EventDispatcher> eventDispatcher_;
  std::unique_ptr<TextureCache> textureCache_;
  void switchToNextScene();
  void releaseAll();
};

}  // namespace engine
