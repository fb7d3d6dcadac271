// The desktop program: parses options, opens the window (or runs headless), the audio device and the
// desktop host, starts the app through its native entry point and runs the frame loop.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "AppEntry.h"
#include "DesktopHostBridge.h"
#include "FrameLoop.h"
#include "KeyboardPlay.h"
#include "Options.h"
#include "QuitSignals.h"
#include "ResourceCheck.h"
#include "engine/Application.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "engine/View.h"
#include "engine/platform/SdlView.h"

#ifndef GZ_DEFAULT_RESOURCES
#define GZ_DEFAULT_RESOURCES "Resources"
#endif

namespace {

// SDL falls back to its invisible "offscreen" or "dummy" video drivers when no display answers; only
// a user who asked for one of them by SDL_VIDEODRIVER gets it.
bool onlyInvisibleDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return true;
  const std::string name = driver;
  if (name != "offscreen" && name != "dummy") return false;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return !asked || name != asked;
}

void printNoDisplayHelp(const std::string& program, const char* sdlError) {
  std::fprintf(stderr,
               "%s: no display to open a window on (SDL: %s).\n"
               "  Without a display, run headless:   %s --headless [--frames N]\n"
               "  or under a virtual X server:       xvfb-run -a %s\n",
               program.c_str(), sdlError, program.c_str(), program.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = argc > 0 ? argv[0] : "guzheng";
  desktop::Options defaults;
  defaults.resources = GZ_DEFAULT_RESOURCES;
  defaults.data = desktop::defaultDataDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  desktop::Options options;
  std::string error;
  switch (desktop::parseOptions(std::vector<std::string>(argv + 1, argv + argc), defaults, &options, &error)) {
    case desktop::ParseResult::Help:
      std::fputs(desktop::usageText(program).c_str(), stdout);
      std::fputs(desktop::keyboardLayoutText().c_str(), stdout);
      return 0;
    case desktop::ParseResult::Error:
      std::fprintf(stderr, "%s: %s\n%s", program.c_str(), error.c_str(), desktop::usageText(program).c_str());
      return 2;
    case desktop::ParseResult::Run:
      break;
  }

  engine::FileUtils* files = engine::FileUtils::getInstance();
  const std::vector<std::string> missing = desktop::missingResources(
      options.resources, AppDelegate::resourceSearchPaths(), AppDelegate::essentialResources());
  if (!missing.empty()) {
    std::fputs(desktop::brokenResourcesMessage(program, options.resources, missing,
                                               AppDelegate::essentialResources().size())
                   .c_str(),
               stderr);
    return 1;
  }
  for (const std::string& name : desktop::missingResources(options.resources, AppDelegate::resourceSearchPaths(),
                                                           AppDelegate::optionalResources())) {
    engine::log("desktop", "resource file not found: %s (the pages that use it will lack it)", name.c_str());
  }
  files->setResourceRoot(options.resources);
  if (options.data.empty()) {
    std::fprintf(stderr, "%s: no data directory: set HOME or XDG_DATA_HOME, or give --data DIR\n", program.c_str());
    return 1;
  }
  if (!files->setWritablePath(options.data)) {
    std::fprintf(stderr, "%s: cannot use \"%s\" as the data directory (not creatable or not writable); "
                 "give another with --data DIR\n", program.c_str(), options.data.c_str());
    return 1;
  }

  if (!options.headless) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      printNoDisplayHelp(program, SDL_GetError());
      return 1;
    }
    if (onlyInvisibleDisplay()) {
      printNoDisplayHelp(program, "no X11 or Wayland display; DISPLAY and WAYLAND_DISPLAY name none that answers");
      SDL_Quit();
      return 1;
    }
    engine::SdlWindowSettings window;
    window.width = options.windowWidth;
    window.height = options.windowHeight;
    window.title = "Guzheng";
    engine::SdlView::installFactory(window);
    desktop::installKeyboardPlay();
  }

  engine::AudioEngine::getInstance()->openDeviceBackend();
  desktop::DesktopHostBridge* host = desktop::installDesktopHost(options.recordSource);

  zither_app_init(nullptr);
  engine::Application* app = engine::Application::getInstance();
  if (!app) {
    std::fprintf(stderr, "%s: the app did not create its application delegate\n", program.c_str());
    return 1;
  }
  app->initGLContextAttrs();
  engine::Director* director = engine::Director::getInstance();
  engine::View* view = engine::View::create("My Game");
  engine::SdlView* window = dynamic_cast<engine::SdlView*>(view);
  if (!options.headless && !window) {
    printNoDisplayHelp(program, SDL_GetError());
    SDL_Quit();
    return 1;
  }
  director->setOpenGLView(view);
  if (!app->applicationDidFinishLaunching()) {
    engine::log("desktop", "the app failed to launch");
    return 1;
  }

  desktop::installQuitSignals();
  desktop::FrameLoopSettings loop;
  loop.window = window;
  loop.frames = options.frames;
  loop.perFrame = [host] { host->pump(); };
  const long frames = desktop::runFrameLoop(loop);
  engine::log("desktop", "quitting after %ld frames", frames);

  // Settings first, then sound, then the scenes and the window.
  engine::UserDefault::getInstance()->flush();
  engine::AudioEngine::getInstance()->shutdown();
  director->reset();
  if (!options.headless) SDL_Quit();
  return 0;
}
