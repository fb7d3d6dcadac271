// The application delegate: the engine calls it at launch, when the app goes to and comes back
// from the background, and before the program ends. One instance per process; it registers itself.
#pragma once

namespace engine {

// Bits per channel of the drawing surface, requested before the view is created.
struct GLContextAttrs {
  int red = 8;
  int green = 8;
  int blue = 8;
  int alpha = 8;
  int depth = 24;
  int stencil = 8;
};

class Application {
 public:
  // The registered delegate, or null when none exists.
  static Application* getInstance();

  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  virtual ~Application();

  // Called before the view is created; hand attributes to View::setGLContextAttrs here.
  virtual void initGLContextAttrs() {}
  // Called once after start-up; returns false when the app cannot run.
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() = 0;
  virtual void applicationWillEnterForeground() = 0;
  // Called once when the program is about to end (after its last frame, before the scenes go):
  // the last chance to finish work the user would lose.
  virtual void applicationWillTerminate() {}

 protected:
  // Registers this object as the instance (a later one replaces an earlier one).
  Application();
};

}  // namespace engine
