// The launch both programs share, once the program has its files, its audio device and its host:
// the app made through its native entry point, the view the program opens given to the Director,
// the app launched, then what a program that ended too soon left behind kept and published.
#pragma once

#include <functional>

namespace engine {
class Application;
class View;
}  // namespace engine

namespace host {

class LocalHostBridge;

enum class LaunchResult {
  Launched,
  NoApp,   // the entry point made no application delegate
  NoView,  // the program could not open its view
  Failed,  // the app's launch failed
};

// `openView` is called once the app has set its context attributes and returns the view the
// Director draws into (the Director retains it), or null when the program cannot open one.
// `host` is borrowed. `app` (may be null) is set to the application once there is one.
LaunchResult launchApp(LocalHostBridge* host, const std::function<engine::View*()>& openView,
                       engine::Application** app);

}  // namespace host
