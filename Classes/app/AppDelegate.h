// The application delegate: at launch it sets the design resolution, frame rate and resource
// search paths and runs the opening scene; background and foreground stop and restart the frames;
// before the program ends it tells the scenes (a running recording is finished then).
#pragma once

#include <string>
#include <vector>

#include "engine/Application.h"

class AppDelegate : public engine::Application {
 public:
  AppDelegate() = default;
  ~AppDelegate() override = default;

  void initGLContextAttrs() override;
  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
  // Posts kWillTerminateNotification, synchronously: when it returns, its observers are done.
  void applicationWillTerminate() override;

  static constexpr const char* kWillTerminateNotification = "applicationWillTerminate";

  // The 27 resource folders, in search order (earlier folders win).
  static const std::vector<std::string>& resourceSearchPaths();
  // Bare names of the files without which the instrument cannot be shown (opening, board, strings,
  // sounds, clock font); a resource folder lacking any of them is refused.
  static const std::vector<std::string>& essentialResources();
  // Files only some pages use (the piece pages' font): a missing one is reported at start.
  static const std::vector<std::string>& optionalResources();
};
